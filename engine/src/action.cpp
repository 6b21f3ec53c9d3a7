// action.cpp — the timed actions: intervals (move, scale, rotate, delay, frames), instants
// (show, hide, call), composites (sequence, spawn, repeat) and back easing.
//
// Notes
//   Time is kept in double and every action hands back what it did not use, so composites carry
//   time over exactly. A step that lands within kTimeEpsilon of an action's end counts as its end:
//   sixty frames of 1/60 s summed in double may fall a hair short of 1.0, and a duration given in
//   float lies a hair off the decimal it was written as (0.8f is 0.8 + 1.2e-8); neither hair may
//   cost a whole extra frame, so a duration of whole frames ends on that frame. The same holds
//   for the picture changes inside a frame animation. At t = 1 every interval sets its end value
//   exactly, not a lerp of it.
#include "eng/action.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "eng/node.h"
#include "eng/sprite.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------

namespace {

// Far above the float error of durations up to minutes, far below a frame.
constexpr double kTimeEpsilon = 1e-6;
// The same allowance for the picture changes of a frame animation, in pictures.
constexpr double kFrameIndexEpsilon = 1e-4;
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;

double sanitizeSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
}

float lerp(float from, float to, float t) { return t == 1.0f ? to : from + (to - from) * t; }

}  // namespace

//------------------------------------------------------------------------------------------------
// Base classes
//------------------------------------------------------------------------------------------------

void Action::start(Node* target) { target_ = target; }

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    // Set by the first advance, so even a zero-length interval is applied before it reads done.
    started_ = false;
}

double IntervalAction::advance(double dt) {
    if (!(dt > 0.0)) dt = 0.0;  // a negative or NaN step moves nothing
    if (started_ && elapsed_ >= duration_) return dt;
    started_ = true;
    if (duration_ <= 0.0) {
        elapsed_ = duration_;
        update(1.0f);
        return dt;
    }
    elapsed_ += dt;
    if (elapsed_ >= duration_ - kTimeEpsilon) {
        const double left = std::max(0.0, elapsed_ - duration_);
        elapsed_ = duration_;
        update(1.0f);
        return left;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0.0;
}

namespace {

//------------------------------------------------------------------------------------------------
// Intervals
//------------------------------------------------------------------------------------------------

// A move adds its own motion to wherever the node is: each step moves the node by how far the
// move's path advanced since the last step. Two moves on one node add up, and a node placed
// elsewhere meanwhile keeps that place plus the rest of the motion. Undisturbed, a move lands
// exactly on its end point.
class Move : public IntervalAction {
public:
    Move(double d, Vec2 delta, bool absolute) : IntervalAction(d), delta_(delta), absolute_(absolute) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        if (!target) return;
        from_ = last_ = target->getPosition();
        end_ = absolute_ ? delta_ : from_ + delta_;
    }
    void update(float t) override {
        if (!target_) return;
        // Whatever moved the node since the last step shifts this move's whole path.
        const Vec2 shift = target_->getPosition() - last_;
        from_ = from_ + shift;
        end_ = end_ + shift;
        last_ = Vec2(lerp(from_.x, end_.x, t), lerp(from_.y, end_.y, t));
        target_->setPosition(last_);
    }

private:
    Vec2 delta_;  // the end point for a move-to, the motion for a move-by
    bool absolute_;
    Vec2 from_, end_, last_;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        if (target) {
            fromX_ = target->getScaleX();
            fromY_ = target->getScaleY();
        }
    }
    void update(float t) override {
        if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
    }

private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateTo : public IntervalAction {
public:
    RotateTo(double d, float degrees) : IntervalAction(d), to_(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        if (!target) return;
        from_ = target->getRotation();
        // The shortest way round: the difference brought into [-180, 180]. An exact half turn
        // keeps its own sign, so 90 -> -90 turns back through 0 and -90 -> 90 forward through
        // 0: a pair of them in a repeat rocks instead of spinning.
        diff_ = std::fmod(to_ - from_, 360.0f);
        if (diff_ > 180.0f) diff_ -= 360.0f;
        if (diff_ < -180.0f) diff_ += 360.0f;
    }
    // Lands on the asked angle itself, which is where the shortest turn ends (up to whole turns).
    void update(float t) override {
        if (target_) target_->setRotation(t == 1.0f ? to_ : from_ + diff_ * t);
    }

private:
    float from_ = 0, to_, diff_ = 0;
};

class RotateBy : public IntervalAction {
public:
    RotateBy(double d, float degrees) : IntervalAction(d), delta_(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        if (target) from_ = target->getRotation();
    }
    void update(float t) override {
        if (target_) target_->setRotation(lerp(from_, from_ + delta_, t));
    }

private:
    float from_ = 0, delta_;
};

class Delay : public IntervalAction {
public:
    explicit Delay(double d) : IntervalAction(d) {}
    void update(float) override {}
};

class FrameAnimation : public IntervalAction {
public:
    FrameAnimation(std::vector<std::string> files, double perFrame)
        : IntervalAction(perFrame * static_cast<double>(files.size())), files_(std::move(files)) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        shown_ = -1;
    }
    // Frame i shows from i/n of the way; the last frame stays up at the end.
    void update(float t) override {
        if (!sprite_ || files_.empty()) return;
        const int n = static_cast<int>(files_.size());
        int i = static_cast<int>(std::floor(static_cast<double>(t) * n + kFrameIndexEpsilon));
        i = std::clamp(i, 0, n - 1);
        if (i == shown_) return;
        shown_ = i;
        sprite_->setTexture(files_[static_cast<size_t>(i)]);
    }

private:
    std::vector<std::string> files_;
    Sprite* sprite_ = nullptr;
    int shown_ = -1;
};

