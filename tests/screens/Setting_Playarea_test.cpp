// Setting_Playarea_test.cpp — the stages' settings panel: where it differs from the main menu's
// panel (menu button, sound without press animation, single tap on share, the turning button)
// and folding it from outside.

#include "Setting_Playarea.h"

#include "front_screens_support.h"
#include "level_screen.h"

namespace front_test {
namespace {

// Runs the stages' settings panel as a scene of its own and presses its buttons by tag: 1
// settings, 2 menu, 3 sound, 4 share, 5 more games. A test opens the fan first, then times its
// checks from the moment that press() returns. A press locks the panel for one second, so tests
// that press again wait 1.05 s unless they want the press ignored. Results are read from the
// panel's fields, the trace, the log and the audio volumes.
class SettingPlayareaTest : public FrontTest {
protected:
    // The class keyword makes the name mean the type even where a variable or function of the same
    // name is in scope.
    class Setting_Playarea* start() {
        h.run(Setting_Playarea::createScene());
        return h.screen<class Setting_Playarea>();
    }
    void openFan(SettingsFan* panel) {
        tapNode(panel->settings_item);
        // The wait covers both the last button's arrival at 1.3 s and the one-second lock, so the
        // next press is accepted and hits a button at rest.
        h.seconds(1.5);
    }
    double press(SettingsFan* panel, int tag) {
        tapNode(panel->button_item[tag]);
        // By the time tapNode returns, the clock is one frame past the frame that handled the
        // press, so that frame is taken off again.
        return h.time() - eng::testing::Harness::kFrame;
    }
};

struct ButtonRow {
    int tag;
    const char* picture;
    float scale;
};

// Rows stand in the order of the panel's children, not of their tags: the settings button is tag 1
// but the last child. Moving a row breaks the kids[i] comparison.
const ButtonRow kButtons[] = {
    {2, "Menu-Button_lumorix.png", 1.0f},
    {3, "Sound-On.png", 1.0f},
    {4, "main_Share-Button_lumorix.png", 1.0f},
    {5, "More_lumorix.png", 1.0f},
    {1, "Setting-Button_lumorix.png", 1.2f},
};

TEST_F(SettingPlayareaTest, StacksFiveButtonsInTheTopLeftCorner) {
    auto* panel = start();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->button_count, 5);
    EXPECT_EQ(panel->fan_direction, 3);
    EXPECT_FALSE(panel->panel_open);
    const auto& kids = panel->getChildren();
    // The loop reads the children by table index, so a different count has to stop the test here.
    ASSERT_EQ(kids.size(), std::size(kButtons));
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonRow& row = kButtons[i];
        SCOPED_TRACE(row.picture);
        EXPECT_EQ(kids[i], panel->button_menu[row.tag]);
        EXPECT_EQ(panel->button_menu[row.tag]->getPosition(), eng::Vec2(60, 960));
        EXPECT_EQ(panel->button_menu[row.tag]->getLocalZOrder(), 100);
        EXPECT_EQ(panel->button_item[row.tag]->getTag(), row.tag);
        EXPECT_EQ(panel->button_item[row.tag]->getNormalImage()->getFileName(), row.picture);
        EXPECT_FLOAT_EQ(panel->button_item[row.tag]->getScaleX(), row.scale);
    }
}

TEST_F(SettingPlayareaTest, MenuButtonLeavesForTheLevelScreenHalfASecondLater) {
    auto* panel = start();
    openFan(panel);
    const double t = press(panel, 2);
    // One sound comes from opening the fan and one from the menu button.
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 2);
    EXPECT_FALSE(h.hasTrace("host rateUs ()V"));
    // Short press to 0.9 and back, 0.2 s each.
    runUntil(t + 0.2);
    EXPECT_NEAR(panel->button_item[2]->getScaleX(), 0.9f, 0.01f);
    // A second press meanwhile is ignored.
    tapNode(panel->button_item[2]);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), 2);
    // The two checks at 0.45 s and 0.55 s bracket the half second: the panel is still the running
    // screen at the first, the level screen at the second.
    runUntil(t + 0.45);
    EXPECT_EQ(h.screen<class Setting_Playarea>(), panel);
    runUntil(t + 0.55);
    EXPECT_NE(h.screen<level_screen>(), nullptr);
    h.seconds(1.0);
    // After another second there is still a single switch, so the ignored press did not queue a
    // second one.
    EXPECT_EQ(countTrace("scene level_screen"), 1);
}

