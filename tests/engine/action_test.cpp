// Actions: every kind over a table of sample frames, easing curves, exact hand-over of time in
// sequences and repeats, shortest-way rotation, frame animations and the director's action path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "harness.h"

namespace {

// Actions are stepped by hand in sixtieths of a second, so a frame number in these tests is a
// time: frame 30 is 0.5 s, and frame 15 of a one-second move is a quarter of its way.
constexpr double kFrame = 1.0 / 60.0;

// A node held for the length of a test, driven by hand (no director in between).
class ActionTest : public ::testing::Test {
protected:
    // The node has no parent, so the test's own retain keeps it alive until TearDown releases it.
    // The harness is a member and is already built when this runs, and it outlives the release.
    void SetUp() override {
        node_ = eng::Node::create();
        node_->retain();
    }
    void TearDown() override { node_->release(); }

    // Starts the action on the node and steps it `frames` times; returns the last leftover.
    double play(eng::Action* a, int frames) {
        // Stays 0 when no frame is asked for. A later call with the same action carries on where
        // the last one stopped, because step() starts an action only the first time it is given
        // it: one step and then 29 played frames make 30 frames.
        double left = 0;
        for (int i = 0; i < frames; ++i) left = step(a);
        return left;
    }
    double step(eng::Action* a) {
        if (!started_.count(a)) {
            a->start(node_);
            started_.insert(a);
        }
        // What comes back is the time, in seconds, that the action did not need from this frame.
        return a->advance(kFrame);
    }

    // A sprite showing the first of the three walking pictures; the caller releases it.
    eng::Sprite* walkingSprite() {
        // The pictures exist only in the harness's renderer, so they must be registered before a
        // sprite or an animation asks for them by name. All three have the same size, so the
        // content size stays 20 by 30 whichever one shows.
        for (const char* f : kWalk) harness_.render().addVirtualImage(f, 20, 30);
        eng::Sprite* sprite = eng::Sprite::create(kWalk[0]);
        sprite->retain();
        return sprite;
    }
    // One cycle lasts three times secondsPerPicture. The caller owns the action.
    static eng::Action* walking(float secondsPerPicture) {
        return eng::repeatForever(eng::frameAnimation({kWalk[0], kWalk[1], kWalk[2]}, secondsPerPicture));
    }
    static constexpr const char* kWalk[] = {"walk1.png", "walk2.png", "walk3.png"};

