// SettingsFan_test.cpp — the fan shared by both settings panels: arrival times, the 1 s lock and
// folding while the buttons are still moving, for the main menu's panel and the stages' panel.

#include "SettingsFan.h"

#include "Baby_setting_panel.h"
#include "Setting_Playarea.h"
#include "front_screens_support.h"

namespace front_test {
namespace {

// Runs the same timing tests on both settings panels, which share SettingsFan and differ here in
// scene, folded place, opening direction and whether the settings button turns. Each test presses
// the settings button, notes the time of that press and moves the clock to set moments after it.
// Expected places come from the panel's row: folded plus unit times 120 for each step away from
// menu 1. The key moments are the end of the lock at 1 s and the last arrival at 1.3 s.
struct PanelKind {
    const char* name;
    eng::Scene* (*scene)();
    eng::Vec2 folded;
    eng::Vec2 unit;  // direction the fan opens in
    bool turns;      // the settings button turns half a turn with each press
};

// GoogleTest finds this by the argument's namespace and prints the panel's name in failures in
// place of the raw bytes of the struct.
void PrintTo(const PanelKind& kind, std::ostream* os) { *os << kind.name; }

// With these values menu 5 opens at (700, 680) on the main menu, 480 units up, and at (540, 960)
// on the stage, 480 units to the right.
const PanelKind kPanels[] = {
    {"MainMenu", &Baby_setting_panel::createScene, {700, 200}, {0, 1}, false},
    {"Stage", &Setting_Playarea::createScene, {60, 960}, {1, 0}, true},
};

class SettingsFanTest : public FrontTest, public testing::WithParamInterface<PanelKind> {
protected:
    SettingsFan* start() {
        h.run(GetParam().scene());
        // Asking for the base class finds either panel, so the tests need not know which one is
        // running.
        return h.screen<SettingsFan>();
    }
    // Presses the settings button; returns the game time of the frame that ran the press.
    double pressSettings(SettingsFan* panel) {
        tapNode(panel->settings_item);
        return h.time() - eng::testing::Harness::kFrame;
    }
    eng::Vec2 openPoint(int i) const {
        // Menu 1 is the settings button; its factor is 0, so its open point is the folded point.
        // Menu 3 lies 240 units out.
        return GetParam().folded + GetParam().unit * (120.0f * static_cast<float>(i - 1));
    }
    static float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_P(SettingsFanTest, ButtonsArriveOneAfterAnotherWithTheSettingsButtonStill) {
    SettingsFan* panel = start();
    ASSERT_NE(panel, nullptr);
    const double pressed = pressSettings(panel);
    EXPECT_TRUE(panel->panel_open);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 1);
    // Menu i lands on 120 x (i - 1) units out at 0.5 + 0.2 x (i - 1) s: 0.7, 0.9, 1.1, 1.3 s.
    for (int i = 2; i <= 5; ++i) {
        SCOPED_TRACE(testing::Message() << "menu " << i);
        const double arrival = 0.5 + 0.2 * (i - 1);
        // The clock only moves forward, and the checks stay in order across the loop: 0.6 and 0.7
        // s for menu 2, 0.8 and 0.9 s for menu 3, up to 1.3 s for menu 5.
        runUntil(pressed + arrival - 0.1);
        EXPECT_GT(distance(panel->button_menu[i]->getPosition(), openPoint(i)), 1.0f) << "still moving";
        runUntil(pressed + arrival);
        EXPECT_LT(distance(panel->button_menu[i]->getPosition(), openPoint(i)), 0.5f);
        EXPECT_EQ(panel->button_menu[1]->getPosition(), GetParam().folded);
    }
    // Well after the last arrival the tolerance drops from 0.5 to 0.01 units: the buttons must
    // rest on their points, not merely pass near them.
    runUntil(pressed + 2.0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_LT(distance(panel->button_menu[i]->getPosition(), openPoint(i)), 0.01f) << i;
    EXPECT_NEAR(panel->settings_item->getRotation(), GetParam().turns ? 180.0f : 0.0f, 1e-3f);
}

TEST_P(SettingsFanTest, SecondPressWithinOneSecondIsIgnored) {
    SettingsFan* panel = start();
    const double pressed = pressSettings(panel);
    runUntil(pressed + 0.5);
    tapNode(panel->settings_item);
    runUntil(pressed + 0.95);
    // The second try comes just before the lock ends, and neither try may add a sound, close the
    // panel or disturb the buttons on their way out.
    tapNode(panel->settings_item);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 1);
    EXPECT_TRUE(panel->panel_open);
    runUntil(pressed + 2.0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_LT(distance(panel->button_menu[i]->getPosition(), openPoint(i)), 0.01f) << i;
}

TEST_P(SettingsFanTest, PressAtOnePointOneFoldsBackWhileTheLastAreStillRising) {
    SettingsFan* panel = start();
    const double pressed = pressSettings(panel);
    // Stopping one frame early lets the press land at about 1.1 s: after the lock has ended at 1
    // s, but before menu 5 arrives at 1.3 s.
    runUntil(pressed + 1.1 - eng::testing::Harness::kFrame);
    // The place is read before the press, since folding moves the button from then on. It proves
    // below that the fold really began in mid-flight.
    const eng::Vec2 lastBefore = panel->button_menu[5]->getPosition();
    const double folded = pressSettings(panel);
    EXPECT_FALSE(panel->panel_open);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 2);
    EXPECT_GT(distance(lastBefore, openPoint(5)), 1.0f) << "the last button was still rising";
    runUntil(folded + 1.4);
    for (int i = 1; i <= 5; ++i)
        EXPECT_LT(distance(panel->button_menu[i]->getPosition(), GetParam().folded), 0.05f) << i;
    // Two presses: the turning button is upright again.
    EXPECT_NEAR(panel->settings_item->getRotation(), 0.0f, 1e-3f);
}

TEST_P(SettingsFanTest, EveryButtonLocksThePanelForOneSecond) {
    SettingsFan* panel = start();
    const double pressed = pressSettings(panel);
    // By 1.5 s the lock from opening is over, so the lock seen next belongs to the share button.
    runUntil(pressed + 1.5);
    tapNode(panel->button_item[4]);  // share
    const double shared = h.time() - eng::testing::Harness::kFrame;
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(panel->button_menu[i]->isEnabled()) << i;
    // This tap falls within the share button's lock, so the panel must stay open. The same tap
    // after 1.05 s closes it.
    tapNode(panel->settings_item);
    EXPECT_TRUE(panel->panel_open) << "locked";
    runUntil(shared + 1.05);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(panel->button_menu[i]->isEnabled()) << i;
    tapNode(panel->settings_item);
    EXPECT_FALSE(panel->panel_open);
}

// The panel names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Panels, SettingsFanTest, testing::ValuesIn(kPanels),
                         [](const testing::TestParamInfo<PanelKind>& info) { return info.param.name; });

}  // namespace
}  // namespace front_test
