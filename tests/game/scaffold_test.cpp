// The screen scaffold: factories, the position rule and scales, the view-scale chain over virtual
// frames, the touch y-correction, the touch gate, the back key and parking.

#include <cmath>

#include "AdmobHelper.h"
#include "eng/action.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/math.h"
#include "eng/node.h"
#include "game_fixture.h"
#include "screen.h"

namespace {

// How the next probe screen is built.
struct ProbeOptions {
    // The squeeze takes 0.3 s, starts without a delay, and the touch correction is on; tests that
    // set no traits rely on this timing.
    ScreenTraits traits{0.3f, 0.0f, true};
    bool keypadNow = true;
    bool openingZoom = false;  // the main menu's 2.0 -> 1.0 zoom over 0.5 s
    bool failBuild = false;
    bool enableDispatch = false;
};

// A screen with nothing but the scaffold; what it needs is set before it is built.
class ProbeScreen : public Screen {
public:
    using Options = ProbeOptions;
    // The factories take no arguments, so the options reach init() through this static, which has
    // to be set before a scene is created.
    static inline Options next;
    // Counts over the whole process and is not reset between tests, so compare it with a value
    // read beforehand.
    static inline int destroyed = 0;

    static ProbeScreen* create() { return createScreen<ProbeScreen>(); }
    static eng::Scene* createScene() { return createSceneWith<ProbeScreen>(); }

    bool init() override {
        // The screen keeps its own copy, so changing `next` for a replacement leaves a screen that
        // is still running as it was built.
        options_ = next;
        if (options_.failBuild) return false;
        if (!beginBuild(nullptr, options_.enableDispatch)) return false;
        if (options_.openingZoom) {
            // Started before endBuild(), so the zoom is already running on the layer's own scale,
            // the same property the squeeze changes later.
            setScale(2.0f);
            runAction(eng::scaleTo(0.5f, 1.0f));
        }
        endBuild(options_.keypadNow);
        return true;
    }
    const ScreenTraits& traits() const override { return options_.traits; }

    bool onTouchBegan(eng::Touch* touch) override {
        began.push_back(touchPoint(touch));
        return true;
    }
    void onBackKey() override { ++backs; }

    ~ProbeScreen() override { ++destroyed; }

    std::vector<eng::Vec2> began;
    int backs = 0;
    int untouched;  // no initialiser: the factory must zero it

private:
    Options options_;
};

class Scaffold : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // `next` is static and would otherwise carry the previous test's options into this one.
        ProbeScreen::next = ProbeScreen::Options{};
    }
    // Starts the harness with a new screen or replaces the running one, which needs a frame to
    // take effect. Callers that loop take the returned pointer anew every time.
    ProbeScreen* run(ProbeScreen::Options options = {}) {
        ProbeScreen::next = options;
        if (h.scene()) {
            eng::Director::get()->replaceScene(ProbeScreen::createScene());
            h.frame();
        } else {
            h.run(ProbeScreen::createScene());
        }
        return h.screen<ProbeScreen>();
    }
    // Frames until the squeeze action has been started (at most `limit`); -1 when it never was.
    int framesUntilSqueezeStarts(int limit) {
        // The log is read before each frame, so 0 means the squeeze had already started. The text
        // is rebuilt on every pass because the host's answer changes scale_view on the way.
        for (int i = 0; i < limit; ++i) {
            if (h.countLog("tovrin_VIEW_SCALE= " + formatted(scale_view)) > 0) return i;
            h.frame();
        }
        return -1;
    }
    // Six decimals turn 0.9f, which is slightly below 0.9, into 0.900000, just as in the
    // scaffold's log line.
    static std::string formatted(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
        return buf;
    }
};

//------------------------------------------------------------------------------------------------
// Factories
//------------------------------------------------------------------------------------------------
TEST_F(Scaffold, SceneFactoryHoldsOneZeroedScreenLayer) {
    eng::Scene* scene = ProbeScreen::createScene();
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* screen = dynamic_cast<ProbeScreen*>(scene->getChildren().front());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->untouched, 0);
    h.run(scene);
    EXPECT_EQ(h.screen<ProbeScreen>(), screen);
}

TEST_F(Scaffold, FailedBuildDestroysTheLayerAndYieldsNull) {
    ProbeScreen::next.failBuild = true;
    const int before = ProbeScreen::destroyed;
    EXPECT_EQ(ProbeScreen::create(), nullptr);
    EXPECT_EQ(ProbeScreen::destroyed, before + 1);
}

