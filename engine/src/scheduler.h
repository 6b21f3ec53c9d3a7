// scheduler.h — the timers of nodes: one-shot, per-frame and interval member callbacks.
//
// Notes
//   The director owns one Scheduler and advances it once a frame, after the running actions.
//   A schedule counts the frames that come after the one in which it was made and its node
//   runs. A screen's schedules count from the frame that switched to it (made in its build,
//   they start with the switch, see armRunning), one made in a handler or a callback of frame N
//   counts from frame N + 1. So a one-shot of delay d fires exactly d seconds of frames later, a
//   delay of 0 fires on the next frame, and 10 s on a fresh screen fire on its 600th frame.
//   Comparisons allow 1e-6 s so float delays land on the frame they name.
//   Entries are never erased while their step runs (a callback may stop itself or others);
//   they are marked and swept afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class Node;
}

namespace eng::internal {

class Scheduler {
public:
    // Adds a callback for `node`. once: runs after `delay` seconds; otherwise every frame
    // (interval 0) or every `interval` seconds. Ignored when `node` has a pending one with `key`.
    void add(Node* node, std::function<void(float)> fn, const std::string& key, bool once, double delay,
             double interval);
    void remove(const Node* node, const std::string& key);
    void removeAll(const Node* node);
    bool has(const Node* node, const std::string& key) const;
    // Schedules whose node has just started running (the scene switch) count from the next frame.
    void armRunning();
    // Advances every schedule by dt, in the order they were made; those made meanwhile wait.
    void tick(double dt);
    // Drops everything (shutdown).
    void clear();

private:
    struct Schedule {
        Node* node;
        std::string key;
        std::function<void(float)> fn;
        bool once;
        double delay;
        double interval;
        double elapsed = 0;
        bool armed = false;
        bool dead = false;
    };
    void markDead(Schedule& s);
    void sweep();

    std::vector<std::unique_ptr<Schedule>> schedules_;
    std::unordered_map<const Node*, int> counts_;
    bool ticking_ = false;
    bool anyDead_ = false;
};

}  // namespace eng::internal
