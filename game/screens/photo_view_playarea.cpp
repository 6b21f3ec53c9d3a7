// photo_view_playarea.cpp — the photo stage: layout, the three controls, the capture and its popup.
//
// Notes
//   The capture hides the camera button, the background button and the settings panel only
//   while the stage is drawn into the off-screen picture, so nothing flickers on screen. The
//   engine writes the file during the drawing pass of the same frame.
//   Every capture builds a new set of popup buttons over the earlier ones; closing only shrinks
//   the popup to scale 0, where nothing in it can be seen or touched.

#include "photo_view_playarea.h"

#include "eng/action.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/sprite.h"

#include <string>

#include "AdmobHelper.h"
#include "Setting_Playarea.h"
#include "globals.h"
#include "layout_rows.h"
#include "navigation.h"
#include "saved_photo.h"
#include "sound.h"

namespace photo_view {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
constexpr const char* kBackdrop = "Dress_I Pad Size_lumorix.png";
constexpr const char* kBackgroundPattern = "Main-BG-%d_lumorix.png";
constexpr const char* kStarBurst = "Complete_Star_Blue_Particle.plist";
constexpr const char* kPhoneFrame = "IPhone_6S_Rose_Gold_lumorix.png";
constexpr const char* kClickSound = "click.mp3";
constexpr const char* kBackgroundSound = "texture_change.mp3";
constexpr const char* kShutterSound = "camera_Click.wav";

constexpr int kBackgroundCount = 5;
constexpr float kBackgroundButtonPressed = 0.9f;
constexpr int kStarBurstZ = 5;
constexpr int kPanelZ = 10;
constexpr int kPopupZ = 10;
constexpr float kGateSeconds = 0.8f;

// The saved picture is the whole design space.
constexpr int kCaptureWidth = static_cast<int>(kDesignWidth);
constexpr int kCaptureHeight = static_cast<int>(kDesignHeight);
constexpr int kPictureZ = 500;
constexpr uint8_t kDimmingOpacity = 150;
constexpr float kPopupWait = 0.5f;
constexpr float kPopupStep = 0.2f;

//------------------------------------------------------------------------------------------------
// Types and tables
//------------------------------------------------------------------------------------------------
using Stage = photo_view_playarea;

// One layer of the girl, kept in the stack at `layer`.
struct StackRow {
    Stage::StackLayer layer;
    SpriteRow sprite;
};

// Rows 2..14 of the stack (row 1 is the scaffold's background). The eye lash and the dress stand
// a little apart from where the dress-up stage puts them.
const StackRow kStack[] = {
    {Stage::kEyeWhite, SpriteRow::at("dress_Eye-White-Part_lumorix.png", 395.98, 919.33)},
    {Stage::kLens, SpriteRow::carriedAt("Lence-%d_Use_lumorix.png", &pass_lence_count, 395.98, 917.33)},
    {Stage::kCharacter, SpriteRow::at("dress_Character_lumorix.png", 384, 520)},
    {Stage::kEyeShadow, SpriteRow::carriedAt("Eye-Shadow-%d_Use_lumorix.png", &pass_shadow_count, 395.98, 919.33)},
    {Stage::kEyeLash, SpriteRow::carriedAt("Eye Lash %d_Use_lumorix.png", &pass_lash_count, 397.98, 916.34).scaled(0.25f)},
    {Stage::kBlusher, SpriteRow::carriedAt("Blusher-%d_Use_lumorix.png", &pass_blush_count, 397.98, 889.38)},
    {Stage::kLips, SpriteRow::carriedAt("Lips %d_Use_lumorix.png", &pass_lips_count, 395.98, 878.40).scaled(0.25f)},
    {Stage::kShoes, SpriteRow::carriedAt("Shoe %d_use_lumorix.png", &pass_shoes_count, 462.87, 138.61)},
    {Stage::kDress, SpriteRow::carriedAt("Dress %d_Use_lumorix.png", &pass_dress_count, 397.98, 451.10).atZ(5)},
    {Stage::kNecklace, SpriteRow::carriedAt("Neckless-%d_Use_lumorix.png", &pass_neckles_count, 401.97, 790.54).atZ(5)},
    {Stage::kBracelet, SpriteRow::carriedAt("Braclate %d_Use_lumorix.png", &pass_braclate_count, 527.76, 742.62).atZ(7)},
    {Stage::kHair, SpriteRow::carriedAt("Hair-%d_Use_lumorix.png", &pass_hair_count, 399.97, 873.41).atZ(6)},
    {Stage::kEarrings, SpriteRow::carriedAt("Earing-%d_Use_lumorix.png", &pass_earing_count, 396.98, 875.40).atZ(10)},
};

// The stage's controls, added after the stack.
const MemberRow<Stage> kControls[] = {
    {&Stage::camera_button, SpriteRow::at("Camera-Button_lumorix.png", 85, 750)},
    {&Stage::background_button, SpriteRow::at("Bg-Change-Button_lumorix.png", 85, 550)},
    {&Stage::video_button, SpriteRow::at("video_ads_button_lumorix.png", 720.43, 968.25).scaled(0.8f)},
};

// One image button of the popup: the same picture normal and pressed, alone in its menu.
struct PopupButtonRow {
    Stage::PopupButton button;
    const char* picture;
    void (Stage::*tapped)(eng::Node*);
    double x, y;
    float scale;
    int z;
};

const PopupButtonRow kPopupButtons[] = {
    {Stage::kDimming, "black_bg_lumorix.png", &Stage::complete_bg, 384, 512, 10.0f, 0},
    {Stage::kLevelButton, "Menu-Button_lumorix.png", &Stage::level, 100, 900, 0.8f, 0},
    {Stage::kFacebookButton, "FaceBook_sharing_lumorix.png", &Stage::facebook, 260, 280, 0.8f, 500},
    {Stage::kPopupVideoButton, "video_ads_button_lumorix.png", &Stage::VideoAd, 390, 280, 0.8f, 500},
    {Stage::kTwitterButton, "Twitter_sharing_lumorix.png", &Stage::Twitter, 510, 280, 0.8f, 500},
    {Stage::kCloseButton, "Setting_close_lumorix.png", &Stage::Cancle_popup, 610, 950, 0.5f, 0},
};

// The captured picture and the phone frame stand at plain coordinates, not scaled by the factors.
constexpr eng::Vec2 kPictureAt{384, 540};
constexpr float kPictureScaleX = 0.5f, kPictureScaleY = 0.68f;
constexpr eng::Vec2 kFrameAt{384, 550};
constexpr float kFrameScale = 0.55f;

}  // namespace photo_view

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------
bool photo_view_playarea::init() {
    if (!beginBuild(photo_view::kBackdrop)) return false;
    setKeyboardEnabled(true);
    background = background_sprite;
    stack[kBackgroundLayer] = background;

    addCharacterStack();
    addRows(this, photo_view::kControls);

    ::Setting_Playarea1 = Setting_Playarea::create();
    addChild(::Setting_Playarea1, photo_view::kPanelZ);

    popup_layer = eng::Layer::create();
    popup_layer->setPosition(pos(0, 0));
    addChild(popup_layer, photo_view::kPopupZ);
    popup_layer->setScale(0.0f);

    endBuild();
    return true;
}