TEST_F(Scaffold, BuildSetsTopCentreAnchorAndWindowFactors) {
    ProbeScreen* screen = run();
    // The anchor at the top edge is what lets a later vertical squeeze keep the top in place. The
    // harness window is 768 by 1024, the size the positions are laid out for, so both factors are
    // 1.
    EXPECT_EQ(screen->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_EQ(screen->getPosition(), eng::Vec2(0.0f, 0.0f));
    EXPECT_EQ(screen->win_size, eng::Size(768, 1024));
    EXPECT_EQ(screen->x_factor, 1.0f);
    EXPECT_EQ(screen->y_factor, 1.0f);
    EXPECT_TRUE(screen->isKeyboardEnabled());
}

//------------------------------------------------------------------------------------------------
// Position rule and scales
//------------------------------------------------------------------------------------------------
TEST_F(Scaffold, PositionRuleAndScalesFollowTheWindowFactors) {
    ProbeScreen* screen = run();
    EXPECT_EQ(screen->pos(384, 512), eng::Vec2(384, 512));
    EXPECT_EQ(screen->posD(375.810974, 88.123456789),
              eng::Vec2(static_cast<float>(375.810974), static_cast<float>(88.123456789)));

    // A window twice as wide and one and a half times as high.
    screen->win_size = eng::Size(1536, 1536);
    // win_size and the factors are changed together, 1536 / 768 = 2 and 1536 / 1024 = 1.5, so the
    // helpers agree whichever they read. pos(384, 512) then gives 384 * 2 = 768 and 512 * 1.5 =
    // 768.
    screen->x_factor = 2.0f;
    screen->y_factor = 1.5f;
    EXPECT_EQ(screen->pos(384, 512), eng::Vec2(768, 768));
    EXPECT_EQ(screen->posD(375.810974, 100.0),
              eng::Vec2(static_cast<float>(375.810974 * 1536 / 768), 150.0f));
    eng::Node* node = eng::Node::create();
    // The given scale is multiplied per axis: 0.5 * 2 = 1.0 across and 0.5 * 1.5 = 0.75 up.
    // Without an argument it counts as 1.
    screen->factorScale(node, 0.5f);
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 0.75f);
    screen->factorScale(node);
    EXPECT_EQ(node->getScaleX(), 2.0f);
    EXPECT_EQ(node->getScaleY(), 1.5f);
    // One scale for both axes, so the node keeps its proportions: (2 + 1.5) / 2 = 1.75, times 2.0
    // is 3.5.
    screen->meanFactorScale(node, 2.0f);
    EXPECT_EQ(node->getScaleX(), 3.5f);
    EXPECT_EQ(node->getScaleY(), 3.5f);
}

TEST_F(Scaffold, ParkingMovesANodeToTheOffScreenPoint) {
    eng::Node* node = eng::Node::create();
    node->setPosition(10, 20);
    Screen::park(node);
    EXPECT_EQ(node->getPosition(), eng::Vec2(2000, 2000));
    Screen::park(nullptr);
}

//------------------------------------------------------------------------------------------------
// View-scale chain
//------------------------------------------------------------------------------------------------
TEST_F(Scaffold, HostAnsweringOneIsAskedEveryFrameAndNothingSqueezes) {
    answerScale(1.0f);
    ProbeScreen* screen = run();
    h.frame(2);
    const int asked = scaleAsks;
    EXPECT_GT(asked, 0);
    h.frame(120);
    EXPECT_EQ(scaleAsks, asked + 120);
    EXPECT_EQ(screen->getScaleY(), 1.0f);
    EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);
    EXPECT_GE(h.countLog("continues call= 1.000000"), 120);
    EXPECT_GE(h.countLog("Get Scale Height 1.000000"), 120);
    EXPECT_EQ(h.countLog("not zero call= 1.000000"), 0);
}

TEST_F(Scaffold, HostWithoutTheMethodKeepsTheChainAskingWithoutSqueezing) {
    ProbeScreen* screen = run();
    h.frame(30);
    // The registry is empty here, so the chain logs its waiting line but not the one that reports
    // a host answer, and scale_view stays at 1.
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(screen->getScaleY(), 1.0f);
    EXPECT_GE(h.countLog("continues call= 1.000000"), 29);
    EXPECT_EQ(h.countLog("Get Scale Height 1.000000"), 0);
}

