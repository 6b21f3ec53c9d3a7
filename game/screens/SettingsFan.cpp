// SettingsFan.cpp — the fanning settings panel of the main menu and of the stages.
//
// The fan moves are relative and add up: a fold started while the buttons are still rising
// cancels what is left of the rise, so the buttons end stacked again on the folded point.

#include "SettingsFan.h"

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"

#include <vector>

#include "AdmobHelper.h"
#include "globals.h"
#include "layout_rows.h"
#include "navigation.h"
#include "screen.h"
#include "sound.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// All five menus share this z, so only the order of the rows decides which one covers the others
// on the folded point.
constexpr int kMenuZ = 100;
// Shorter than the longest fan move: button 5 travels for 0.5 + 4 * 0.2 = 1.3 s. The panel takes
// taps again 0.3 s before that button has arrived, which is why the moves have to add up instead
// of heading for fixed points.
constexpr float kLockSeconds = 1.0f;
constexpr float kFanStep = 120.0f;
constexpr float kFanFirstSeconds = 0.5f;
constexpr float kFanSecondsPerStep = 0.2f;
constexpr float kTurnDegrees = 180.0f;
constexpr float kTurnSeconds = 0.5f;
constexpr float kMusicOn = 0.5f;
constexpr float kEffectsOn = 1.0f;
constexpr const char* kTapSound = "tap_sound.mp3";
// The panel is built with one pair of sound pictures and toggles with another.
constexpr const char* kBuildSoundOn = "Sound-On.png";
constexpr const char* kBuildSoundOff = "Sound-Off.png";
constexpr const char* kToggleSoundOn = "Sound-On_lumorix.png";
constexpr const char* kToggleSoundOff = "Sound-Off_lumorix.png";

// Unit step of each fan direction (index 1 down, 2 up, 3 right, 4 left).
constexpr eng::Vec2 kFanUnit[] = {{0, 0}, {0, -1}, {0, 1}, {1, 0}, {-1, 0}};

// A button's picture as a panel is built now: the sound button's follows the setting.
const char* builtPicture(const FanButton& button) {
    if (button.picture) return button.picture;
    return is_music_on ? kBuildSoundOn : kBuildSoundOff;
}

// Scales are multiples of the mean factor. The last step stays on the button, so it has to equal
// the scale of the row that uses it: the rows with a press all have scale 1.0, and the settings
// button at 1.2 has none.
constexpr PressSteps kPress{3, {0.5f, 1.2f, 1.0f}, {0.3f, 0.3f, 0.2f}};
constexpr PressSteps kSharePress{2, {0.5f, 1.0f}, {0.2f, 0.2f}};
constexpr PressSteps kMenuPress{2, {0.9f, 1.0f}, {0.2f, 0.2f}};

// A move and turn by a fixed amount that adds to whatever else moves the node, as relative
// moves should: two running at once end at the sum of both.
class AddingMove : public eng::IntervalAction {
public:
    AddingMove(float seconds, eng::Vec2 delta, float turn)
        : eng::IntervalAction(seconds), delta_(delta), turn_(turn) {}
    void start(eng::Node* target) override {
        eng::IntervalAction::start(target);
        // Progress is counted from zero on each start, so a repeated run applies the full delta
        // again.
        done_ = 0.0f;
    }
    // Applies only the progress made since the last call. Under the back-out easing t passes 1 and
    // returns, so a step can be negative: t = 0.4, 1.1, 1.0 gives steps 0.4, 0.7, -0.1, which sum
    // to 1, exactly one delta.
    void update(float t) override {
        if (!target_) return;
        const float step = t - done_;
        done_ = t;
        target_->setPosition(target_->getPosition() + delta_ * step);
        if (turn_ != 0.0f) target_->setRotation(target_->getRotation() + turn_ * step);
    }

private:
    eng::Vec2 delta_;
    float turn_;
    float done_ = 0.0f;
};

}  // namespace

//------------------------------------------------------------------------------------------------
// The two panels
//------------------------------------------------------------------------------------------------