    eng::testing::Harness harness_;
    eng::Node* node_ = nullptr;
    // Which actions step() has already started on node_. Tests that need another target, or a
    // second start, call start() and advance() themselves and bypass this set.
    std::set<eng::Action*> started_;
};

// What is expected after `frame` steps, counted from 1. The values stand in the order in which the
// case's reader returns them.
struct Sample {
    int frame;
    std::vector<float> values;
};

// One row of the table. prepare puts the node in its starting state, make builds a fresh action
// that the test then owns, and read picks the values to compare. The samples must be in rising
// frame order, because the test only steps forward.
struct ActionCase {
    const char* name;
    std::function<void(eng::Node*)> prepare;
    std::function<eng::Action*()> make;
    std::function<std::vector<float>(eng::Node*)> read;
    std::vector<Sample> samples;
    // An action that never ends has -1 here and must stay unfinished on every frame stepped.
    int doneFrame;  // first frame after which isDone() holds
};

std::vector<float> position(eng::Node* n) { return {n->getPositionX(), n->getPositionY()}; }
std::vector<float> scale(eng::Node* n) { return {n->getScaleX(), n->getScaleY()}; }
std::vector<float> rotation(eng::Node* n) { return {n->getRotation()}; }
// Visibility as 1 or 0, so that it fits the same list of floats as the other readers.
std::vector<float> visible(eng::Node* n) { return {n->isVisible() ? 1.0f : 0.0f}; }

// Rotations take the shorter way, yet end on the very angle asked for. From 350 to 10 is 20
// forward: frame 30 reads 360 and the end reads 10, not 370. From 0 to 190 is 170 backward: -85
// half way, then 190. An exact half turn keeps the sign of the difference, whole turns aside: 0 to
// 540 passes 90, 0 to -180 passes -90. Samples beyond the done frame, such as frame 75 of MoveTo,
// check that a finished action leaves the node alone. Frame 6000 of the endless sequence is the
// end of its hundredth cycle.
const ActionCase kCases[] = {
    {"MoveTo", [](eng::Node* n) { n->setPosition(10, 20); },
     [] { return eng::moveTo(1.0f, {110, 220}); }, position,
     {{1, {10 + 100.0f / 60, 20 + 200.0f / 60}}, {30, {60, 120}}, {60, {110, 220}}, {75, {110, 220}}}, 60},
    {"MoveBy", [](eng::Node* n) { n->setPosition(5, 5); },
     [] { return eng::moveBy(0.5f, {30, -10}); }, position,
     {{15, {20, 0}}, {30, {35, -5}}}, 30},
    {"ScaleUniform", [](eng::Node* n) { n->setScale(1); },
     [] { return eng::scaleTo(1.0f, 3.0f); }, scale, {{30, {2, 2}}, {60, {3, 3}}}, 60},
    {"ScaleXY", [](eng::Node* n) { n->setScale(2, 4); },
     [] { return eng::scaleTo(2.0f, 0.0f, 1.0f); }, scale, {{60, {1, 2.5f}}, {120, {0, 1}}}, 120},
    {"RotateToAcrossZero", [](eng::Node* n) { n->setRotation(350); },
     [] { return eng::rotateTo(1.0f, 10); }, rotation, {{30, {360}}, {60, {10}}}, 60},
    {"RotateToBackwards", [](eng::Node* n) { n->setRotation(10); },
     [] { return eng::rotateTo(1.0f, 350); }, rotation, {{30, {0}}, {60, {350}}}, 60},
    {"RotateToHalfTurnKeepsItsSignBack", [](eng::Node* n) { n->setRotation(90); },
     [] { return eng::rotateTo(1.0f, -90); }, rotation, {{15, {45}}, {30, {0}}, {60, {-90}}}, 60},
    {"RotateToHalfTurnKeepsItsSignForward", [](eng::Node* n) { n->setRotation(-90); },
     [] { return eng::rotateTo(1.0f, 90); }, rotation, {{15, {-45}}, {30, {0}}, {60, {90}}}, 60},
    {"RotateToHalfTurnFromZeroBack", [](eng::Node* n) { n->setRotation(0); },
     [] { return eng::rotateTo(1.0f, -180); }, rotation, {{30, {-90}}, {60, {-180}}}, 60},
    {"RotateToHalfTurnAndAWholeOneKeepsItsSign", [](eng::Node* n) { n->setRotation(0); },
     [] { return eng::rotateTo(1.0f, 540); }, rotation, {{30, {90}}, {60, {540}}}, 60},
    {"RotateToJustOverAHalfTurnGoesTheOtherWay", [](eng::Node* n) { n->setRotation(0); },
     [] { return eng::rotateTo(1.0f, 190); }, rotation, {{30, {-85}}, {60, {190}}}, 60},
    {"RotateToFromWoundUp", [](eng::Node* n) { n->setRotation(720 + 90); },
     [] { return eng::rotateTo(1.0f, 0); }, rotation, {{30, {765}}, {60, {0}}}, 60},
    {"RotateBy", [](eng::Node* n) { n->setRotation(30); },
     [] { return eng::rotateBy(1.0f, -90); }, rotation, {{30, {-15}}, {60, {-60}}}, 60},
    {"Delay", [](eng::Node* n) { n->setPosition(1, 2); },
     [] { return eng::delay(1.0f); }, position, {{59, {1, 2}}, {60, {1, 2}}}, 60},
    {"Show", [](eng::Node* n) { n->setVisible(false); }, [] { return eng::show(); }, visible, {{1, {1}}}, 1},
    {"Hide", [](eng::Node* n) { n->setVisible(true); }, [] { return eng::hide(); }, visible, {{1, {0}}}, 1},
    {"ZeroLengthMove", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::moveTo(0.0f, {7, 8}); }, position, {{1, {7, 8}}}, 1},
    {"NegativeLengthActsAsZero", [](eng::Node* n) { n->setScale(1); },
     [] { return eng::scaleTo(-2.0f, 5.0f); }, scale, {{1, {5, 5}}}, 1},
    {"SequenceOneAndAHalfSeconds", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::sequence(eng::moveTo(1.0f, {60, 0}), eng::moveBy(0.5f, {0, 30})); }, position,
     {{30, {30, 0}}, {60, {60, 0}}, {75, {60, 15}}, {89, {60, 29}}, {90, {60, 30}}}, 90},
    {"SequenceMoveToStartsWhereTheNodeIsThen", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::sequence(eng::moveBy(0.5f, {100, 0}), eng::moveTo(0.5f, {0, 0})); }, position,
     {{30, {100, 0}}, {45, {50, 0}}, {60, {0, 0}}}, 60},
    {"Spawn", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::spawn({eng::moveTo(1.0f, {60, 0}), eng::rotateBy(0.5f, 90)}); },
     [](eng::Node* n) { return std::vector<float>{n->getPositionX(), n->getRotation()}; },
     {{15, {15, 45}}, {30, {30, 90}}, {45, {45, 90}}, {60, {60, 90}}}, 60},
    {"RepeatThreeTimes", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::repeat(eng::moveBy(0.5f, {10, 0}), 3); }, position,
     {{15, {5, 0}}, {45, {15, 0}}, {90, {30, 0}}, {100, {30, 0}}}, 90},
    {"RepeatZeroTimes", [](eng::Node* n) { n->setPosition(3, 3); },
     [] { return eng::repeat(eng::moveBy(0.5f, {10, 0}), 0); }, position, {{1, {3, 3}}}, 1},
    {"RepeatForeverOfASequence", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::repeatForever(eng::sequence(eng::moveTo(0.5f, {30, 0}), eng::moveTo(0.5f, {0, 0}))); },
     position, {{15, {15, 0}}, {30, {30, 0}}, {45, {15, 0}}, {60, {0, 0}}, {75, {15, 0}}, {6000, {0, 0}}},
     -1},
    {"EaseBackOutLandsExactly", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::easeBackOut(eng::moveTo(1.0f, {100, 0})); }, position,
     {{15, {81.74097f, 0}}, {30, {108.76975f, 0}}, {45, {106.41366f, 0}}, {60, {100, 0}}}, 60},
    {"EaseBackInOutLandsExactly", [](eng::Node* n) { n->setScale(1); },
     [] { return eng::easeBackInOut(eng::scaleTo(1.0f, 2.0f)); }, scale,
     {{15, {0.9003182f, 0.9003182f}}, {30, {1.5f, 1.5f}}, {45, {2.0996818f, 2.0996818f}}, {60, {2, 2}}}, 60},
    {"EaseOfASequenceRunsUneased", [](eng::Node* n) { n->setPosition(0, 0); },
     [] { return eng::easeBackOut(eng::sequence(eng::moveTo(0.5f, {30, 0}), eng::moveTo(0.5f, {30, 30}))); },
     position, {{15, {15, 0}}, {45, {30, 15}}, {60, {30, 30}}}, 60},
};

