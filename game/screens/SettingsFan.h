// SettingsFan.h — the settings button with four buttons folded behind it, shared by both panels.
//
// Pressing the settings button fans the other four out in one direction with a springy motion
// (120 units a step, the farther ones arriving later); pressing it again folds them back. Every
// press locks the panel for 1 s. One of the four is the sound toggle, which switches both
// volumes between on (music 0.5, effects 1.0) and off (0) and keeps the choice in is_music_on.
// The main-menu panel and the in-game panel differ only in the data of their FanTraits row.
#pragma once

#include "eng/fwd.h"
#include "eng/node.h"

class PictureList;

// A press animation: scale steps to multiples of the mean factor.
struct PressSteps {
    int count;
    float scale[3];
    float seconds[3];
};

// One button of a panel, with what pressing it does besides the lock and the tap sound.
struct FanButton {
    int tag;
    const char* picture;      // null: the sound button, pictured from is_music_on
    float scale;              // mean-factor scale
    const PressSteps* press;  // press animation run on the button, or null
    bool secondTap;           // plays the tap sound once more
    const char* logLine;      // debug line, or null
    void (*hostCall)();       // host operation, or null
    float levelScreenAfter;   // > 0: back to the level screen this many seconds later
};

inline constexpr int kFanButtons = 5;

// What tells the two panels apart.
struct FanTraits {
    float x, y;             // design point of every menu while folded
    int fanDirection;       // 1 down, 2 up, 3 right, 4 left
    bool settingsTurns;     // the settings button turns half a turn with each press
    FanButton buttons[kFanButtons];  // in the order they are added; the settings button last, on top
};

// The main menu's panel and the stages' panel.
extern const FanTraits kMainMenuFan;
extern const FanTraits kStageFan;

class SettingsFan : public eng::Layer {
public:
    static constexpr int kSettingsTag = 1;
    static constexpr int kSoundTag = 3;

    // Builds the five buttons, each in its own menu, all stacked on the folded point.
    bool init() override;
    // The pictures a panel of `traits` is built with now (the sound button's by the setting).
    static void pictures(const FanTraits& traits, PictureList& list);
    // Callback of all five buttons: locks the panel, plays the tap sound, then the button's job.
    void panel_clicked(eng::Node* sender);
    // The five menus ignore touches.
    void panel_desable(float dt);
    // The five menus take touches again.
    void panel_enable(float dt);
    // Replaces the running scene with a new level screen.
    void goto_levelScreen(float dt);

    int button_count = 0;
    bool panel_open = false;
    int fan_direction = 0;
    float x_factor = 0.0f;
    float y_factor = 0.0f;
    // Indexed by tag 1..5: settings, rate or menu, sound, share, more games.
    eng::ImageMenuItem* button_item[kFanButtons + 1] = {};
    eng::Menu* button_menu[kFanButtons + 1] = {};
    // The settings button (tag 1), for screens that fold the panel themselves.
    eng::MenuItem* settings_item = nullptr;

protected:
    explicit SettingsFan(const FanTraits& traits) : traits_(traits) {}

private:
    // Opens or folds the fan, and turns the settings button where the panel does that.
    void fan();
    // Switches sound on or off and shows the matching picture.
    void toggleSound(eng::ImageMenuItem* item);
    // Runs a press animation on a button.
    void press(eng::Node* item, const PressSteps& steps) const;
    float meanFactor() const { return (x_factor + y_factor) / 2.0f; }

    const FanTraits& traits_;
};