TEST_F(SettingPlayareaTest, SoundTogglesWithoutPressAnimation) {
    auto* panel = start();
    openFan(panel);
    const double t = press(panel, 3);
    EXPECT_FALSE(is_music_on);
    EXPECT_EQ(panel->button_item[3]->getNormalImage()->getFileName(), "Sound-Off_lumorix.png");
    // A short press like the menu button's would be on its way back from 0.9 at 0.3 s, so a scale
    // of exactly 1 here shows that no animation runs.
    runUntil(t + 0.3);
    EXPECT_FLOAT_EQ(panel->button_item[3]->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.0f);
    runUntil(t + 1.05);
    press(panel, 3);
    EXPECT_TRUE(is_music_on);
    // The picture for sound switched back on has another file name than the one the button is
    // built with in kButtons.
    EXPECT_EQ(panel->button_item[3]->getNormalImage()->getFileName(), "Sound-On_lumorix.png");
    // Switching on restores two different levels: music to 0.5, effects to 1.
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);
}

TEST_F(SettingPlayareaTest, ShareTapsOnceAndMoreGamesCallsTheHost) {
    auto* panel = start();
    openFan(panel);
    // Opening the fan has already made a sound, so the share press is measured as a difference
    // from this count.
    const int taps = countTrace("sound tap_sound.mp3");
    const double t = press(panel, 4);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), taps + 1);
    EXPECT_EQ(countTrace("host shareApp ()V"), 1);
    runUntil(t + 0.2);
    // Share shrinks to 0.5, much deeper than the 0.9 of the menu button in the same 0.2 s.
    EXPECT_NEAR(panel->button_item[4]->getScaleX(), 0.5f, 0.03f);
    runUntil(t + 1.05);
    press(panel, 5);
    EXPECT_TRUE(h.hasLog("More_games"));
    EXPECT_EQ(countTrace("host moreGames ()V"), 1);
}

TEST_F(SettingPlayareaTest, FoldsFromOutsideWithTheSettingsButtonAsSender) {
    auto* panel = start();
    openFan(panel);
    ASSERT_TRUE(panel->panel_open);
    const int taps = countTrace("sound tap_sound.mp3");
    // The handler is called directly, with no tap, and needs the settings item as its sender. It
    // must close the panel, play the sound and take the lock just as a real press does.
    panel->panel_clicked(panel->settings_item);
    EXPECT_FALSE(panel->panel_open);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), taps + 1);
    EXPECT_FALSE(panel->button_menu[1]->isEnabled()) << "locked for 1 s";
    h.seconds(1.5);
    // Comparing x is enough because this fan opens sideways from x = 60.
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(panel->button_menu[i]->getPosition().x, 60.0f, 0.05f) << i;
    EXPECT_NEAR(panel->settings_item->getRotation(), 0.0f, 1e-3f);
}

TEST_F(SettingPlayareaTest, SettingsButtonTurnsHalfATurnWithEachPress) {
    auto* panel = start();
    // The second turn ends at 0, not at 360, so the angle does not grow from press to press.
    const float expected[] = {180.0f, 0.0f, 180.0f, 0.0f};
    for (float angle : expected) {
        tapNode(panel->settings_item);
        runUntil(h.time() + 0.45);
        EXPECT_NE(panel->settings_item->getRotation(), angle) << "still turning";
        // 0.45 s and 0.6 s make 1.05 s, which gets past the lock; with a shorter wait the next
        // press of the loop would be ignored.
        h.seconds(0.6);
        EXPECT_NEAR(panel->settings_item->getRotation(), angle, 1e-3f);
    }
}

}  // namespace
}  // namespace front_test