class ActionTableTest : public ActionTest, public ::testing::WithParamInterface<ActionCase> {};

// Plays one row from its prepared state. The preparation has to come before the first step, since
// that step starts the action and relative motions are measured from the state found there.
TEST_P(ActionTableTest, ValuesAtSampleFrames) {
    const ActionCase& c = GetParam();
    c.prepare(node_);
    std::unique_ptr<eng::Action> a(c.make());
    int frame = 0;
    for (const Sample& s : c.samples) {
        while (frame < s.frame) {
            step(a.get());
            ++frame;
            // Checked after each step and not only at the samples, so an action that ends one
            // frame early or late fails even where its values look right.
            if (c.doneFrame > 0)
                ASSERT_EQ(a->isDone(), frame >= c.doneFrame) << "frame " << frame;
            else
                ASSERT_FALSE(a->isDone());
        }
        const std::vector<float> got = c.read(node_);
        ASSERT_EQ(got.size(), s.values.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], s.values[i], 1e-3) << "frame " << s.frame << " value " << i;
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ActionTableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pair of rotations to -90 and 90 in a repeat rocks through 0, it never spins.
TEST_F(ActionTest, RockingBetweenOppositeAnglesStaysBetweenThem) {
    // Only the very first leg starts at 0; every later leg is a half turn between -90 and 90. A
    // turn that took the other way round would leave the range although its end angle is right.
    node_->setRotation(0);
    std::unique_ptr<eng::Action> a(
        eng::repeatForever(eng::sequence(eng::rotateTo(0.5f, -90), eng::rotateTo(0.5f, 90))));
    float low = 0, high = 0;
    for (int f = 1; f <= 600; ++f) {
        step(a.get());
        const float r = node_->getRotation();
        ASSERT_GE(r, -90.0f) << "frame " << f;
        ASSERT_LE(r, 90.0f) << "frame " << f;
        low = std::min(low, r);
        high = std::max(high, r);
        // Frame 45 of each second is half way through the leg from -90 to 90. Frame 15 would not
        // do for all cycles: it reads -45 in the first one, which starts at 0, and 0 in the later
        // ones.
        if (f % 60 == 45) {
            EXPECT_NEAR(r, 0, 1e-3) << "frame " << f;  // on its way back through 0
        }
    }
    // Exact comparison: each leg has to end on its target itself, not merely close to it.
    EXPECT_EQ(low, -90.0f);
    EXPECT_EQ(high, 90.0f);
}

// Moves add their motion to wherever the node is: a placement while a move runs keeps the
// placement plus the rest of the motion, and moves on one node add up.
TEST_F(ActionTest, MovesAddTheirMotionToWhereTheNodeIs) {
    // Half of a move to (100, 40) leaves (50, 20) to go, so a node placed at (1500, 710) after
    // frame 30 ends at (1550, 730), not at the move's target. Placed after the last frame, it has
    // nothing left to add and stays. Two moves on one node sum: by (100, 0) and, from the origin,
    // to (0, 60) end at (100, 60).
    struct Case {
        const char* name;
        std::function<eng::Action*()> make;
        int placeFrame;  // 0: nothing is placed
        eng::Vec2 placeAt;
        std::vector<Sample> samples;
    } cases[] = {
        {"MoveToPlacedHalfWay", [] { return eng::moveTo(1.0f, {100, 40}); }, 30, {1500, 710},
         {{31, {1500 + 100.0f / 60, 710 + 40.0f / 60}}, {60, {1550, 730}}, {90, {1550, 730}}}},
        {"MoveByPlacedHalfWay", [] { return eng::moveBy(1.0f, {-60, 0}); }, 30, {0, 0},
         {{45, {-15, 0}}, {60, {-30, 0}}}},
        {"PlacedOnTheLastFrameStays", [] { return eng::moveTo(1.0f, {100, 40}); }, 60, {1500, 710},
         {{61, {1500, 710}}}},
        {"MoveInASequencePlacedBetweenTwoMoves",
         [] { return eng::sequence(eng::moveTo(0.5f, {50, 0}), eng::moveTo(0.5f, {50, 50})); }, 30, {0, 0},
         {{45, {0, 25}}, {60, {0, 50}}}},
        {"TwoMovesAddUp",
         [] { return eng::spawn({eng::moveBy(1.0f, {100, 0}), eng::moveTo(1.0f, {0, 60})}); }, 0, {},
         {{30, {50, 30}}, {60, {100, 60}}}},
        {"TwoMovesAddUpAfterAPlacement",
         [] { return eng::spawn({eng::moveBy(1.0f, {100, 0}), eng::moveBy(1.0f, {0, 60})}); }, 30, {0, 0},
         {{60, {50, 30}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one node, so each begins by putting it back at the origin before its
        // action starts.
        node_->setPosition(0, 0);
        std::unique_ptr<eng::Action> a(c.make());
        a->start(node_);
        int frame = 0;
        for (const Sample& s : c.samples) {
            while (frame < s.frame) {
                a->advance(kFrame);
                // The placement follows the frame's own advance. In the sequence case the second
                // move has by then begun, within frame 30 and from (50, 0), so its motion is (0,
                // 50): the node placed at the origin ends at (0, 50), not at (50, 50).
                if (++frame == c.placeFrame) node_->setPosition(c.placeAt);
            }
            EXPECT_NEAR(node_->getPositionX(), s.values[0], 1e-3) << "frame " << s.frame;
            EXPECT_NEAR(node_->getPositionY(), s.values[1], 1e-3) << "frame " << s.frame;
        }
    }
}

// Durations written in float (0.8f is a hair above 0.8) end on the frame they name, also in a
// repeat and for the pictures of a frame animation.
TEST_F(ActionTest, WholeFrameDurationsEndOnTheirFrame) {
    for (const float seconds : {0.2f, 0.7f, 0.8f, 1.1f, 2.3f, 12.0f}) {
        SCOPED_TRACE(seconds);
        // Rounded to the nearest frame, because the product is not whole: 0.8f times 60 comes out
        // slightly above 48, and the action must still end on frame 48 and not on 49.
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        std::unique_ptr<eng::Action> a(eng::delay(seconds));
        play(a.get(), frames - 1);
        EXPECT_FALSE(a->isDone());
        step(a.get());
        EXPECT_TRUE(a->isDone());
    }
    // Three cycles of 0.2 s: the calls land on frames 12, 24 and 36.
    std::vector<int> calls;
    // Declared outside the loop because the callback records it by reference: the value it sees is
    // the number of the frame being stepped.
    int frame = 0;
    std::unique_ptr<eng::Action> r(
        eng::repeat(eng::sequence(eng::delay(0.2f), eng::call([&] { calls.push_back(frame); })), 3));
    // Runs four frames past the last expected call, so a fourth cycle's beginning or a late call
    // would have room to show.
    for (frame = 1; frame <= 40; ++frame) step(r.get());
    EXPECT_EQ(calls, (std::vector<int>{12, 24, 36}));

    // Pictures of 0.2 s change every 12th frame, for ten seconds of a repeat.
    eng::Sprite* sprite = walkingSprite();
    std::unique_ptr<eng::Action> walk(walking(0.2f));
    walk->start(sprite);
    std::string shown = sprite->getFileName();
    for (frame = 1; frame <= 600; ++frame) {
        walk->advance(kFrame);
        const bool changed = sprite->getFileName() != shown;
        shown = sprite->getFileName();
        // The change on frame 36 is the wrap from the third picture to the first. It has to fall
        // in the same frame as the cycle's end, or every later change would slip.
        ASSERT_EQ(changed, frame % 12 == 0) << "frame " << frame;
    }
    sprite->release();
}

// The end values are compared without tolerance: an eased action must land on its target's exact
// float, free of rounding from the curve or from summed steps. The lengths are 42, 18 and 54
// frames, so the two shorter actions must also hold their values while the rotation finishes.
TEST_F(ActionTest, EasedEndValuesAreExact) {
    node_->setPosition(0.1f, 0.3f);
    node_->setScale(0.7f);
    node_->setRotation(13.7f);
    std::unique_ptr<eng::Action> a(eng::spawn({eng::easeBackOut(eng::moveTo(0.7f, {123.456f, -7.89f})),
                                               eng::easeBackInOut(eng::scaleTo(0.3f, 1.234f, 0.987f)),
                                               eng::easeBackOut(eng::rotateBy(0.9f, 33.3f))}));
    play(a.get(), 54);
    ASSERT_TRUE(a->isDone());
    EXPECT_EQ(node_->getPositionX(), 123.456f);
    EXPECT_EQ(node_->getPositionY(), -7.89f);
    EXPECT_EQ(node_->getScaleX(), 1.234f);
    EXPECT_EQ(node_->getScaleY(), 0.987f);
    EXPECT_EQ(node_->getRotation(), 13.7f + 33.3f);
}

// Both curves leave the range 0 to 1 on purpose. For the first at t = 0.5: 1 + 2.70158 * (-0.125)
// + 1.70158 * 0.25 = 1.0876975. The in-out curve is symmetric about its middle, so its values at
// 0.25 and 0.75 add up to 1.
TEST(Easing, CurveValues) {
    struct Point {
        float t, out, inOut;
    };
    // Reference values of the back curves with overshoot 1.70158 (in-out: 1.70158 * 1.525).
    const Point points[] = {
        {0.0f, 0.0f, 0.0f},
        {0.1f, 0.4088280f, -0.0375186f},
        {0.25f, 0.8174097f, -0.0996818f},
        {0.5f, 1.0876975f, 0.5f},
        {0.75f, 1.0641366f, 1.0996818f},
        {1.0f, 1.0f, 1.0f},
    };
    for (const Point& p : points) {
        EXPECT_NEAR(eng::easeBackOutValue(p.t), p.out, 1e-5) << p.t;
        EXPECT_NEAR(eng::easeBackInOutValue(p.t), p.inOut, 1e-5) << p.t;
    }
    // The ends must be exact, not just near, as an eased action's first and last values rest on
    // them.
    EXPECT_EQ(eng::easeBackOutValue(1.0f), 1.0f);
    EXPECT_EQ(eng::easeBackInOutValue(1.0f), 1.0f);
    EXPECT_EQ(eng::easeBackOutValue(0.0f), 0.0f);
    EXPECT_EQ(eng::easeBackInOutValue(0.0f), 0.0f);
}

TEST_F(ActionTest, SequenceHandsOverLeftoverTime) {
    // One big step covers the first move and part of the second.
    node_->setPosition(0, 0);
    std::unique_ptr<eng::Action> a(eng::sequence(eng::moveTo(1.0f, {100, 0}), eng::moveBy(1.0f, {0, 100})));
    a->start(node_);
    // Of the 1.25 s the first move takes 1 s and the remaining 0.25 s goes to the second, which
    // gets a quarter of its way, y = 25. Nothing is left over, hence 0.
    EXPECT_EQ(a->advance(1.25), 0.0);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 100);
    EXPECT_FLOAT_EQ(node_->getPositionY(), 25);
    // The second move needs only 0.75 s more, so 0.25 s of this step comes back unused.
    EXPECT_NEAR(a->advance(1.0), 0.25, 1e-12);
    EXPECT_TRUE(a->isDone());
    EXPECT_DOUBLE_EQ(a->duration(), 2.0);
}

TEST_F(ActionTest, InstantsRunOnceAndTakeNoTime) {
    int calls = 0;
    std::unique_ptr<eng::Action> a(eng::sequence(
        {eng::call([&] { ++calls; }), eng::hide(), eng::call([&] { ++calls; }), eng::delay(0.5f),
         eng::show(), eng::call([&] { calls += 10; })}));
    node_->setVisible(true);
    // The first step runs all three leading instants and still gives its whole time to the delay,
    // so the delay ends after 29 more frames, in frame 30.
    step(a.get());
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(node_->isVisible());
    EXPECT_DOUBLE_EQ(a->duration(), 0.5);
    play(a.get(), 29);
    EXPECT_EQ(calls, 12);  // the trailing instants run in the frame the delay ends
    EXPECT_TRUE(node_->isVisible());
    EXPECT_TRUE(a->isDone());
    // Stepping a finished sequence must not run its instants again.
    play(a.get(), 5);
    EXPECT_EQ(calls, 12);
}

// One cycle is 60 frames, so 600000 steps are 10000 cycles. The call count is checked one frame
// before the end and on it: an error of a single frame, gathered over all the cycles, would show.
TEST_F(ActionTest, RepeatForeverDoesNotDriftOverTenThousandCycles) {
    int cycles = 0;
    node_->setPosition(0, 0);
    std::unique_ptr<eng::Action> a(eng::repeatForever(
        eng::sequence(eng::moveBy(0.75f, {1, 0}), eng::delay(0.25f), eng::call([&] { ++cycles; }))));
    a->start(node_);
    for (int i = 0; i < 600000 - 1; ++i) a->advance(kFrame);
    EXPECT_EQ(cycles, 9999);
    a->advance(kFrame);
    EXPECT_EQ(cycles, 10000);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 10000);
    // Half way into the next move.
    for (int i = 0; i < 22; ++i) a->advance(kFrame);
    // 22 frames are 22/60 s of a 0.75 s move over one unit, which is 22/45, about 0.489. The
    // tolerance is wide because a float near 10000 has steps of about 0.001.
    EXPECT_NEAR(node_->getPositionX(), 10000 + 22.0 / 45.0, 1e-2);
    EXPECT_FALSE(a->isDone());
    EXPECT_EQ(a->duration(), std::numeric_limits<double>::infinity());
}

// An instant uses up no time, so a repeat that went on until the step's time was spent would never
// return. One run per step is the rule that keeps it finite.
TEST_F(ActionTest, RepeatForeverOfAnInstantRunsOncePerStep) {
    int calls = 0;
    std::unique_ptr<eng::Action> a(eng::repeatForever(eng::call([&] { ++calls; })));
    play(a.get(), 3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, RestartingAnActionTakesTheNewState) {
    node_->setPosition(0, 0);
    std::unique_ptr<eng::Action> a(eng::moveBy(0.5f, {10, 0}));
    a->start(node_);
    while (!a->isDone()) a->advance(kFrame);
    node_->setPosition(100, 0);
    // Started directly, as step() would not start the same action twice. The second start clears
    // the finished state and adds the motion to the new place: 100 + 10 = 110.
    a->start(node_);
    EXPECT_FALSE(a->isDone());
    while (!a->isDone()) a->advance(kFrame);
    EXPECT_FLOAT_EQ(node_->getPositionX(), 110);
}

TEST_F(ActionTest, FrameAnimationCyclesPicturesInOrder) {
    eng::Sprite* sprite = walkingSprite();
    std::unique_ptr<eng::Action> a(walking(0.1f));
    a->start(sprite);
    std::vector<std::string> seen;
    for (int frame = 1; frame <= 40; ++frame) {
        a->advance(kFrame);
        // Each picture lasts 6 frames, and sampling at frames 3, 9, 15 and so on reads it in
        // mid-show, clear of the changes. Up to frame 40 that gives seven samples, two cycles and
        // the first picture again.
        if (frame % 6 == 3) seen.push_back(sprite->getFileName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"walk1.png", "walk2.png", "walk3.png", "walk1.png",
                                              "walk2.png", "walk3.png", "walk1.png"}));
    EXPECT_EQ(sprite->getContentSize(), eng::Size(20, 30));
    sprite->release();
}

TEST_F(ActionTest, FrameAnimationLeavesTheLastPictureAndIgnoresPlainNodes) {
    for (const char* f : {"a.png", "b.png"}) harness_.render().addVirtualImage(f, 4, 4);
    eng::Sprite* sprite = eng::Sprite::create("a.png");
    sprite->retain();
    std::unique_ptr<eng::Action> a(eng::frameAnimation({"a.png", "b.png"}, 0.25f));
    a->start(sprite);
    // Two pictures of 0.25 s take exactly 30 frames. The animation ends without going back to the
    // first picture.
    for (int i = 0; i < 30; ++i) a->advance(kFrame);
    EXPECT_TRUE(a->isDone());
    EXPECT_EQ(sprite->getFileName(), "b.png");
    sprite->release();

    std::unique_ptr<eng::Action> onNode(eng::frameAnimation({"a.png", "b.png"}, 0.25f));
    // Time still runs for such a node, so an animation inside a sequence ends when it would on a
    // sprite.
    play(onNode.get(), 30);  // a plain node has no picture to change
    EXPECT_TRUE(onNode->isDone());
}

// A sequence adds its parts, with instants counting 0; a spawn lasts as long as its longest part;
// a repeat multiplies; easing changes nothing; a frame animation is its picture count times the
// time of one. No action is started here, so the picture names need no pictures behind them.
TEST_F(ActionTest, DurationsOfComposites) {
    std::unique_ptr<eng::Action> seq(eng::sequence(eng::delay(1), eng::show(), eng::delay(0.5f)));
    std::unique_ptr<eng::Action> sp(eng::spawn({eng::delay(1), eng::delay(2)}));
    std::unique_ptr<eng::Action> rep(eng::repeat(eng::delay(0.5f), 4));
    std::unique_ptr<eng::Action> ease(eng::easeBackOut(eng::delay(0.75f)));
    std::unique_ptr<eng::Action> frames(eng::frameAnimation({"a", "b", "c"}, 0.5f));
    EXPECT_DOUBLE_EQ(seq->duration(), 1.5);
    EXPECT_DOUBLE_EQ(sp->duration(), 2.0);
    EXPECT_DOUBLE_EQ(rep->duration(), 2.0);
    EXPECT_DOUBLE_EQ(ease->duration(), 0.75);
    EXPECT_DOUBLE_EQ(frames->duration(), 1.5);
}

// Through the director: the action runs from the node's state at its first frame and a 1.5 s
// sequence ends in frame 90.
TEST(ActionOnStage, SequenceThroughTheDirectorEndsAtFrameNinety) {
    eng::testing::Harness h;
    eng::Scene* scene = eng::Scene::create();
    h.run(scene);
    eng::Node* n = eng::Node::create();
    scene->addChild(n);
    n->setPosition(0, 0);
    int ended = 0;
    n->runAction(eng::sequence(eng::moveTo(1.0f, {60, 0}), eng::moveBy(0.5f, {0, 30}),
                               eng::call([&] { ++ended; })));
    // The move then covers 30 units from here, which makes 45 at half time. Had the start been
    // taken when the action was handed over, the motion would be 60 and the node would already be
    // at 60 by frame 30.
    n->setPosition(30, 0);  // still before its first step: this is where it starts from
    h.frame(30);
    EXPECT_NEAR(n->getPositionX(), 45, 1e-3);
    // Up to frame 89, the last one before the end: the callback has not run and the action still
    // counts as running.
    h.frame(59);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    h.frame(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
    EXPECT_FLOAT_EQ(n->getPositionY(), 30);
    // The count of running actions is read one frame after the end, once the director has had a
    // further frame to drop the finished action.
    h.frame(1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

}  // namespace
