// scheduler.cpp — the timers of nodes (see scheduler.h).
#include "scheduler.h"

#include <algorithm>

#include "eng/node.h"
#include "internal.h"

namespace eng::internal {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {
// A delay of 0.1f becomes 0.1000000015 as a double, while six steps of 1/60 s add up to about 0.1.
// Without the tolerance it would fire on the seventh frame.
constexpr double kTimeTolerance = 1e-6;
}  // namespace

//------------------------------------------------------------------------------------------------
// Scheduler
//------------------------------------------------------------------------------------------------
void Scheduler::add(Node* node, std::function<void(float)> fn, const std::string& key, bool once, double delay,
                    double interval) {
    // A duplicate key leaves the pending schedule as it is, with its elapsed time and old
    // callback; it does not restart or replace it.
    if (!node || !fn || has(node, key)) return;
    // Each entry has its own allocation, so the pointer tick() holds stays valid when a callback
    // adds schedules and the vector grows.
    auto s = std::make_unique<Schedule>();
    s->node = node;
    s->key = key;
    s->fn = std::move(fn);
    s->once = once;
    s->delay = delay;
    s->interval = interval;
    schedules_.push_back(std::move(s));
    ++counts_[node];
}

void Scheduler::remove(const Node* node, const std::string& key) {
    // The node serves here purely as a key and is not dereferenced. The count spares nodes without
    // live schedules the scan.
    if (!counts_.count(node)) return;
    for (auto& s : schedules_)
        if (!s->dead && s->node == node && s->key == key) markDead(*s);
    if (!ticking_) sweep();
}

void Scheduler::removeAll(const Node* node) {
    if (!counts_.count(node)) return;
    for (auto& s : schedules_)
        if (!s->dead && s->node == node) markDead(*s);
    if (!ticking_) sweep();
}

bool Scheduler::has(const Node* node, const std::string& key) const {
    if (!counts_.count(node)) return false;
    for (const auto& s : schedules_)
        if (!s->dead && s->node == node && s->key == key) return true;
    return false;
}

void Scheduler::armRunning() {
    // Arming is not undone when a node stops running; tick() skips it meanwhile, so its elapsed
    // time stands still and later resumes.
    for (auto& s : schedules_)
        if (!s->dead && s->node->isRunning()) s->armed = true;
}

void Scheduler::tick(double dt) {
    ticking_ = true;
    // The count is fixed before any callback runs, so entries appended by callbacks are not
    // visited in this tick.
    const size_t n = schedules_.size();
    for (size_t i = 0; i < n; ++i) {
        Schedule* s = schedules_[i].get();
        if (s->dead || !s->armed || !s->node->isRunning()) continue;
        s->elapsed += dt;
        float arg;
        if (s->once) {
            if (s->elapsed + kTimeTolerance < s->delay) continue;
            arg = static_cast<float>(s->elapsed);
            // Dead before the call, so the callback may schedule the same member again.
            markDead(*s);
        } else if (s->interval <= 0) {
            arg = static_cast<float>(dt);
        } else {
            if (s->elapsed + kTimeTolerance < s->interval) continue;
            arg = static_cast<float>(s->elapsed);
            // The overshoot is carried over: at interval 0.1 and dt 0.06 the second tick fires at
            // 0.12 and leaves 0.02. A call let through early by the tolerance would leave a
            // negative rest, hence the max. A long frame still makes one call per tick, and the
            // backlog follows on later ticks.
            s->elapsed = std::max(0.0, s->elapsed - s->interval);
        }
        Node* node = s->node;
        // The callback may drop the last other reference to its node; this one keeps the node
        // alive until the call returns.
        node->retain();
        s->fn(arg);
        node->release();
    }
    ticking_ = false;
    sweep();
}

void Scheduler::clear() {
    schedules_.clear();
    counts_.clear();
    anyDead_ = false;
}

void Scheduler::markDead(Schedule& s) {
    if (s.dead) return;
    s.dead = true;
    anyDead_ = true;
    // Erasing at zero lets the other methods read "has a live schedule" from the key's presence
    // alone.
    if (--counts_[s.node] <= 0) counts_.erase(s.node);
}

void Scheduler::sweep() {
    // The flag saves a pass over the list at the end of ticks in which nothing died.
    if (!anyDead_) return;
    std::erase_if(schedules_, [](const std::unique_ptr<Schedule>& s) { return s->dead; });
    anyDead_ = false;
}

//------------------------------------------------------------------------------------------------
// The node-facing calls: the running engine's scheduler
//------------------------------------------------------------------------------------------------
void addSchedule(Node* node, std::function<void(float)> fn, const std::string& key, bool once, double delay,
                 double interval) {
    // Without a running scheduler the request is dropped silently, and hasSchedule() answers
    // false.
    if (Scheduler* s = scheduler()) s->add(node, std::move(fn), key, once, delay, interval);
}

void removeSchedule(const Node* node, const std::string& key) {
    if (Scheduler* s = scheduler()) s->remove(node, key);
}

void removeAllSchedules(const Node* node) {
    if (Scheduler* s = scheduler()) s->removeAll(node);
}

bool hasSchedule(const Node* node, const std::string& key) {
    const Scheduler* s = scheduler();
    return s && s->has(node, key);
}

}  // namespace eng::internal
