// GamesLink_Screen.cpp — layout, animations and taps of the games link screen.
//
// The thumbnails hang from their top centres and swing between 3 and -3 degrees; their touch
// areas are their bounding boxes, so they swing along. A point inside two boxes triggers both.

#include "GamesLink_Screen.h"

#include "eng/action.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/sprite.h"

#include "AdmobHelper.h"
#include "layout_rows.h"
#include "navigation.h"
#include "sound.h"

namespace games_link {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
constexpr const char* kBackground = "main_IPadSize_lumorix.png";
// Shared by the four thumbnails and the back arrow; the video button has its own sound.
constexpr const char* kTapSound = "level_viewtap.mp3";
constexpr const char* kClickSound = "click.mp3";
// Seconds for which event dispatch stays off after the video button. This holds for the whole app,
// back key included, until the timer ends or the screen is left.
constexpr float kVideoGate = 0.8f;
// Seconds for one swing from side to side, so a full cycle of two takes one second. The very first
// swing starts upright and covers 3 degrees instead of 6 in the same time, which makes it half as
// fast.
constexpr float kSwingStep = 0.5f;
constexpr float kSwingAngle = 3.0f;

//------------------------------------------------------------------------------------------------
// Tables
//------------------------------------------------------------------------------------------------
// The thumbnails hang from their top centres and swing, neighbours in opposite directions.
constexpr SpriteRow thumbnail(const char* file, double x, double y, float firstAngle) {
    return SpriteRow::at(file, x, y).anchored(0.5f, 1.0f).swaying(firstAngle, -firstAngle, kSwingStep);
}

constexpr SpriteRow kBackgroundRow = SpriteRow::at(kBackground, 384, 512);
constexpr SpriteRow kThumbnails[GamesLink_Screen::kGameCount] = {
    thumbnail("linkgameonenew.png", 170, 890, kSwingAngle),
    thumbnail("linkgametwonew.png", 600, 890, -kSwingAngle),
    thumbnail("linkgamethreenew.png", 170, 490, kSwingAngle),
    thumbnail("linkgamefournew.png", 600, 490, -kSwingAngle),
};
constexpr SpriteRow kBackArrow = SpriteRow::at("Previous_lumorix.png", 100, 958).pulsing(0.9f, 1.0f, 0.5f);
constexpr SpriteRow kVideoButton = SpriteRow::at("video_ads_button_lumorix.png", 700.431, 958.251).scaled(0.9f);

// The host link of each thumbnail, in thumbnail order.
void (*const kGameLinks[GamesLink_Screen::kGameCount])() = {
    &AdmobHelper::game1_link, &AdmobHelper::game2_link, &AdmobHelper::game3_link,
    &AdmobHelper::game4_link,
};

}  // namespace games_link

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------
bool GamesLink_Screen::init() {
    if (!beginBuild(nullptr)) return false;
    setKeyboardEnabled(true);
    eng::log("1_level");

    background = addRow(*this, games_link::kBackgroundRow);
    eng::log("2_level");
    eng::log("3_level");

    for (int i = 0; i < kGameCount; ++i) game_thumbnail[i] = addRow(*this, games_link::kThumbnails[i]);
    back_arrow = addRow(*this, games_link::kBackArrow);
    video_button = addRow(*this, games_link::kVideoButton);

    eng::log("6_level");
    endBuild();
    return true;
}

void GamesLink_Screen::pictures(PictureList& list) {
    list.add(games_link::kBackgroundRow);
    for (const SpriteRow& row : games_link::kThumbnails) list.add(row);
    list.add(games_link::kBackArrow);
    list.add(games_link::kVideoButton);
}

const ScreenTraits& GamesLink_Screen::traits() const {
    // Squeezes over 0.2 s, starts asking for the factor without delay and applies the y-correction
    // to touches.
    static const ScreenTraits t{0.2f, 0.0f, true};
    return t;
}

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------
bool GamesLink_Screen::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 point = touchPoint(touch);
    last_touch = point;

    if (video_button->getBoundingBox().containsPoint(point)) {
        playEffect(games_link::kClickSound);
        AdmobHelper::showVideo();
        // The host's video takes the screen; a second tap meanwhile would ask again.
        closeTouchGate(games_link::kVideoGate);
    }
    // The loop carries on after a hit, and the checks before and after it run regardless, so the
    // areas do not exclude one another.
    for (int i = 0; i < kGameCount; ++i) {
        if (!game_thumbnail[i]->getBoundingBox().containsPoint(point)) continue;
        playEffect(games_link::kTapSound);
        games_link::kGameLinks[i]();
    }
    if (back_arrow->getBoundingBox().containsPoint(point)) {
        playEffect(games_link::kTapSound);
        goTo(ScreenId::Level);
    }
    // Claims the touch even when it hit nothing.
    return true;
}

// Goes where the back arrow goes, but without the tap sound.
void GamesLink_Screen::onBackKey() {
    goTo(ScreenId::Level);
}