void photo_view_playarea::addCharacterStack() {
    // Carried numbers follow the one rule every stage shares.
    for (const photo_view::StackRow& row : photo_view::kStack) stack[row.layer] = addRow(*this, row.sprite);
}

void photo_view_playarea::pictures(PictureList& list) {
    list.add(photo_view::kBackdrop);
    for (const photo_view::StackRow& row : photo_view::kStack) list.add(row.sprite);
    list.add(photo_view::kControls);
    Setting_Playarea::pictures(list);
}

photo_view_playarea::~photo_view_playarea() {
    // The global must not outlive the panel it points at.
    if (::Setting_Playarea1 && ::Setting_Playarea1->getParent() == this) ::Setting_Playarea1 = nullptr;
}

const ScreenTraits& photo_view_playarea::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}

void photo_view_playarea::onExit() {
    // The panel's menu button can leave the stage while a control's gate is still closed; its
    // opening dies with this screen, so open it now.
    if (isScheduled(&Screen::set_touch_enable)) set_touch_enable(0.0f);
    Screen::onExit();
}

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------
bool photo_view_playarea::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 point = touchPoint(touch);
    last_touch = point;

    if (video_button->getBoundingBox().containsPoint(point)) {
        playEffect(photo_view::kClickSound);
        AdmobHelper::showVideo();
        closeTouchGate(photo_view::kGateSeconds);
    }

    if (background_button->getBoundingBox().containsPoint(point)) {
        closeTouchGate(photo_view::kGateSeconds);
        playEffect(photo_view::kBackgroundSound);
        factorScale(background_button, photo_view::kBackgroundButtonPressed);
        ++background_number;
        background->setTexture(numberedPicture(photo_view::kBackgroundPattern, background_number));
        // Bursts pile up: each plays out where it is, earlier ones are not removed.
        if (eng::ParticleSystem* burst = eng::ParticleSystem::create(photo_view::kStarBurst)) {
            burst->setPosition(pos(384, 512));
            factorScale(burst);
            addChild(burst, photo_view::kStarBurstZ);
            star_burst = burst;
        }
        if (background_number >= photo_view::kBackgroundCount) background_number = 0;
    }

    if (camera_button->getBoundingBox().containsPoint(point)) {
        AdmobHelper::AppLovin_FullAd();
        class Setting_Playarea* panel = ::Setting_Playarea1;
        if (panel && panel->panel_open) panel->panel_clicked(panel->settings_item);
        playEffect(photo_view::kShutterSound);
        // The shutter sounds now; the picture is taken once this frame's input is over.
        scheduleOnce(&photo_view_playarea::complete_popup, 0.0f);
    }
    return true;
}