const FanTraits kMainMenuFan{
    700, 200, 2, false,
    {
        {2, "Rate-Us_lumorix.png", 1.0f, &kPress, false, "RATE US", &AdmobHelper::rateUs, 0.0f},
        {3, nullptr, 1.0f, &kPress, false, nullptr, nullptr, 0.0f},
        {4, "main_Share-Button_lumorix.png", 1.0f, &kSharePress, true, nullptr, &AdmobHelper::shareApp, 0.0f},
        {5, "More_lumorix.png", 1.0f, &kPress, false, "More_games", &AdmobHelper::moreGames, 0.0f},
        {1, "Setting-Button_lumorix.png", 1.2f, nullptr, false, nullptr, nullptr, 0.0f},
    },
};

// The menu row leaves after 0.5 s: later than the end of its 0.4 s press animation, and earlier
// than the end of the 1 s lock, so no other button of the panel can be tapped in between.
const FanTraits kStageFan{
    60, 960, 3, true,
    {
        {2, "Menu-Button_lumorix.png", 1.0f, &kMenuPress, false, nullptr, nullptr, 0.5f},
        {3, nullptr, 1.0f, nullptr, false, nullptr, nullptr, 0.0f},
        {4, "main_Share-Button_lumorix.png", 1.0f, &kSharePress, false, nullptr, &AdmobHelper::shareApp, 0.0f},
        {5, "More_lumorix.png", 1.0f, &kPress, false, "More_games", &AdmobHelper::moreGames, 0.0f},
        {1, "Setting-Button_lumorix.png", 1.2f, nullptr, false, nullptr, nullptr, 0.0f},
    },
};

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------

bool SettingsFan::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::get()->getWinSize();
    // Both factors must be set before the loop below, because meanFactor() and the folded point
    // are computed from them.
    x_factor = win.width / kDesignWidth;
    y_factor = win.height / kDesignHeight;
    button_count = kFanButtons;
    fan_direction = traits_.fanDirection;
    panel_open = false;

    const eng::Vec2 folded(traits_.x * x_factor, traits_.y * y_factor);
    auto callback = [this](eng::Node* sender) { panel_clicked(sender); };
    eng::Audio* audio = eng::Audio::get();
    for (const FanButton& button : traits_.buttons) {
        const char* picture = builtPicture(button);
        if (!button.picture) {
            // The sound setting outlives the screen; a new panel applies it again.
            if (!is_music_on) {
                audio->setEffectsVolume(0.0f);
                audio->setMusicVolume(0.0f);
            } else {
                audio->setMusicVolume(kMusicOn);
                audio->setEffectsVolume(kEffectsOn);
                audio->resumeMusic();
            }
        }
        // The same picture serves as normal and selected image, so holding a button down does not
        // change its look; toggleSound() therefore has to replace both.
        eng::ImageMenuItem* item = eng::ImageMenuItem::create(picture, picture, callback);
        item->setScale(button.scale * meanFactor());
        item->setTag(button.tag);
        eng::Menu* menu = eng::Menu::create({item});
        menu->setPosition(folded);
        addChild(menu, kMenuZ);
        // Slots go by tag, not by row order: the settings row comes last but fills slot 1. The
        // tags of a row table must be exactly 1 to 5, each used once, since fan() uses every slot
        // without a null check.
        button_item[button.tag] = item;
        button_menu[button.tag] = menu;
    }
    settings_item = button_item[kSettingsTag];
    return true;
}

// The answer depends on is_music_on at the time of the call, through the same builtPicture() that
// init() uses.
void SettingsFan::pictures(const FanTraits& traits, PictureList& list) {
    for (const FanButton& button : traits.buttons) list.add(builtPicture(button));
}

//------------------------------------------------------------------------------------------------
// Presses
//------------------------------------------------------------------------------------------------

void SettingsFan::panel_clicked(eng::Node* sender) {
    const int tag = sender->getTag();
    // The lock disables the menus only. Code that calls panel_clicked() directly, as a screen
    // folding the panel does, gets through even while the panel is locked.
    panel_desable(0.0f);
    scheduleOnce(&SettingsFan::panel_enable, kLockSeconds);
    playEffect(kTapSound);

    if (tag == kSettingsTag) {
        fan();
        return;
    }
    // A tag without a row gets no further than the lock and the tap sound.
    for (const FanButton& button : traits_.buttons) {
        if (button.tag != tag) continue;
        if (button.secondTap) playEffect(kTapSound);
        if (button.press) press(sender, *button.press);
        if (tag == kSoundTag) toggleSound(button_item[kSoundTag]);
        if (button.logLine) eng::log("%s", button.logLine);
        if (button.hostCall) button.hostCall();
        if (button.levelScreenAfter > 0.0f)
            scheduleOnce(&SettingsFan::goto_levelScreen, button.levelScreenAfter);
    }
}

