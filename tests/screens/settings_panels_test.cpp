// settings_panels_test.cpp — the two settings panels, the main menu's and the stages', as one
// table: their buttons, the fan they open, the 1 s lock, folding while the buttons still move,
// share, more games and sound; then what only one of them does (the rate button, the menu
// button) and the sound setting carried from one into the other.

#include "SettingsFan.h"

#include <cmath>

#include "Baby_setting_panel.h"
#include "HelloWorld.h"
#include "Setting_Playarea.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "front_screens_support.h"
#include "level_screen.h"

namespace front_test {
namespace {

struct ButtonRow {
    int tag;
    const char* picture;
    float scale;
};

struct PanelKind {
    const char* name;
    eng::Scene* (*scene)();
    eng::Vec2 folded;
    int direction;   // fan_direction: 2 up, 3 right
    eng::Vec2 unit;  // that direction
    bool turns;      // the settings button turns half a turn with each press
    // In the order they are added: the settings button last, on top of the stack.
    ButtonRow buttons[5];
    int shareTaps;      // tap sounds a share press plays
    bool soundPresses;  // the sound button runs the press animation
};

void PrintTo(const PanelKind& kind, std::ostream* os) { *os << kind.name; }

const PanelKind kPanels[] = {
    {"MainMenu", &Baby_setting_panel::createScene, {700, 200}, 2, {0, 1}, false,
     {{2, "Rate-Us_lumorix.png", 1.0f},
      {3, "Sound-On.png", 1.0f},
      {4, "main_Share-Button_lumorix.png", 1.0f},
      {5, "More_lumorix.png", 1.0f},
      {1, "Setting-Button_lumorix.png", 1.2f}},
     2, true},
    {"Stage", &Setting_Playarea::createScene, {60, 960}, 3, {1, 0}, true,
     {{2, "Menu-Button_lumorix.png", 1.0f},
      {3, "Sound-On.png", 1.0f},
      {4, "main_Share-Button_lumorix.png", 1.0f},
      {5, "More_lumorix.png", 1.0f},
      {1, "Setting-Button_lumorix.png", 1.2f}},
     1, false},
};

// Pressing a panel's buttons the way a player does.
class PanelTest : public FrontTest {
protected:
    // Opens the fan and waits until every button has arrived.
    void openFan(SettingsFan* panel) {
        tapNode(panel->settings_item);
        h.seconds(1.5);
    }
    // Presses the button with that tag; returns the game time of the frame that ran the press.
    double press(SettingsFan* panel, int tag) {
        tapNode(panel->button_item[tag]);
        return h.time() - eng::testing::Harness::kFrame;
    }
};

class SettingsFanTest : public PanelTest, public testing::WithParamInterface<PanelKind> {
protected:
    SettingsFan* start() {
        h.run(GetParam().scene());
        return h.screen<SettingsFan>();
    }
    // Presses the settings button; returns the game time of the frame that ran the press.
    double pressSettings(SettingsFan* panel) { return press(panel, SettingsFan::kSettingsTag); }
    eng::Vec2 openPoint(int i) const {
        return GetParam().folded + GetParam().unit * (120.0f * static_cast<float>(i - 1));
    }
    static float distance(eng::Vec2 a, eng::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_P(SettingsFanTest, StacksFiveButtonsOnTheFoldedPointWithTheSoundOn) {
    SettingsFan* panel = start();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->button_count, 5);
    EXPECT_EQ(panel->fan_direction, GetParam().direction);
    EXPECT_FALSE(panel->panel_open);
    const auto& kids = panel->getChildren();
    ASSERT_EQ(kids.size(), std::size(GetParam().buttons));
    for (size_t i = 0; i < std::size(GetParam().buttons); ++i) {
        const ButtonRow& row = GetParam().buttons[i];
        SCOPED_TRACE(row.picture);
        eng::Menu* menu = panel->button_menu[row.tag];
        eng::ImageMenuItem* item = panel->button_item[row.tag];
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(kids[i], menu);
        EXPECT_EQ(menu->getLocalZOrder(), 100);
        EXPECT_EQ(menu->getPosition(), GetParam().folded);
        EXPECT_EQ(item->getTag(), row.tag);
        EXPECT_EQ(item->getNormalImage()->getFileName(), row.picture);
        EXPECT_EQ(item->getSelectedImage()->getFileName(), row.picture);
        EXPECT_FLOAT_EQ(item->getScaleX(), row.scale);
        EXPECT_FLOAT_EQ(item->getScaleY(), row.scale);
    }
    EXPECT_EQ(panel->settings_item, panel->button_item[1]);
    // Sound on: both volumes set and the music resumed.
    EXPECT_TRUE(h.hasTrace("music-volume 0.5"));
    EXPECT_TRUE(h.hasTrace("effects-volume 1"));
    EXPECT_TRUE(h.hasTrace("music-resume"));
}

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
        runUntil(pressed + arrival - 0.1);
        EXPECT_GT(distance(panel->button_menu[i]->getPosition(), openPoint(i)), 1.0f) << "still moving";
        runUntil(pressed + arrival);
        EXPECT_LT(distance(panel->button_menu[i]->getPosition(), openPoint(i)), 0.5f);
        EXPECT_EQ(panel->button_menu[1]->getPosition(), GetParam().folded);
    }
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
    runUntil(pressed + 1.1 - eng::testing::Harness::kFrame);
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
    runUntil(pressed + 1.5);
    tapNode(panel->button_item[4]);  // share
    const double shared = h.time() - eng::testing::Harness::kFrame;
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(panel->button_menu[i]->isEnabled()) << i;
    tapNode(panel->settings_item);
    EXPECT_TRUE(panel->panel_open) << "locked";
    runUntil(shared + 1.05);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(panel->button_menu[i]->isEnabled()) << i;
    tapNode(panel->settings_item);
    EXPECT_FALSE(panel->panel_open);
}

TEST_P(SettingsFanTest, ShareAndMoreGamesCallTheHost) {
    SettingsFan* panel = start();
    openFan(panel);
    const int taps = countTrace("sound tap_sound.mp3");
    const double t = press(panel, 4);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), taps + GetParam().shareTaps);
    EXPECT_EQ(countTrace("host shareApp ()V"), 1);
    // Press animation: to 0.5 in 0.2 s and back in 0.2 s.
    runUntil(t + 0.2);
    EXPECT_NEAR(panel->button_item[4]->getScaleX(), 0.5f, 0.03f);
    runUntil(t + 1.05);
    EXPECT_FLOAT_EQ(panel->button_item[4]->getScaleX(), 1.0f);

    press(panel, 5);
    EXPECT_TRUE(h.hasLog("More_games"));
    EXPECT_EQ(countTrace("host moreGames ()V"), 1);
    EXPECT_TRUE(panel->panel_open) << "the buttons leave the fan as it is";
}

