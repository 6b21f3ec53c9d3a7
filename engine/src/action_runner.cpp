// action_runner.cpp — the actions running on nodes (see action_runner.h).
#include "action_runner.h"

#include <algorithm>

#include "eng/action.h"
#include "eng/log.h"
#include "eng/node.h"
#include "internal.h"

namespace eng::internal {

//------------------------------------------------------------------------------------------------
// ActionRunner
//------------------------------------------------------------------------------------------------
ActionRunner::~ActionRunner() { clear(); }

// Duplicates are found by pointer among the entries not marked dead, whichever node they belong
// to, so one live action cannot be stepped twice in a tick.
void ActionRunner::add(Node* node, Action* action) {
    for (const auto& r : actions_) {
        if (r.action == action && !r.dead) {
            logTag("eng", "runAction: this action already runs, ignored");
            return;
        }
    }
    actions_.push_back({node, action});
    // Counts live entries per node, which lets the remove calls return without a scan for a node
    // that has none.
    ++counts_[node];
}

void ActionRunner::remove(const Node* node, Action* action) {
    if (!counts_.count(node)) return;
    for (auto& r : actions_)
        if (!r.dead && r.target == node && r.action == action) markDead(r);
    // Inside a tick the entry is only marked, since the action being stopped may be the one whose
    // advance is on the call stack; the sweep at the end of the tick deletes it.
    if (!stepping_) sweep();
}

void ActionRunner::removeAll(const Node* node) {
    if (!counts_.count(node)) return;
    for (auto& r : actions_)
        if (!r.dead && r.target == node) markDead(r);
    if (!stepping_) sweep();
}

void ActionRunner::removeByTag(const Node* node, int tag) {
    if (!counts_.count(node)) return;
    for (auto& r : actions_)
        if (!r.dead && r.target == node && r.action->getTag() == tag) markDead(r);
    if (!stepping_) sweep();
}

// Stopped actions leave this number as soon as they are marked, even while their entries still
// wait for the sweep.
size_t ActionRunner::count(const Node* node) const {
    auto it = counts_.find(node);
    return it == counts_.end() ? 0 : static_cast<size_t>(it->second);
}

void ActionRunner::tick(double dt) {
    stepping_ = true;
    // The size is taken once, so an action added during this step lies past n and first starts in
    // the next tick.
    const size_t n = actions_.size();
    for (size_t i = 0; i < n; ++i) {
        if (actions_[i].dead || !actions_[i].target->isRunning()) continue;
        Node* target = actions_[i].target;
        Action* action = actions_[i].action;
        // An action may drop the last other reference to its node; this one keeps the node valid
        // until the release below.
        target->retain();
        if (!actions_[i].started) {
            actions_[i].started = true;
            action->start(target);
        }
        // Index again after each call: an action may run another one (the vector may grow).
        if (!actions_[i].dead) action->advance(dt);
        if (!actions_[i].dead && action->isDone()) markDead(actions_[i]);
        target->release();
    }
    stepping_ = false;
    sweep();
}

void ActionRunner::clear() {
    for (Running& r : actions_) delete r.action;
    actions_.clear();
    counts_.clear();
    anyDead_ = false;
}

// Lowers the node's count once per entry and erases it at zero: with two live actions it goes 2,
// 1, then the key is gone and count() gives 0.
void ActionRunner::markDead(Running& r) {
    if (r.dead) return;
    r.dead = true;
    anyDead_ = true;
    if (--counts_[r.target] <= 0) counts_.erase(r.target);
}

void ActionRunner::sweep() {
    if (!anyDead_) return;
    for (Running& r : actions_)
        if (r.dead) delete r.action;
    // The entries hold raw pointers, so the actions are deleted first; erasing keeps the survivors
    // in the order they were added.
    std::erase_if(actions_, [](const Running& r) { return r.dead; });
    anyDead_ = false;
}

//------------------------------------------------------------------------------------------------
// The node-facing calls: the running engine's actions
//------------------------------------------------------------------------------------------------
void addAction(Node* node, Action* action) {
    ActionRunner* runner = actionRunner();
    if (!runner) {
        logTag("eng", "runAction without a running engine, action dropped");
        // The caller has handed the action over, so with no runner to own it, it is deleted here.
        delete action;
        return;
    }
    runner->add(node, action);
}

void removeAction(const Node* node, Action* action) {
    if (ActionRunner* r = actionRunner()) r->remove(node, action);
}

void removeAllActions(const Node* node) {
    if (ActionRunner* r = actionRunner()) r->removeAll(node);
}

void removeActionsByTag(const Node* node, int tag) {
    if (ActionRunner* r = actionRunner()) r->removeByTag(node, tag);
}

size_t actionCount(const Node* node) {
    const ActionRunner* r = actionRunner();
    return r ? r->count(node) : 0;
}

}  // namespace eng::internal
