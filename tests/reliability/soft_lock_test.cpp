// The game never goes deaf: a screen that leaves while its touch gate is still shut (its timer
// stops with it) hands the next screen an open gate, so touches and the back key work there.
// A gate the next screen closes in its own build stays shut for that screen's time.
#include <gtest/gtest.h>

#include "GameApp.h"
#include "Makeup_screen_playarea.h"
#include "eng/director.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "level_screen.h"
#include "monkey.h"
#include "screen.h"
#include "test_reset.h"

namespace {

// A bare screen; with `gateAtBuild` it closes the gate for that long in its build.
class PlainScreen : public Screen {
public:
    float gateAtBuild = 0;
    bool init() override {
        if (!beginBuild(nullptr)) return false;
        if (gateAtBuild > 0) closeTouchGate(gateAtBuild);
        endBuild();
        return true;
    }
    const ScreenTraits& traits() const override {
        static const ScreenTraits t{0.0f, 100.0f, false};
        return t;
    }
    void onBackKey() override { ++backKeys; }
    int backKeys = 0;
};

eng::Scene* sceneWith(PlainScreen* screen) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(screen);
    return scene;
}

PlainScreen* makeScreen(float gateAtBuild = 0) {
    auto* s = new PlainScreen();
    s->gateAtBuild = gateAtBuild;
    s->init();
    s->autorelease();
    return s;
}

class SoftLock : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTest();
        setMainThreadHere();
        setHostLookup(std::make_shared<monkey::AnyHost>());
    }
    void TearDown() override { setHostLookup(nullptr); }
    static bool gateOpen() { return eng::Director::get()->getEventDispatcher()->isEnabled(); }
    eng::testing::Harness h;
};

TEST_F(SoftLock, LeavingWithTheGateShutOpensItForTheNextScreen) {
    PlainScreen* first = makeScreen();
    h.run(sceneWith(first));
    first->closeTouchGate(5.0f);
    PlainScreen* next = makeScreen();
    eng::Director::get()->replaceScene(sceneWith(next));
    h.frame();
    ASSERT_EQ(h.screen<PlainScreen>(), next);
    EXPECT_TRUE(gateOpen());
    h.back();
    EXPECT_EQ(next->backKeys, 1);
}

TEST_F(SoftLock, AGateTheNextScreenClosesInItsBuildStaysShutForItsTime) {
    PlainScreen* first = makeScreen();
    h.run(sceneWith(first));
    first->closeTouchGate(5.0f);
    PlainScreen* next = makeScreen(1.0f);
    eng::Director::get()->replaceScene(sceneWith(next));
    h.frame();
    EXPECT_FALSE(gateOpen());
    h.seconds(1.1);
    EXPECT_TRUE(gateOpen());
}

// The way the random player found it: a category opened on the makeup stage closes the gate,
// and the settings panel's home button, pressed just before, leaves for the stage map while it
// is shut.
TEST_F(SoftLock, StageMapAfterMakeupLeftMidGateHearsTouchesAndTheBackKey) {
    GameApp app;
    app.didFinishLaunching();
    eng::Director::get()->replaceScene(Makeup_screen_playarea::createScene());
    h.seconds(2);
    auto* makeup = h.screen<Makeup_screen_playarea>();
    ASSERT_NE(makeup, nullptr);
    makeup->closeTouchGate(5.0f);
    eng::Director::get()->replaceScene(level_screen::createScene());
    h.seconds(1);
    ASSERT_NE(h.screen<level_screen>(), nullptr);
    EXPECT_TRUE(gateOpen());
    h.back();
    h.frame();
    EXPECT_EQ(h.screen<level_screen>(), nullptr);  // the back key led on to the main menu
}

}  // namespace