//------------------------------------------------------------------------------------------------
// Instants
//------------------------------------------------------------------------------------------------

class InstantAction : public Action {
public:
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
    }
    double advance(double dt) override {
        if (!done_) {
            done_ = true;
            run();
        }
        return dt > 0.0 ? dt : 0.0;
    }
    bool isDone() const override { return done_; }
    double duration() const override { return 0.0; }
    virtual void run() = 0;

private:
    bool done_ = false;
};

class SetVisible : public InstantAction {
public:
    explicit SetVisible(bool v) : visible_(v) {}
    void run() override {
        if (target_) target_->setVisible(visible_);
    }

private:
    bool visible_;
};

class CallFunc : public InstantAction {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void run() override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

//------------------------------------------------------------------------------------------------
// Composites
//------------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<Action>> adopt(std::vector<Action*>& actions) {
    std::vector<std::unique_ptr<Action>> owned;
    owned.reserve(actions.size());
    for (Action* a : actions)
        if (a) owned.emplace_back(a);  // a null entry is skipped rather than crashing later
    return owned;
}

class Sequence : public Action {
public:
    explicit Sequence(std::vector<Action*> actions) : actions_(adopt(actions)) {}
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        childStarted_ = false;
        started_ = true;
    }
    // Each child starts when reached, from the node's state at that moment.
    double advance(double dt) override {
        if (!(dt > 0.0)) dt = 0.0;
        while (index_ < actions_.size()) {
            Action* a = actions_[index_].get();
            if (!childStarted_) {
                a->start(target_);
                childStarted_ = true;
            }
            dt = a->advance(dt);
            if (!a->isDone()) return 0.0;
            ++index_;
            childStarted_ = false;
        }
        return dt;
    }
    bool isDone() const override { return started_ && index_ >= actions_.size(); }
    double duration() const override {
        double d = 0;
        for (const auto& a : actions_) d += a->duration();
        return d;
    }

private:
    std::vector<std::unique_ptr<Action>> actions_;
    size_t index_ = 0;
    bool childStarted_ = false;
    bool started_ = false;
};

class Spawn : public Action {
public:
    explicit Spawn(std::vector<Action*> actions) : actions_(adopt(actions)) {}
    void start(Node* target) override {
        Action::start(target);
        for (auto& a : actions_) a->start(target);
        started_ = true;
        done_ = actions_.empty();
    }
    // The time left over is what the longest child left, so it matches a sequence's carry.
    double advance(double dt) override {
        if (!(dt > 0.0)) dt = 0.0;
        if (done_) return dt;
        double left = dt;
        bool all = true;
        for (auto& a : actions_) {
            if (a->isDone()) continue;
            left = std::min(left, a->advance(dt));
            if (!a->isDone()) all = false;
        }
        done_ = all;
        return all ? left : 0.0;
    }
    bool isDone() const override { return started_ && done_; }
    double duration() const override {
        double d = 0;
        for (const auto& a : actions_) d = std::max(d, a->duration());
        return d;
    }

private:
    std::vector<std::unique_ptr<Action>> actions_;
    bool started_ = false;
    bool done_ = false;
};