void SettingsFan::fan() {
    // The flag flips at the press, not when the motion ends, so a press during the rise already
    // counts as a fold.
    const bool opening = !panel_open;
    panel_open = opening;
    // A value outside 1..4 picks the zero unit, and the buttons stay where they are. The field is
    // read at each press, so changing it while the fan is open would fold the buttons along
    // another line than they came.
    const int direction = fan_direction >= 1 && fan_direction <= 4 ? fan_direction : 0;
    const float sign = opening ? 1.0f : -1.0f;
    const eng::Vec2 unit = kFanUnit[direction];
    for (int i = 1; i <= button_count && i <= kFanButtons; ++i) {
        // Button 1 moves 0, button 3 moves 240, button 5 moves 480 design units. On the stage
        // panel, folded at x = 60, button 3 thus ends at x = 300; folding applies the same
        // distances negated.
        const float distance = sign * kFanStep * static_cast<float>(i - 1);
        const eng::Vec2 delta(distance * unit.x * x_factor, distance * unit.y * y_factor);
        const float seconds = kFanFirstSeconds + kFanSecondsPerStep * static_cast<float>(i - 1);
        button_menu[i]->runAction(
            eng::sequence(eng::delay(0.0f), eng::easeBackOut(new AddingMove(seconds, delta, 0.0f))));
    }
    if (traits_.settingsTurns) {
        // The button itself turns, not its menu: +180 degrees on opening and -180 on folding,
        // which brings it back to its first angle.
        settings_item->runAction(eng::sequence(
            eng::delay(0.0f), new AddingMove(kTurnSeconds, eng::Vec2(), sign * kTurnDegrees)));
    }
}

void SettingsFan::toggleSound(eng::ImageMenuItem* item) {
    eng::Audio* audio = eng::Audio::get();
    is_music_on = !is_music_on;
    const char* picture = is_music_on ? kToggleSoundOn : kToggleSoundOff;
    item->getNormalImage()->setTexture(picture);
    if (item->getSelectedImage()) item->getSelectedImage()->setTexture(picture);
    // The music never stops: with sound off it runs on at volume 0.
    if (is_music_on) {
        // The effects volume has to be up before the tap sound below, or that one would be silent
        // too.
        audio->setEffectsVolume(kEffectsOn);
        audio->setMusicVolume(kMusicOn);
        // The first tap sound of this press was played while muted.
        playEffect(kTapSound);
    } else {
        audio->setEffectsVolume(0.0f);
        audio->setMusicVolume(0.0f);
    }
}

void SettingsFan::press(eng::Node* item, const PressSteps& steps) const {
    std::vector<eng::Action*> scales;
    // The targets are absolute sizes, so repeated presses do not drift. With factors 1.0 and 1.2
    // the mean is 1.1, and kPress runs through 0.55, 1.32 and 1.1.
    for (int i = 0; i < steps.count; ++i)
        scales.push_back(eng::scaleTo(steps.seconds[i], steps.scale[i] * meanFactor()));
    item->runAction(eng::sequence(std::move(scales)));
}

//------------------------------------------------------------------------------------------------
// Lock and leaving
//------------------------------------------------------------------------------------------------

void SettingsFan::panel_desable(float) {
    for (int i = 1; i <= kFanButtons; ++i)
        if (button_menu[i]) button_menu[i]->setEnabled(false);
}

// Runs 1 s after a press and enables every menu, whoever disabled it.
void SettingsFan::panel_enable(float) {
    for (int i = 1; i <= kFanButtons; ++i)
        if (button_menu[i]) button_menu[i]->setEnabled(true);
}

void SettingsFan::goto_levelScreen(float) {
    goTo(ScreenId::Level);
}
