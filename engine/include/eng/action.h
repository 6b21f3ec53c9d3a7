// action.h — timed actions run on nodes.
//
// Notes
//   Actions advance on virtual time. An action started on a node takes the node's state at its
//   first step (a move-to in a sequence starts from wherever the node is when its turn comes).
//   Time left over when an action ends is handed to the next one in a sequence or repeat, so a
//   sequence of a 1.0 s and a 0.5 s move ends exactly at 1.5 s and a repeat-forever loop does not
//   drift. Every factory returns a new action owned by whoever it is given to (a composite or
//   Node::runAction).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/math.h"

namespace eng {

class Node;

class Action {
public:
    virtual ~Action() = default;
    // Binds the action to its target and takes the target's state (called at its first step).
    virtual void start(Node* target);
    // Advances by dt seconds; returns the part of dt not used (> 0 only once done).
    virtual double advance(double dt) = 0;
    virtual bool isDone() const = 0;
    // Duration in seconds (infinite for repeat-forever, 0 for instants).
    virtual double duration() const = 0;
    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a duration that maps time to a progress value 0..1.
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : duration_(duration) {}
    void start(Node* target) override;
    double advance(double dt) override;
    bool isDone() const override { return started_ && elapsed_ >= duration_; }
    double duration() const override { return duration_; }
    // Applies progress t in [0, 1].
    virtual void update(float t) = 0;

protected:
    double duration_;
    double elapsed_ = 0;
    bool started_ = false;
};

// --- factories -----------------------------------------------------------------------------------
Action* moveTo(float seconds, Vec2 to);
Action* moveBy(float seconds, Vec2 delta);
Action* scaleTo(float seconds, float s);
Action* scaleTo(float seconds, float sx, float sy);
// Absolute angle, the shortest way round.
Action* rotateTo(float seconds, float degrees);
Action* rotateBy(float seconds, float degrees);
Action* delay(float seconds);
Action* show();
Action* hide();
// Runs fn once when reached.
Action* call(std::function<void()> fn);
Action* sequence(std::vector<Action*> actions);
template <class... A>
Action* sequence(Action* first, A*... rest) {
    return sequence(std::vector<Action*>{first, rest...});
}
// Runs actions side by side; done when the longest is done.
Action* spawn(std::vector<Action*> actions);
Action* repeatForever(Action* action);
Action* repeat(Action* action, unsigned times);
// Cycles the sprite's picture through `files`, `secondsPerFrame` each, in order.
Action* frameAnimation(std::vector<std::string> files, float secondsPerFrame);
// Easing with the standard overshoot of 1.70158 (in-out: 1.70158 * 1.525).
Action* easeBackOut(Action* interval);
Action* easeBackInOut(Action* interval);

// Easing curves, for tests and for custom actions.
float easeBackOutValue(float t);
float easeBackInOutValue(float t);

}  // namespace eng