TEST_F(Scaffold, NonsenseAnswersAreIgnoredAndTheChainKeepsAsking) {
    // Taken as a scale, 0 would squeeze the layer to nothing, so scale_view stays at 1 and the
    // chain goes on as if unanswered.
    answerScale(0.0f);
    ProbeScreen* screen = run();
    h.frame(10);
    const int asked = scaleAsks;
    h.frame(10);
    EXPECT_EQ(scaleAsks, asked + 10);
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_EQ(screen->getScaleY(), 1.0f);
    // A later sound answer still squeezes.
    scale = 0.9f;
    h.seconds(1.0);
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
}

TEST_F(Scaffold, SqueezeToNinetyPercentKeepsTheTopEdgeAndEmptiesTheBottomStrip) {
    answerScale(0.9f);
    ProbeScreen* screen = run();
    ASSERT_GE(framesUntilSqueezeStarts(10), 0);
    EXPECT_EQ(scaleAsks, 1);
    EXPECT_TRUE(h.hasLog("Get Scale Height 0.900000"));
    EXPECT_TRUE(h.hasLog("not zero call= 0.900000"));
    EXPECT_EQ(h.countLog("tovrin_VIEW_SCALE= 0.900000"), 1);

    h.seconds(0.15);  // half of 0.3 s
    EXPECT_LT(screen->getScaleY(), 1.0f);
    EXPECT_GT(screen->getScaleY(), 0.9f);
    h.seconds(0.2);
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
    EXPECT_EQ(screen->getScaleX(), 1.0f);
    // Only the height shrinks, about the anchor at the top: the bottom edge rises to 1024 - 1024 *
    // 0.9 = 102.4 while the top stays at 1024 and x at 384.
    const eng::Vec2 top = screen->convertToWorldSpace(eng::Vec2(384, 1024));
    const eng::Vec2 bottom = screen->convertToWorldSpace(eng::Vec2(384, 0));
    EXPECT_NEAR(top.y, 1024.0f, 1e-3);
    EXPECT_NEAR(bottom.y, 102.4f, 1e-3);
    EXPECT_NEAR(top.x, 384.0f, 1e-3);

    // The chain has ended: no more asking, no second squeeze.
    h.frame(60);
    EXPECT_EQ(scaleAsks, 1);
    EXPECT_EQ(h.countLog("tovrin_VIEW_SCALE= 0.900000"), 1);
    EXPECT_EQ(h.countLog("not zero call= 0.900000"), 1);
}

TEST_F(Scaffold, LaterScreensSqueezeWithoutAsking) {
    answerScale(0.9f);
    run();
    h.seconds(1.0);
    ASSERT_EQ(scale_view, 0.9f);
    EXPECT_EQ(scaleAsks, 1);

    h.clearRecords();
    eng::Director::get()->replaceScene(ProbeScreen::createScene());
    h.frame();
    auto* next = h.screen<ProbeScreen>();
    ASSERT_NE(next, nullptr);
    h.seconds(1.0);
    EXPECT_EQ(scaleAsks, 1);
    EXPECT_EQ(h.countLog("continues call= 1.000000"), 0);
    EXPECT_FLOAT_EQ(next->getScaleY(), 0.9f);
}

TEST_F(Scaffold, EachScreenSqueezesOverItsOwnDuration) {
    for (float duration : {1.0f, 0.5f, 0.3f, 0.2f, 0.0f}) {
        SCOPED_TRACE(duration);
        scale_view = 0.9f;  // as after the first screen's ask
        ProbeScreen::Options options;
        options.traits.squeezeDuration = duration;
        ProbeScreen* screen = run(options);
        // The previous pass logged the same squeeze line, so it has to go before the search. This
        // works because the squeeze does not start in the frames run() itself plays.
        h.clearRecords();
        ASSERT_GE(framesUntilSqueezeStarts(10), 0);
        // Frames the squeeze should last at 60 per second: 60, 30, 18, 12 and 0. Rounding keeps a
        // product just under a whole number from losing a frame.
        const int frames = static_cast<int>(std::lround(duration * 60));
        if (frames > 1) {
            h.frame(frames - 1);
            EXPECT_GT(screen->getScaleY(), 0.9f + 1e-6f);
        }
        h.frame(2);
        EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
    }
}

TEST_F(Scaffold, SqueezeWaitsForTheOpeningZoom) {
    answerScale(0.9f);
    ProbeScreen::Options options;
    options.openingZoom = true;
    options.traits.squeezeDuration = 0.5f;
    ProbeScreen* screen = run(options);
    // At 0.4 s the 0.5 s zoom is still above 1.0. A squeeze now would write the same scale as the
    // zoom, so it has to hold off.
    h.seconds(0.4);
    EXPECT_EQ(h.countLog("tovrin_VIEW_SCALE= 0.900000"), 0);
    EXPECT_GT(screen->getScaleY(), 1.0f);
    h.seconds(0.2);  // the zoom has landed on 1.0
    EXPECT_EQ(h.countLog("tovrin_VIEW_SCALE= 0.900000"), 1);
    h.seconds(0.6);
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(screen->getScaleX(), 1.0f);
}