// Repeats its action `times` times, or forever when times is empty; each cycle starts afresh
// from the node's state at that moment.
class Repeat : public Action {
public:
    Repeat(Action* action, std::optional<unsigned> times) : action_(action), times_(times) {}
    void start(Node* target) override {
        Action::start(target);
        cycles_ = 0;
        started_ = true;
        if (action_ && !finished()) action_->start(target);
    }
    double advance(double dt) override {
        if (!(dt > 0.0)) dt = 0.0;
        if (!action_ || finished()) return dt;
        for (;;) {
            const double before = dt;
            dt = action_->advance(dt);
            if (!action_->isDone()) return 0.0;
            ++cycles_;
            if (finished()) return dt;
            action_->start(target_);
            // A cycle that takes no time runs once per step when repeating forever; it would
            // otherwise never give the frame back.
            if (!times_ && dt >= before) return 0.0;
        }
    }
    bool isDone() const override { return started_ && (!action_ || finished()); }
    double duration() const override {
        if (!times_) return std::numeric_limits<double>::infinity();
        return action_ ? action_->duration() * *times_ : 0.0;
    }

private:
    bool finished() const { return times_ && cycles_ >= *times_; }

    std::unique_ptr<Action> action_;
    std::optional<unsigned> times_;
    uint64_t cycles_ = 0;
    bool started_ = false;
};

//------------------------------------------------------------------------------------------------
// Easing
//------------------------------------------------------------------------------------------------

// Wraps an interval and feeds it eased progress. Anything else (a sequence, a repeat) has no
// progress to ease, so it runs as it is.
class Ease : public IntervalAction {
public:
    Ease(Action* inner, float (*curve)(float))
        : IntervalAction(inner ? inner->duration() : 0.0), inner_(inner),
          interval_(dynamic_cast<IntervalAction*>(inner)), curve_(curve) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        if (inner_) inner_->start(target);
    }
    double advance(double dt) override {
        if (!interval_ && inner_) {
            started_ = true;
            const double left = inner_->advance(dt);
            if (inner_->isDone()) elapsed_ = duration_;
            return left;
        }
        return IntervalAction::advance(dt);
    }
    void update(float t) override {
        if (interval_) interval_->update(curve_(t));
    }

private:
    std::unique_ptr<Action> inner_;
    IntervalAction* interval_;
    float (*curve_)(float);
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Factories
//------------------------------------------------------------------------------------------------

Action* moveTo(float seconds, Vec2 to) { return new Move(sanitizeSeconds(seconds), to, true); }

Action* moveBy(float seconds, Vec2 delta) { return new Move(sanitizeSeconds(seconds), delta, false); }

Action* scaleTo(float seconds, float s) { return new ScaleTo(sanitizeSeconds(seconds), s, s); }

Action* scaleTo(float seconds, float sx, float sy) {
    return new ScaleTo(sanitizeSeconds(seconds), sx, sy);
}

Action* rotateTo(float seconds, float degrees) {
    return new RotateTo(sanitizeSeconds(seconds), degrees);
}

Action* rotateBy(float seconds, float degrees) {
    return new RotateBy(sanitizeSeconds(seconds), degrees);
}

Action* delay(float seconds) { return new Delay(sanitizeSeconds(seconds)); }

Action* show() { return new SetVisible(true); }

Action* hide() { return new SetVisible(false); }

Action* call(std::function<void()> fn) { return new CallFunc(std::move(fn)); }

Action* sequence(std::vector<Action*> actions) { return new Sequence(std::move(actions)); }

Action* spawn(std::vector<Action*> actions) { return new Spawn(std::move(actions)); }

Action* repeatForever(Action* action) { return new Repeat(action, std::nullopt); }

Action* repeat(Action* action, unsigned times) { return new Repeat(action, times); }

Action* frameAnimation(std::vector<std::string> files, float secondsPerFrame) {
    return new FrameAnimation(std::move(files), sanitizeSeconds(secondsPerFrame));
}

Action* easeBackOut(Action* interval) { return new Ease(interval, &easeBackOutValue); }

Action* easeBackInOut(Action* interval) { return new Ease(interval, &easeBackInOutValue); }

float easeBackOutValue(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = kBackOvershoot;
    t -= 1.0f;
    return t * t * ((s + 1.0f) * t + s) + 1.0f;
}

float easeBackInOutValue(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = kBackInOutOvershoot;
    t *= 2.0f;
    if (t < 1.0f) return (t * t * ((s + 1.0f) * t - s)) / 2.0f;
    t -= 2.0f;
    return (t * t * ((s + 1.0f) * t + s)) / 2.0f + 1.0f;
}

}  // namespace eng
