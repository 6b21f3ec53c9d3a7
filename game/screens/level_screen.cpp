// level_screen.cpp — the stage map: layout, the rate lock of the dress-up stage, stage taps.
//
// Everything is created once at build and only moved afterwards. Stage taps are tested in the
// space of a transparent sheet lying unscaled at the layer's origin, i.e. the layer's own space,
// so the host's squeeze does not shift the stage pictures' touch areas.

#include "level_screen.h"

#include "eng/action.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/settings.h"
#include "eng/sprite.h"

#include "AdmobHelper.h"
#include "Rate_Us_Popup_screen.h"
#include "globals.h"
#include "layout_rows.h"
#include "navigation.h"
#include "sound.h"

namespace level_map {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
constexpr const char* kBackground = "level_Background_lumorix.png";
constexpr const char* kHomeButton = "Home-Button_lumorix.png";
constexpr const char* kArrow = "Next_lumorix.png";
constexpr const char* kLockPicture = "Level_lock_linkgametwogirl.png";
constexpr const char* kTapSound = "level_viewtap.mp3";
constexpr const char* kClickSound = "click.mp3";

constexpr eng::Vec2 kTopCentre{0.5f, 1.0f};
constexpr uint8_t kLockedOpacity = 180;
constexpr uint8_t kOpenOpacity = 255;
constexpr int kSheetZ = 50;
constexpr int kHomeZ = 100;
constexpr int kPopupZ = 100;
constexpr int kParticleZ = 5000;
constexpr float kParticleDelay = 0.1f;
constexpr float kReplaceDelay = 1.0f;
// After the opening squeeze. Their first frames decoded them all: 17 to 23 ms on a desktop.
constexpr float kQuickScreensAheadDelay = 0.5f;

//------------------------------------------------------------------------------------------------
// Types
//------------------------------------------------------------------------------------------------
// One stage: its picture and label (both anchored at their top centres; the dress-up stage
// starts faded), its burst and its scene.
struct StageRow {
    SpriteRow picture;
    SpriteRow label;
    const char* particleFile;
    void (level_screen::*replace)(float);
    ScreenId screen;  // where `replace` goes; loaded ahead while the burst plays
};

constexpr SpriteRow topCentred(const char* file, double x, double y, uint8_t opacity = kOpenOpacity) {
    return SpriteRow::at(file, x, y).anchored(kTopCentre.x, kTopCentre.y).faded(opacity);
}

constexpr StageRow kStages[level_screen::kStageCount] = {
    {topCentred("Level 1-Spa.png", 185.326, 379.218), topCentred("Spa_btn.png", 167.355, 415.159),
     "ExplodingRing.plist", &level_screen::spa_replace, ScreenId::Spa},
    {topCentred("Level-2-Makeup.png", 519.777, 584.880), topCentred("Makeup_btn.png", 509.793, 632.802),
     "dress.plist", &level_screen::makeup_replace, ScreenId::Makeup},
    {topCentred("Level-3-Dressup.png", 188.321, 861.426, kLockedOpacity),
     topCentred("Dressup_btn.png", 180.334, 878.398, kLockedOpacity), "Complete_Star_Blue_Particle.plist",
     &level_screen::dress_replace, ScreenId::Dressup},
    {topCentred("Level-4-Camera.png", 539.744, 985.223), topCentred("Camera_btn.png", 554.719, 988.218),
     "Complete_Star_Blue_Particle.plist", &level_screen::photoview_replace, ScreenId::Photo},
};

constexpr SpriteRow kBackgroundRow = SpriteRow::at(kBackground, 384, 512);
constexpr SpriteRow kArrowRow = SpriteRow::at(kArrow, 700.431, 700);
// Over the dress-up stage's picture, centred on its top centre.
constexpr SpriteRow kLockRow = SpriteRow::at(kLockPicture, kStages[level_screen::kDressup].picture.position.x,
                                             kStages[level_screen::kDressup].picture.position.y);

constexpr double kHomeMenuX = 60, kHomeMenuY = 950;

// Opening the photo view keeps the carried outfit: the photo is of what the player made.

}  // namespace level_map

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------
bool level_screen::init() {
    if (!beginBuild(nullptr)) return false;
    setKeyboardEnabled(true);

    AdmobHelper::showAdFullScreen();

    background = addRow(*this, level_map::kBackgroundRow);

    touch_sheet = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 0}, 3072, 1024);
    touch_sheet->setPosition(pos(0, 0));
    addChild(touch_sheet, level_map::kSheetZ);

    for (int i = 0; i < kStageCount; ++i) stage_picture[i] = addRow(*this, level_map::kStages[i].picture);
    for (int i = 0; i < kStageCount; ++i) stage_label[i] = addRow(*this, level_map::kStages[i].label);

    home_item = eng::ImageMenuItem::create(level_map::kHomeButton, level_map::kHomeButton,
                                           [this](eng::Node* sender) { Home_clicked(sender); });
    meanFactorScale(home_item, 1.0f);
    home_item->setTag(1);
    home_item->runAction(eng::repeatForever(
        eng::sequence(eng::scaleTo(0.8f, 0.9f), eng::scaleTo(0.8f, 1.0f))));
    home_menu = eng::Menu::create({home_item});
    home_menu->setPosition(posD(level_map::kHomeMenuX, level_map::kHomeMenuY));
    addChild(home_menu, level_map::kHomeZ);

    games_link_arrow = addRow(*this, level_map::kArrowRow);

    scheduleOnce(&Screen::delay_5_second, traits().delay5Seconds);
    scheduleOnce(&level_screen::loadQuickScreensAhead, level_map::kQuickScreensAheadDelay);

    lock_picture = addRow(*this, level_map::kLockRow);

    schedule(&level_screen::lockopen);

    if (get_rateus_item == 2) {
        eng::log("if(get_rateus_item==2)");
        showDressupOpen();
        lock_picture->setVisible(false);
    }

    registerTouchListener();
    return true;
}

