// HelloWorld.cpp — the main menu.
//
// The buttons are plain sprites hit-tested in the touch handler, not menu items. The play button
// starts at scale 0 and grows from 2 s to 3 s; an empty box is never hit, so it cannot be
// pressed before it appears.

#include "HelloWorld.h"

#include "eng/action.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"

#include <cstdio>
#include <string>

#include "AdmobHelper.h"
#include "Baby_setting_panel.h"
#include "LanguageSelection.h"
#include "globals.h"
#include "layout_rows.h"
#include "navigation.h"
#include "sound.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

constexpr float kMoreGamesAfter = 0.8f;
constexpr float kKeypadAfter = 1.0f;
constexpr float kOpeningZoom = 2.0f;
constexpr float kOpeningZoomSeconds = 0.5f;
constexpr float kVideoGateSeconds = 0.8f;
constexpr int kPanelZ = 5;
constexpr int kPopupZ = 5000;
constexpr const char* kTitlePattern = "Language_title_%d_lumorix.png";

using MenuRow = MemberRow<HelloWorld>;

// In drawing order; the title row takes the chosen picture.
const MenuRow kLayout[] = {
    {&HelloWorld::background, SpriteRow::at("main_IPadSize_lumorix.png", 384, 512)},
    {&HelloWorld::title, SpriteRow::at(nullptr, 375.810974, 912.319458).swaying(-3.0f, 3.0f, 0.5f)},
    {&HelloWorld::character, SpriteRow::at("Character-1_lumorix.png", 283.165192, 395.19516)},
    // Zero-sized for 2 s, full size at 3 s.
    {&HelloWorld::play_button, SpriteRow::at("Play-Button_lumorix.png", 150, 200)
                                   .scaled(0.0f)
                                   .growing(2.0f, 1.0f, 1.0f)
                                   .swaying(-90.0f, 90.0f, 0.5f)},
    {&HelloWorld::video_button,
     SpriteRow::at("video_ads_button_lumorix.png", 400, 200).scaled(0.9f).pulsing(0.9f, 1.0f, 0.7f)},
    {&HelloWorld::language_button,
     SpriteRow::at("Multi_Button_lumorix.png", 545, 200).pulsing(1.0f, 1.1f, 0.7f)},
};

// Title number by the device's language; any other language gets the English title.
struct DeviceTitle {
    const char* language;
    int title;
};
constexpr DeviceTitle kDeviceTitles[] = {
    {"ar", 1}, {"zh", 2}, {"en", 3}, {"fr", 4}, {"de", 5},
    {"ja", 8}, {"ko", 9}, {"ru", 10}, {"es", 11},
};
constexpr int kDefaultTitle = 3;

int deviceTitle() {
    const std::string& language = eng::deviceLanguage();
    for (const DeviceTitle& row : kDeviceTitles)
        if (language == row.language) return row.title;
    return kDefaultTitle;
}

std::string titlePicture(int number) {
    char name[64];
    std::snprintf(name, sizeof name, kTitlePattern, number);
    return name;
}

// The title shown: the saved language's, else the device's.
int shownTitle() {
    const int saved = eng::Settings::get()->getInt(kLanguageKey);
    return saved >= 1 && saved <= kLanguageCount ? saved : deviceTitle();
}

// A sprite whose picture could not be read draws nothing and is left out.
eng::Sprite* titleSprite(int number) {
    eng::Sprite* sprite = eng::Sprite::create(titlePicture(number));
    return sprite->getTexture() ? sprite : nullptr;
}

// Bounding-box hit; a box of zero area (a button still at scale 0) is never hit.
bool hits(const eng::Node* node, eng::Vec2 p) {
    const eng::Rect box = node->getBoundingBox();
    return box.size.width > 0.0f && box.size.height > 0.0f && box.containsPoint(p);
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------

bool HelloWorld::init() {
    if (!eng::Layer::init()) return false;
    scheduleOnce(&HelloWorld::moreapp, kMoreGamesAfter);

    win_size = eng::Director::get()->getWinSize();
    x_factor = win_size.width / kDesignWidth;
    y_factor = win_size.height / kDesignHeight;

    // The menu opens with a zoom from twice its size, pivoting on the top centre.
    setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    setScale(kOpeningZoom);
    runAction(eng::scaleTo(kOpeningZoomSeconds, 1.0f));

    for (const MenuRow& row : kLayout) {
        if (!row.sprite.picture) {
            chooseTitle();
            if (title) addRowSprite(*this, title, row.sprite);
            continue;
        }
        this->*row.member = addRow(*this, row.sprite);
    }

    // The squeeze waits in view_scale until the zoom is over.
    scheduleOnce(&Screen::delay_5_second, traits().delay5Seconds);
    addChild(Baby_setting_panel::create(), kPanelZ);
    registerTouchListener();
    scheduleOnce(&HelloWorld::set_keypad_enable, kKeypadAfter);
    scheduleOnce(&HelloWorld::loadLevelAhead, kOpeningZoomSeconds);
    return true;
}

void HelloWorld::pictures(PictureList& list) {
    for (const MenuRow& row : kLayout) {
        if (row.sprite.picture) list.add(row.sprite);
        else list.add(titlePicture(shownTitle()));
    }
    Baby_setting_panel::pictures(list);
}

const ScreenTraits& HelloWorld::traits() const {
    static const ScreenTraits t{0.5f, 0.0f, true};
    return t;
}

void HelloWorld::chooseTitle() {
    const int saved = eng::Settings::get()->getInt(kLanguageKey);
    if (saved >= 1 && saved <= kLanguageCount) {
        lockopen(0.0f);
        return;
    }
    title = titleSprite(deviceTitle());
}

void HelloWorld::lockopen(float) {
    eng::log("lockopen");
    eng::log("ID%d", LanguageID);
    title = titleSprite(eng::Settings::get()->getInt(kLanguageKey));
}

//------------------------------------------------------------------------------------------------
// Scheduled members
//------------------------------------------------------------------------------------------------

void HelloWorld::moreapp(float) { AdmobHelper::moreGames(); }

void HelloWorld::set_keypad_enable(float) { setKeyboardEnabled(true); }

void HelloWorld::loadLevelAhead(float) { loadScreenAhead(ScreenId::Level); }

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------

bool HelloWorld::onTouchBegan(eng::Touch* touch) {
    last_touch = touchPoint(touch);
    if (hits(language_button, last_touch)) {
        playEffect("click.mp3");
        addChild(LanguageSelection::create(), kPopupZ);
    }
    if (hits(play_button, last_touch)) {
        playEffect("play_btn.mp3");
        goTo(ScreenId::Level);
    }
    if (hits(video_button, last_touch)) {
        playEffect("click.mp3");
        AdmobHelper::showVideo();
        closeTouchGate(kVideoGateSeconds);
    }
    return true;
}

void HelloWorld::onBackKey() { AdmobHelper::exitDialog(); }
