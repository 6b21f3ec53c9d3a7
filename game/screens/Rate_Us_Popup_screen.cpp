// Rate_Us_Popup_screen.cpp — layout and buttons of the rate-us popup.
//
// After either button the layer stays a child of the level screen with only its parts moved
// away; its own touch listener claims touches without swallowing them, so the screen beneath
// works again.

#include "Rate_Us_Popup_screen.h"

#include "eng/action.h"
#include "eng/label.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"

#include "AdmobHelper.h"
#include "globals.h"
#include "navigation.h"
#include "sound.h"

namespace rate_popup {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
constexpr const char* kBackgroundButton = "black_bg_pebbletoys.png";
constexpr const char* kPopupPicture = "rate_popup_pebbletoys.png";
constexpr const char* kRateButton = "Rate-Us_lumorix.png";
constexpr const char* kCloseButton = "Setting_close_lumorix.png";
constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr float kFontSize = 40;
constexpr const char* kClickSound = "click.mp3";

//------------------------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------------------------
// One line of the popup's text, white, centred on its point.
struct TextRow {
    const char* text;
    double x, y;
};

const TextRow kTexts[] = {
    {"To Unlock This View", 384.998, 605.857},
    {"Rate This Game", 384.998, 550},
};

// One button: an item of one picture (normal and selected) in a menu of its own.
struct ButtonRow {
    const char* file;
    double x, y;     // the menu's design point
    float scale;     // the item's factor scale
    int tag;
    void (Rate_Us_Popup_screen::*callback)(eng::Node*);
};

const ButtonRow kBackground = {kBackgroundButton, 384, 512, 1.0f,
                               Rate_Us_Popup_screen::kBackgroundTag,
                               &Rate_Us_Popup_screen::Button_TouchMethod};
const ButtonRow kRate = {kRateButton, 293.144, 391.198, 0.9f, Rate_Us_Popup_screen::kRateTag,
                         &Rate_Us_Popup_screen::rate_TouchMethod};
const ButtonRow kClose = {kCloseButton, 481.836, 391.198, 0.8f, Rate_Us_Popup_screen::kCloseTag,
                          &Rate_Us_Popup_screen::cancel_TouchMethod};

}  // namespace rate_popup

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------
bool Rate_Us_Popup_screen::init() {
    // Input may have been shut by a touch gate; the popup must be usable at once.
    setTouchDispatch(true);
    if (!beginBuild(nullptr)) return false;

    auto addButton = [this](const rate_popup::ButtonRow& row, eng::Menu** menuOut) {
        const auto callback = row.callback;
        eng::ImageMenuItem* item = eng::ImageMenuItem::create(
            row.file, row.file, [this, callback](eng::Node* sender) { (this->*callback)(sender); });
        factorScale(item, row.scale);
        item->setTag(row.tag);
        eng::Menu* menu = eng::Menu::create({item});
        menu->setPosition(posD(row.x, row.y));
        addChild(menu, 0);
        *menuOut = menu;
        return item;
    };

    background_item = addButton(rate_popup::kBackground, &background_menu);

    popup_picture = addPicture(rate_popup::kPopupPicture, pos(384, 512));

    eng::Label* lines[2] = {};
    for (int i = 0; i < 2; ++i) {
        lines[i] = eng::Label::create(rate_popup::kTexts[i].text, rate_popup::kFont,
                                      rate_popup::kFontSize);
        lines[i]->setColor(eng::Color3B{255, 255, 255});
        lines[i]->setPosition(posD(rate_popup::kTexts[i].x, rate_popup::kTexts[i].y));
        addChild(lines[i], 0);
    }
    first_line = lines[0];
    second_line = lines[1];

    rate_item = addButton(rate_popup::kRate, &rate_menu);
    rate_item->runAction(eng::repeatForever(
        eng::sequence(eng::scaleTo(0.8f, 0.85f), eng::scaleTo(0.8f, 0.9f))));

    close_item = addButton(rate_popup::kClose, &close_menu);
    factorScale(close_menu);

    endBuild();
    return true;
}

const ScreenTraits& Rate_Us_Popup_screen::traits() const {
    static const ScreenTraits t{0.0f, 0.0f, false};
    return t;
}

void Rate_Us_Popup_screen::onBackKey() {
    goTo(ScreenId::Menu);
}

//------------------------------------------------------------------------------------------------
// Buttons
//------------------------------------------------------------------------------------------------
void Rate_Us_Popup_screen::rate_TouchMethod(eng::Node*) {
    playEffect(rate_popup::kClickSound);
    AdmobHelper::rateUs();
    // The stage opens on the press itself, whatever the player does on the store page.
    chack_lock = eng::Settings::get();
    chack_lock->setInt(kRateLockKey, kRateLockOpen);
    chack_lock->flush();
    get_rateus_item = kRateLockOpen;
    putAway();
}

void Rate_Us_Popup_screen::cancel_TouchMethod(eng::Node*) {
    playEffect(rate_popup::kClickSound);
    putAway();
}

void Rate_Us_Popup_screen::Button_TouchMethod(eng::Node*) {}

void Rate_Us_Popup_screen::putAway() {
    for (eng::Node* node : std::initializer_list<eng::Node*>{
             background_menu, popup_picture, first_line, second_line, rate_item, close_item}) {
        park(node);
    }
}