void level_screen::pictures(PictureList& list) {
    list.add(level_map::kBackgroundRow);
    for (const level_map::StageRow& row : level_map::kStages) list.add(row.picture);
    for (const level_map::StageRow& row : level_map::kStages) list.add(row.label);
    list.add(level_map::kHomeButton);
    list.add(level_map::kArrowRow);
    list.add(level_map::kLockRow);
}

const ScreenTraits& level_screen::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}

//------------------------------------------------------------------------------------------------
// Rate lock
//------------------------------------------------------------------------------------------------
void level_screen::lockopen(float) {
    eng::log("4.1");
    // The store is fetched at each use, so the read never goes through an unset handle.
    if (eng::Settings::get()->getInt(kRateLockKey) == kRateLockOpen) {
        eng::log("5");
        get_rateus_item = 2;
        showDressupOpen();
    }
}

void level_screen::showDressupOpen() {
    stage_picture[kDressup]->setOpacity(level_map::kOpenOpacity);
    stage_label[kDressup]->setOpacity(level_map::kOpenOpacity);
    park(lock_picture);
}

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------
std::optional<eng::Vec2> level_screen::toSheetSpace(eng::Vec2 point) const {
    return touch_sheet->convertToNodeSpace(point);
}

bool level_screen::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 point = touchPoint(touch);
    last_touch = point;

    // The arrow does not end the handler: the stage tests below still run for this touch.
    if (games_link_arrow->getBoundingBox().containsPoint(point)) {
        playEffect(level_map::kTapSound);
        goTo(ScreenId::GamesLink);
    }

    const std::optional<eng::Vec2> sheetPoint = toSheetSpace(point);
    if (!sheetPoint) return true;  // a degenerate transform hits nothing
    last_touch = *sheetPoint;

    for (int i = 0; i < kStageCount; ++i) {
        if (!stage_picture[i]->getBoundingBox().containsPoint(*sheetPoint)) continue;
        const Stage stage = static_cast<Stage>(i);
        if (stage == kDressup) {
            if (get_rateus_item == 1) {
                playEffect(level_map::kTapSound);
                selected_stage = stage + 1;
                // The locked stage asks for a rating instead, and nothing else reacts to this tap.
                addChild(Rate_Us_Popup_screen::create(), level_map::kPopupZ);
                return true;
            }
            if (get_rateus_item != 2) continue;
            showDressupOpen();
            lock_picture->setVisible(false);
        }
        startStage(stage);
    }
    return true;
}

void level_screen::startStage(Stage stage) {
    selected_stage = stage + 1;
    unschedule(&level_screen::loadQuickScreensAhead);
    playEffect(level_map::kTapSound);
    scheduleOnce(&level_screen::particle, level_map::kParticleDelay);
    scheduleOnce(level_map::kStages[stage].replace, level_map::kReplaceDelay);
    // The second before the switch decodes the stage's pictures a few a frame, so its first frame
    // does not decode them all (25 to 45 ms on a desktop).
    loadScreenAhead(level_map::kStages[stage].screen);
}

void level_screen::loadQuickScreensAhead(float) {
    loadScreenAhead(ScreenId::GamesLink, eng::WayBack::Keep);
    loadScreenAhead(ScreenId::Menu, eng::WayBack::Keep);
}

// The burst 0.1 s after a tap is placed at the last touch, so moves and ends keep it in the same
// space as the stage tests; a finger lifted after a tap then still has its burst under it.
void level_screen::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 location = touch->getLocation();
    if (const auto p = toSheetSpace(location)) last_touch = *p;
}

void level_screen::onTouchEnded(eng::Touch* touch) {
    const eng::Vec2 location = touch->getLocation();
    if (const auto p = toSheetSpace(location)) last_touch = *p;
    eng::log("x= %f  y = %f", location.x, location.y);
}

void level_screen::onBackKey() {
    goTo(ScreenId::Menu);
}

void level_screen::Home_clicked(eng::Node*) {
    playEffect(level_map::kClickSound);
    goTo(ScreenId::Menu);
}

//------------------------------------------------------------------------------------------------
// Delayed effects of a stage tap
//------------------------------------------------------------------------------------------------
void level_screen::particle(float) {
    if (selected_stage < 1 || selected_stage > kStageCount) return;
    const char* file = level_map::kStages[selected_stage - 1].particleFile;
    stage_particle = eng::ParticleSystem::create(file);
    if (!stage_particle) return;  // the engine has logged the unreadable file
    stage_particle->setPosition(x_factor * last_touch.x, y_factor * last_touch.y);
    factorScale(stage_particle);
    addChild(stage_particle, level_map::kParticleZ);
}

void level_screen::spa_replace(float) { goTo(level_map::kStages[kSpa].screen); }

void level_screen::makeup_replace(float) { goTo(level_map::kStages[kMakeup].screen); }

void level_screen::dress_replace(float) { goTo(level_map::kStages[kDressup].screen); }

void level_screen::photoview_replace(float) { goTo(level_map::kStages[kPhoto].screen); }
