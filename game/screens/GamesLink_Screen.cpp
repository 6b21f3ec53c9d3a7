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
#include "navigation.h"
#include "sound.h"

namespace games_link {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
constexpr const char* kBackground = "main_IPadSize_lumorix.png";
constexpr const char* kTapSound = "level_viewtap.mp3";
constexpr const char* kClickSound = "click.mp3";
constexpr float kVideoGate = 0.8f;
constexpr float kSwingStep = 0.5f;
constexpr float kSwingAngle = 3.0f;

constexpr eng::Vec2 kCentre{0.5f, 0.5f};
constexpr eng::Vec2 kTopCentre{0.5f, 1.0f};

//------------------------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------------------------
enum class Motion { None, SwingClockwiseFirst, SwingAnticlockwiseFirst, Pulse };

// One picture of the screen, in the order the pictures are added.
struct PictureRow {
    const char* file;
    double x, y;
    eng::Vec2 anchor;
    float scale;  // factor scale
    Motion motion;
};

constexpr PictureRow kBackgroundRow = {kBackground, 384, 512, kCentre, 1.0f, Motion::None};
constexpr PictureRow kThumbnails[GamesLink_Screen::kGameCount] = {
    {"linkgameonenew.png", 170, 890, kTopCentre, 1.0f, Motion::SwingClockwiseFirst},
    {"linkgametwonew.png", 600, 890, kTopCentre, 1.0f, Motion::SwingAnticlockwiseFirst},
    {"linkgamethreenew.png", 170, 490, kTopCentre, 1.0f, Motion::SwingClockwiseFirst},
    {"linkgamefournew.png", 600, 490, kTopCentre, 1.0f, Motion::SwingAnticlockwiseFirst},
};
constexpr PictureRow kBackArrow = {"Previous_lumorix.png", 100, 958, kCentre, 1.0f, Motion::Pulse};
constexpr PictureRow kVideoButton = {"video_ads_button_lumorix.png", 700.431, 958.251, kCentre,
                                     0.9f, Motion::None};

// The host link of each thumbnail, in thumbnail order.
void (*const kGameLinks[GamesLink_Screen::kGameCount])() = {
    &AdmobHelper::game1_link, &AdmobHelper::game2_link, &AdmobHelper::game3_link,
    &AdmobHelper::game4_link,
};

// The endless animation of a motion kind, or null.
eng::Action* motionAction(Motion motion) {
    switch (motion) {
        case Motion::None:
            return nullptr;
        case Motion::SwingClockwiseFirst:
            return eng::repeatForever(eng::sequence(eng::rotateTo(kSwingStep, kSwingAngle),
                                                    eng::rotateTo(kSwingStep, -kSwingAngle)));
        case Motion::SwingAnticlockwiseFirst:
            return eng::repeatForever(eng::sequence(eng::rotateTo(kSwingStep, -kSwingAngle),
                                                    eng::rotateTo(kSwingStep, kSwingAngle)));
        case Motion::Pulse:
            return eng::repeatForever(
                eng::sequence(eng::scaleTo(0.5f, 0.9f), eng::scaleTo(0.5f, 1.0f)));
    }
    return nullptr;
}

}  // namespace games_link

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------
bool GamesLink_Screen::init() {
    if (!beginBuild(nullptr)) return false;
    setKeyboardEnabled(true);
    eng::log("1_level");

    auto addRow = [this](const games_link::PictureRow& row) {
        eng::Sprite* sprite = addPicture(row.file, posD(row.x, row.y), 0, row.scale, row.anchor);
        if (eng::Action* action = games_link::motionAction(row.motion)) sprite->runAction(action);
        return sprite;
    };

    background = addRow(games_link::kBackgroundRow);
    eng::log("2_level");
    eng::log("3_level");

    for (int i = 0; i < kGameCount; ++i) game_thumbnail[i] = addRow(games_link::kThumbnails[i]);
    back_arrow = addRow(games_link::kBackArrow);
    video_button = addRow(games_link::kVideoButton);

    eng::log("6_level");
    endBuild();
    return true;
}

const ScreenTraits& GamesLink_Screen::traits() const {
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
    for (int i = 0; i < kGameCount; ++i) {
        if (!game_thumbnail[i]->getBoundingBox().containsPoint(point)) continue;
        playEffect(games_link::kTapSound);
        games_link::kGameLinks[i]();
    }
    if (back_arrow->getBoundingBox().containsPoint(point)) {
        playEffect(games_link::kTapSound);
        goTo(ScreenId::Level);
    }
    return true;
}

void GamesLink_Screen::onBackKey() {
    goTo(ScreenId::Level);
}