TEST_P(SettingsFanTest, SoundSwitchesBothVolumesAndItsPicture) {
    SettingsFan* panel = start();
    openFan(panel);
    const double t = press(panel, 3);
    EXPECT_FALSE(is_music_on);
    EXPECT_EQ(panel->button_item[3]->getNormalImage()->getFileName(), "Sound-Off_lumorix.png");
    EXPECT_EQ(panel->button_item[3]->getSelectedImage()->getFileName(), "Sound-Off_lumorix.png");
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.0f);
    runUntil(t + 0.3);
    if (GetParam().soundPresses) {
        EXPECT_NEAR(panel->button_item[3]->getScaleX(), 0.5f, 0.03f);
    } else {
        EXPECT_FLOAT_EQ(panel->button_item[3]->getScaleX(), 1.0f) << "no press animation";
    }

    runUntil(t + 1.05);
    press(panel, 3);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(panel->button_item[3]->getNormalImage()->getFileName(), "Sound-On_lumorix.png");
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);
}

TEST_P(SettingsFanTest, FoldsFromOutsideWithTheSettingsButtonAsSender) {
    SettingsFan* panel = start();
    openFan(panel);
    ASSERT_TRUE(panel->panel_open);
    const int taps = countTrace("sound tap_sound.mp3");
    panel->panel_clicked(panel->settings_item);
    EXPECT_FALSE(panel->panel_open);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), taps + 1);
    EXPECT_FALSE(panel->button_menu[1]->isEnabled()) << "locked for 1 s";
    h.seconds(1.5);
    for (int i = 1; i <= 5; ++i) EXPECT_LT(distance(panel->button_menu[i]->getPosition(), GetParam().folded), 0.05f) << i;
    EXPECT_NEAR(panel->settings_item->getRotation(), 0.0f, 1e-3f);
}