void photo_view_playarea::onBackKey() {
    goTo(ScreenId::Level);
}

//------------------------------------------------------------------------------------------------
// Capture and popup
//------------------------------------------------------------------------------------------------
void photo_view_playarea::setControlsVisible(bool visible) {
    camera_button->setVisible(visible);
    background_button->setVisible(visible);
    if (::Setting_Playarea1) ::Setting_Playarea1->setVisible(visible);
}

void photo_view_playarea::complete_popup(float) {
    // A second shot before the popup was closed replaces the first one's picture and dimming
    // instead of leaving them, lost, under the new ones.
    clearPicture();

    capture_target = eng::RenderTarget::create(photo_view::kCaptureWidth, photo_view::kCaptureHeight);
    setControlsVisible(false);
    capture_target->render(this);
    setControlsVisible(true);
    capture_target->saveToFile(kSavedPhotoFile);

    // The target holds its rows bottom-up; flipped, the picture stands upright.
    captured_picture = eng::Sprite::createWithTexture(capture_target->getTexture());
    captured_picture->setPosition(photo_view::kPictureAt);
    captured_picture->setScale(photo_view::kPictureScaleX * x_factor, photo_view::kPictureScaleY * y_factor);
    popup_layer->addChild(captured_picture, photo_view::kPictureZ);
    captured_picture->setFlippedY(true);

    phone_frame = eng::Sprite::create(photo_view::kPhoneFrame);
    phone_frame->setPosition(photo_view::kFrameAt);
    factorScale(phone_frame, photo_view::kFrameScale);
    popup_layer->addChild(phone_frame, photo_view::kPictureZ);

    popup_layer->runAction(eng::sequence({eng::delay(photo_view::kPopupWait),
                                          eng::scaleTo(photo_view::kPopupStep, 1.1f),
                                          eng::scaleTo(photo_view::kPopupStep, 0.9f),
                                          eng::scaleTo(photo_view::kPopupStep, 1.0f)}));
    addPopupButtons();
}

void photo_view_playarea::addPopupButtons() {
    for (const photo_view::PopupButtonRow& row : photo_view::kPopupButtons) {
        const auto tapped = row.tapped;
        eng::ImageMenuItem* item = eng::ImageMenuItem::create(
            row.picture, row.picture, [this, tapped](eng::Node* sender) { (this->*tapped)(sender); });
        factorScale(item, row.scale);
        eng::Menu* menu = eng::Menu::create({item});
        menu->setPosition(posD(row.x, row.y));
        popup_layer->addChild(menu, row.z);
        popup_item[row.button] = item;
        popup_menu[row.button] = menu;
    }
    popup_item[kDimming]->setOpacity(photo_view::kDimmingOpacity);
}

void photo_view_playarea::clearPicture() {
    if (phone_frame) phone_frame->removeFromParent(true);
    if (captured_picture) captured_picture->removeFromParent(true);
    phone_frame = nullptr;
    captured_picture = nullptr;
    capture_target.reset();
    if (popup_item[kDimming]) popup_item[kDimming]->setOpacity(0);
}

void photo_view_playarea::Cancle_popup(eng::Node*) {
    popup_layer->runAction(eng::sequence({eng::delay(0.0f), eng::scaleTo(photo_view::kPopupStep, 1.1f),
                                          eng::scaleTo(photo_view::kPopupStep, 0.9f),
                                          eng::scaleTo(photo_view::kPopupStep, 0.0f)}));
    clearPicture();
}

void photo_view_playarea::facebook(eng::Node*) {
    playEffect(photo_view::kClickSound);
    AdmobHelper::ShareFb();
}

void photo_view_playarea::Twitter(eng::Node*) {
    playEffect(photo_view::kClickSound);
    AdmobHelper::shareTwitter();
}

void photo_view_playarea::VideoAd(eng::Node*) {
    playEffect(photo_view::kClickSound);
    AdmobHelper::showVideo();
}

void photo_view_playarea::level(eng::Node*) {
    playEffect(photo_view::kClickSound);
    goTo(ScreenId::Level);
}

void photo_view_playarea::complete_bg(eng::Node*) {}
