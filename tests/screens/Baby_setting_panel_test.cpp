// Baby_setting_panel_test.cpp — the main menu's settings panel: its buttons, what each does, and
// the sound setting carried into a stage's panel.

#include "Baby_setting_panel.h"

#include "HelloWorld.h"
#include "Setting_Playarea.h"
#include "front_screens_support.h"

namespace front_test {
namespace {

class BabySettingPanelTest : public FrontTest {
protected:
    Baby_setting_panel* start() {
        h.run(Baby_setting_panel::createScene());
        return h.screen<Baby_setting_panel>();
    }
    // Opens the fan and waits until every button has arrived.
    void openFan(SettingsFan* panel) {
        tapNode(panel->settings_item);
        h.seconds(1.5);
    }
    // Presses the button with that tag; returns the game time of the press.
    double press(SettingsFan* panel, int tag) {
        tapNode(panel->button_item[tag]);
        return h.time() - eng::testing::Harness::kFrame;
    }
};

struct ButtonRow {
    int tag;
    const char* picture;
    float scale;
};

// In the order they are added: the settings button last, on top of the stack.
const ButtonRow kButtons[] = {
    {2, "Rate-Us_lumorix.png", 1.0f},
    {3, "Sound-On.png", 1.0f},
    {4, "main_Share-Button_lumorix.png", 1.0f},
    {5, "More_lumorix.png", 1.0f},
    {1, "Setting-Button_lumorix.png", 1.2f},
};

TEST_F(BabySettingPanelTest, StacksFiveButtonsOnTheFoldedPoint) {
    Baby_setting_panel* panel = start();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->button_count, 5);
    EXPECT_EQ(panel->fan_direction, 2);
    EXPECT_FALSE(panel->panel_open);
    const auto& kids = panel->getChildren();
    ASSERT_EQ(kids.size(), std::size(kButtons));
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonRow& row = kButtons[i];
        SCOPED_TRACE(row.picture);
        eng::Menu* menu = panel->button_menu[row.tag];
        eng::ImageMenuItem* item = panel->button_item[row.tag];
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(kids[i], menu);
        EXPECT_EQ(menu->getLocalZOrder(), 100);
        EXPECT_EQ(menu->getPosition(), eng::Vec2(700, 200));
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

TEST_F(BabySettingPanelTest, RateShareAndMoreGamesCallTheHost) {
    Baby_setting_panel* panel = start();
    openFan(panel);

    double t = press(panel, 2);
    EXPECT_TRUE(h.hasLog("RATE US"));
    EXPECT_EQ(countTrace("host rateUs ()V"), 1);
    // Press animation: to 0.5 in 0.3 s, 1.2 in 0.3 s, 1.0 in 0.2 s.
    runUntil(t + 0.3);
    EXPECT_NEAR(panel->button_item[2]->getScaleX(), 0.5f, 0.03f);
    runUntil(t + 0.6);
    EXPECT_NEAR(panel->button_item[2]->getScaleX(), 1.2f, 0.03f);
    runUntil(t + 1.05);
    EXPECT_FLOAT_EQ(panel->button_item[2]->getScaleX(), 1.0f);

    const int taps = countTrace("sound tap_sound.mp3");
    t = press(panel, 4);
    EXPECT_EQ(countTrace("sound tap_sound.mp3"), taps + 2) << "share plays the tap twice";
    EXPECT_EQ(countTrace("host shareApp ()V"), 1);
    runUntil(t + 0.2);
    EXPECT_NEAR(panel->button_item[4]->getScaleX(), 0.5f, 0.03f);
    runUntil(t + 1.05);
    EXPECT_FLOAT_EQ(panel->button_item[4]->getScaleX(), 1.0f);

    press(panel, 5);
    EXPECT_TRUE(h.hasLog("More_games"));
    EXPECT_EQ(countTrace("host moreGames ()V"), 1);
    EXPECT_TRUE(panel->panel_open) << "the four buttons leave the fan as it is";
}

TEST_F(BabySettingPanelTest, SoundOffCarriesIntoAStagePanelAndComesBackOnWithTheMusicRunning) {
    startMusic();
    h.run(HelloWorld::createScene());
    h.seconds(0.6);  // past the menu's zoom
    auto panels = childrenOfType<Baby_setting_panel>(h.screen<HelloWorld>());
    ASSERT_EQ(panels.size(), 1u);
    Baby_setting_panel* menuPanel = panels.front();
    openFan(menuPanel);

    press(menuPanel, 3);
    EXPECT_FALSE(is_music_on);
    EXPECT_EQ(menuPanel->button_item[3]->getNormalImage()->getFileName(), "Sound-Off_lumorix.png");
    EXPECT_EQ(menuPanel->button_item[3]->getSelectedImage()->getFileName(), "Sound-Off_lumorix.png");
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0.0f);

    // Into a stage: its panel is built muted and mutes again.
    h.seconds(1.1);
    size_t mark = h.traces().size();
    eng::Director::get()->replaceScene(Setting_Playarea::createScene());
    h.frame();
    auto* stagePanel = h.screen<class Setting_Playarea>();
    ASSERT_NE(stagePanel, nullptr);
    EXPECT_EQ(stagePanel->button_item[3]->getNormalImage()->getFileName(), "Sound-Off.png");
    auto events = tracesFrom(mark);
    EXPECT_NE(std::find(events.begin(), events.end(), "music-volume 0"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "effects-volume 0"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "music-resume"), events.end());

    // Back on: both volumes return, the tap sounds once more, the music is never restarted.
    openFan(stagePanel);
    mark = h.traces().size();
    press(stagePanel, 3);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(stagePanel->button_item[3]->getNormalImage()->getFileName(), "Sound-On_lumorix.png");
    EXPECT_FLOAT_EQ(h.audio().musicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);
    events = tracesFrom(mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound tap_sound.mp3"), 2);
    EXPECT_EQ(countTrace("music seaside_main_bg.mp3"), 1);
    EXPECT_FALSE(h.hasTrace("music-pause"));
    EXPECT_EQ(std::count(h.audio().events().begin(), h.audio().events().end(),
                         "music seaside_main_bg.mp3"),
              1);
}

}  // namespace
}  // namespace front_test