TEST_F(Scaffold, DelayedChainStartsOnlyAfterItsDelay) {
    answerScale(0.9f);
    ProbeScreen::Options options;
    options.traits.delay5Seconds = 5.0f;
    run(options);
    h.seconds(4.9);
    EXPECT_EQ(scaleAsks, 0);
    h.seconds(0.2);
    EXPECT_EQ(scaleAsks, 1);
}

//------------------------------------------------------------------------------------------------
// Touches and keys
//------------------------------------------------------------------------------------------------
TEST_F(Scaffold, TouchYCorrectionAppliesToTheLowerHalfOfASqueezedScreen) {
    struct Case {
        float scale;
        bool correction;
        float y;
        float tested;
    };
    // On a squeezed screen a touch at y 512 or lower is moved down by 40: 512 becomes 472 and 100
    // becomes 60. At 513 it is left alone, as it is without a squeeze or with the correction off.
    const Case cases[] = {
        {0.9f, true, 512, 472}, {0.9f, true, 513, 513}, {0.9f, true, 100, 60},
        {1.0f, true, 512, 512}, {0.9f, false, 512, 512}, {0.9f, true, 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.correction << " " << c.y);
        // Set before the screen is built, so that it squeezes without asking the host. The tap
        // follows right after run(), without waiting for the squeeze to finish.
        scale_view = c.scale;
        ProbeScreen::Options options;
        options.traits.touchYCorrection = c.correction;
        ProbeScreen* screen = run(options);
        h.tap(eng::Vec2(200, c.y));
        ASSERT_EQ(screen->began.size(), 1u);
        EXPECT_NEAR(screen->began[0].y, c.tested, 1e-3);
        EXPECT_NEAR(screen->began[0].x, 200.0f, 1e-3);
    }
}

TEST_F(Scaffold, TouchEndedWritesTheLocation) {
    run();
    h.tap(eng::Vec2(150, 300));
    EXPECT_TRUE(h.hasLog("x= 150.000000  y = 300.000000"));
}

TEST_F(Scaffold, BackKeyLogsAndActsOtherKeysDoNothing) {
    ProbeScreen* screen = run();
    h.key(4);
    EXPECT_EQ(screen->backs, 0);
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    h.back();
    EXPECT_EQ(screen->backs, 1);
    EXPECT_EQ(h.countLog("You pressed back button"), 1);
}

TEST_F(Scaffold, KeypadCanBeTurnedOnLater) {
    ProbeScreen::Options options;
    options.keypadNow = false;
    ProbeScreen* screen = run(options);
    h.back();
    EXPECT_EQ(screen->backs, 0);
    screen->setKeyboardEnabled(true);
    h.back();
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(Scaffold, ClosedGateBlocksTouchesAndTheBackKeyUntilItOpens) {
    ProbeScreen* screen = run();
    // The gate is the director's event dispatcher, which carries touches and keys alike; that is
    // why closing it silences the back key too.
    screen->closeTouchGate(0.8f);
    EXPECT_FALSE(eng::Director::get()->getEventDispatcher()->isEnabled());
    h.tap(eng::Vec2(100, 100));
    h.back();
    EXPECT_TRUE(screen->began.empty());
    EXPECT_EQ(screen->backs, 0);
    EXPECT_FALSE(h.hasLog("You pressed back button"));

    h.seconds(0.8);
    EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
    h.tap(eng::Vec2(100, 100));
    h.back();
    // Exactly one of each: what was pressed while the gate was closed has been dropped, not kept
    // for later.
    EXPECT_EQ(screen->began.size(), 1u);
    EXPECT_EQ(screen->backs, 1);
}

TEST_F(Scaffold, BuildOpensTheGateOnlyWhenAsked) {
    // The dispatcher belongs to the director, not to a screen, so a closed gate stays closed for
    // the next screen unless its build asks to open it.
    Screen::setTouchDispatch(false);
    run();  // leaves the dispatcher as it finds it
    EXPECT_FALSE(eng::Director::get()->getEventDispatcher()->isEnabled());
    ProbeScreen::Options options;
    options.enableDispatch = true;
    run(options);
    EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
}

}  // namespace