TEST_P(SettingsFanTest, SettingsButtonTurnsHalfATurnWithEachPressWhereItTurns) {
    SettingsFan* panel = start();
    const float turned[] = {180.0f, 0.0f, 180.0f, 0.0f};
    for (float angle : turned) {
        const float expected = GetParam().turns ? angle : 0.0f;
        tapNode(panel->settings_item);
        runUntil(h.time() + 0.45);
        if (GetParam().turns) {
            EXPECT_NE(panel->settings_item->getRotation(), expected) << "still turning";
        }
        h.seconds(0.6);
        EXPECT_NEAR(panel->settings_item->getRotation(), expected, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, SettingsFanTest, testing::ValuesIn(kPanels),
                         [](const testing::TestParamInfo<PanelKind>& info) { return info.param.name; });

//------------------------------------------------------------------------------------------------
// What only one panel does
//------------------------------------------------------------------------------------------------

TEST_F(PanelTest, MainMenuRateButtonCallsTheHostWithItsPress) {
    h.run(Baby_setting_panel::createScene());
    auto* panel = h.screen<Baby_setting_panel>();
    openFan(panel);
    const double t = press(panel, 2);
    EXPECT_TRUE(h.hasLog("RATE US"));
    EXPECT_EQ(countTrace("host rateUs ()V"), 1);
    // Press animation: to 0.5 in 0.3 s, 1.2 in 0.3 s, 1.0 in 0.2 s.
    runUntil(t + 0.3);
    EXPECT_NEAR(panel->button_item[2]->getScaleX(), 0.5f, 0.03f);
    runUntil(t + 0.6);
    EXPECT_NEAR(panel->button_item[2]->getScaleX(), 1.2f, 0.03f);
    runUntil(t + 1.05);
    EXPECT_FLOAT_EQ(panel->button_item[2]->getScaleX(), 1.0f);
}

TEST_F(PanelTest, StageMenuButtonLeavesForTheLevelScreenHalfASecondLater) {
    h.run(Setting_Playarea::createScene());
    auto* panel = h.screen<class Setting_Playarea>();
    openFan(panel);
    const double t = press(panel, 2);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 2);
    EXPECT_FALSE(h.hasTrace("host rateUs ()V"));
    // Short press to 0.9 and back, 0.2 s each.
    runUntil(t + 0.2);
    EXPECT_NEAR(panel->button_item[2]->getScaleX(), 0.9f, 0.01f);
    // A second press meanwhile is ignored.
    tapNode(panel->button_item[2]);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 2);
    runUntil(t + 0.45);
    EXPECT_EQ(h.screen<class Setting_Playarea>(), panel);
    runUntil(t + 0.55);
    EXPECT_NE(h.screen<level_screen>(), nullptr);
    h.seconds(1.0);
    EXPECT_EQ(countTrace("scene level_screen"), 1);
}

TEST_F(PanelTest, SoundOffCarriesIntoAStagePanelAndComesBackOnWithTheMusicRunning) {
    startMusic();
    h.run(HelloWorld::createScene());
    h.seconds(0.6);  // past the menu's zoom
    auto panels = childrenOfType<Baby_setting_panel>(h.screen<HelloWorld>());
    ASSERT_EQ(panels.size(), 1u);
    Baby_setting_panel* menuPanel = panels.front();
    openFan(menuPanel);
    press(menuPanel, 3);
    EXPECT_FALSE(is_music_on);

    // Into a stage: its panel is built muted and mutes again.
    h.seconds(1.1);
    size_t mark = traceMark();
    eng::Director::get()->replaceScene(Setting_Playarea::createScene());
    h.frame();
    auto* stagePanel = h.screen<class Setting_Playarea>();
    ASSERT_NE(stagePanel, nullptr);
    EXPECT_EQ(stagePanel->button_item[3]->getNormalImage()->getFileName(), "Sound-Off.png");
    EXPECT_EQ(countTrace("music-volume 0", mark), 1);
    EXPECT_EQ(countTrace("effects-volume 0", mark), 1);
    EXPECT_EQ(countTrace("music-resume", mark), 0);

    // Back on: both volumes return, the tap sounds once more, the music is never restarted.
    openFan(stagePanel);
    mark = traceMark();
    press(stagePanel, 3);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(countTrace("sound tap_sound.mp3", mark), 2);
    EXPECT_EQ(countTrace("music seaside_main_bg.mp3"), 1);
    EXPECT_FALSE(h.hasTrace("music-pause"));
    EXPECT_EQ(std::count(h.audio().events().begin(), h.audio().events().end(), "music seaside_main_bg.mp3"), 1);
}

}  // namespace
}  // namespace front_test
