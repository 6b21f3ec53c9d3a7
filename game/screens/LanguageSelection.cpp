// LanguageSelection.cpp — the language popup.
//
// The panel slides in from the left over 1 s; the language buttons show at 1 s and the close
// button at 2 s, so nothing can be pressed before the popup has arrived. The saved value is the
// button number (tag + 1), which is also the main menu's title number.

#include "LanguageSelection.h"

#include "eng/action.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"

#include <cstdio>

#include "globals.h"
#include "navigation.h"
#include "sound.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

constexpr int kTopZ = 100;
// Where a closed popup goes: far enough that nothing of it can be reached.
const eng::Vec2 kClosedPosition{564654592.0f, 56456456.0f};
constexpr float kPanelSlideFrom = 500.0f;
constexpr float kRevealSeconds = 1.0f;
constexpr float kPulseSeconds = 1.0f;
constexpr float kLanguageScale = 0.7f;
constexpr float kLanguagePulseLow = 0.6f;
constexpr float kCloseScaleHigh = 0.9f;
constexpr float kCloseScaleLow = 0.8f;
constexpr const char* kLanguagePattern = "Language_%d_lumorix.png";

// Button n at kGrid[n - 1], in design units.
constexpr eng::Vec2 kGrid[kLanguageCount] = {
    {180, 740}, {380, 740}, {580, 740},
    {180, 570}, {380, 570}, {580, 570},
    {180, 400}, {380, 400}, {580, 400},
    {180, 235}, {380, 235},
};
constexpr eng::Vec2 kCloseFrom{-670, 860};
constexpr eng::Vec2 kCloseTo{670, 860};

eng::Action* pulse(float high, float low) {
    return eng::repeatForever(
        eng::sequence(eng::scaleTo(kPulseSeconds, high), eng::scaleTo(kPulseSeconds, low)));
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------

eng::Vec2 LanguageSelection::pos(float x, float y) const {
    return eng::Vec2(x * win_size.width / kDesignWidth, y * win_size.height / kDesignHeight);
}

bool LanguageSelection::init() {
    if (!eng::Layer::init()) return false;
    // Whatever closed the gate before, the popup must take touches.
    Screen::setTouchDispatch(true);
    win_size = eng::Director::get()->getWinSize();
    x_factor = win_size.width / kDesignWidth;
    y_factor = win_size.height / kDesignHeight;
    auto callback = [this](eng::Node* sender) { Button_TouchMethod(sender); };

    // Full-screen item at the bottom: the menu swallows every touch that lands on it.
    blocker_item = eng::ImageMenuItem::create("black_bg_lumorix.png", "black_bg_lumorix.png", callback);
    blocker_item->setScale(x_factor, y_factor);
    blocker_item->setTag(kBlockerTag);
    blocker_menu = eng::Menu::create({blocker_item});
    blocker_menu->setPosition(pos(384, 512));
    addChild(blocker_menu, 0);

    eng::Sprite* panel = eng::Sprite::create("popup_lumorix.png");
    const eng::Size backdrop = blocker_item->getContentSize();
    const eng::Vec2 centre(backdrop.width / 2.0f, backdrop.height / 2.0f);
    panel->setPosition(centre - eng::Vec2(kPanelSlideFrom, 0.0f));
    blocker_item->addChild(panel);
    panel->runAction(eng::moveTo(kRevealSeconds, centre));

    close_item = eng::ImageMenuItem::create("PopUp_Close_lumorix.png", "PopUp_Close_lumorix.png", callback);
    close_item->setScale(meanFactor());
    close_item->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    close_item->runAction(pulse(kCloseScaleHigh, kCloseScaleLow));
    close_item->setTag(kCloseTag);
    close_menu = eng::Menu::create({close_item});
    close_menu->setVisible(false);
    close_menu->setPosition(pos(kCloseFrom.x, kCloseFrom.y));
    close_menu->runAction(eng::sequence(eng::moveTo(kRevealSeconds, pos(kCloseTo.x, kCloseTo.y)),
                                        eng::delay(kRevealSeconds), eng::show()));
    addChild(close_menu, kTopZ);

    char picture[64];
    for (int i = 0; i < kLanguageCount; ++i) {
        std::snprintf(picture, sizeof picture, kLanguagePattern, i + 1);
        eng::ImageMenuItem* item = eng::ImageMenuItem::create(picture, picture, callback);
        item->setScale(kLanguageScale * meanFactor());
        item->setVisible(false);
        item->runAction(eng::sequence(eng::delay(kRevealSeconds), eng::show()));
        item->runAction(pulse(kLanguageScale, kLanguagePulseLow));
        item->setTag(i);
        eng::Menu* menu = eng::Menu::create({item});
        menu->setPosition(pos(kGrid[i].x, kGrid[i].y));
        addChild(menu, 0);
        language_item[i] = item;
        language_menu[i] = menu;
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// Callback
//------------------------------------------------------------------------------------------------

void LanguageSelection::Button_TouchMethod(eng::Node* sender) {
    const int tag = sender->getTag();
    if (tag == kCloseTag) {
        playEffect("click.mp3");
        setPosition(kClosedPosition);
        return;
    }
    if (tag < 0 || tag >= kLanguageCount) return;  // the blocker
    LanguageID = tag;
    eng::log("lang_id%d", LanguageID);
    set_language = eng::Settings::get();
    set_language->setInt(kLanguageKey, tag + 1);
    set_language->flush();
    goTo(ScreenId::Menu);
}
