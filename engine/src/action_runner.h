// action_runner.h — the actions running on nodes, stepped once a frame.
//
// Notes
//   The director owns one ActionRunner and steps it first in a frame, before the timers. An
//   action starts at its first step, from the node's state at that moment; it is deleted once
//   done or stopped. Entries are never erased while a step runs (an action may stop itself,
//   others, or run new ones); they are marked and swept afterwards. Actions of a node that is
//   not running (paused, or not yet on stage) wait.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {
class Action;
class Node;
}  // namespace eng

namespace eng::internal {

class ActionRunner {
public:
    ~ActionRunner();
    // Takes ownership of `action`; ignored (not taken) when the same action already runs.
    void add(Node* node, Action* action);
    void remove(const Node* node, Action* action);
    void removeAll(const Node* node);
    void removeByTag(const Node* node, int tag);
    size_t count(const Node* node) const;
    // Steps every running action by dt, in the order they were run.
    void tick(double dt);
    // Deletes everything (shutdown).
    void clear();

private:
    struct Running {
        Node* target;
        Action* action;
        bool started = false;
        bool dead = false;
    };
    void markDead(Running& r);
    void sweep();

    std::vector<Running> actions_;
    std::unordered_map<const Node*, int> counts_;
    bool stepping_ = false;
    bool anyDead_ = false;
};

}  // namespace eng::internal
