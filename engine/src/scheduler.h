// scheduler.h — the timers of nodes: one-shot, per-frame and interval member callbacks.
//
// Notes
//   A schedule counts game time from the moment it was made: the clock of the director, which
//   each frame moves on by its dt before the actions and timers step. What is made before the
//   clock moves (the frame's input, work handed over from other threads, or anything between
//   frames) counts that frame's dt; what is made after it (by an action, a timer or a scene
//   switch) counts from the next frame. So a one-shot of d seconds fires on the frame whose
//   clock reads d later, wherever it was made: a tap's 1 s timer 60 frames after the frame the
//   tap came in, 10 s on a fresh screen on its 600th frame, and a delay of 0 from a touch in the
//   same frame. Comparisons allow 1e-6 s so float delays land on the frame they name.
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
    // The clock is about to move: every schedule made so far whose node runs counts from now.
    void armRunning();
    // Advances every armed schedule by dt, in the order they were made; those made meanwhile
    // (and those armRunning left out) wait for the next frame.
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
