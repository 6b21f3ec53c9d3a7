// photo_view_playarea.h — the photo stage: the dressed-up girl, her backgrounds and the camera.
//
// The girl stands in the makeup and outfit carried over from the earlier stages. The background
// button cycles five backdrops with a star burst; the camera button photographs the stage without
// its controls, saves the picture as kSavedPhotoFile in the writable folder and shows it
// in a phone frame in a popup over a dimmed screen, with Facebook, Twitter, video, level and close
// buttons. The back key and the popup's level button return to the level screen.
#pragma once

#include <memory>

#include "screen.h"

class PictureList;

class photo_view_playarea : public Screen {
public:
    // The character stack in creation order; the background is the scaffold's picture.
    enum StackLayer {
        kBackgroundLayer, kEyeWhite, kLens, kCharacter, kEyeShadow, kEyeLash, kBlusher, kLips,
        kShoes, kDress, kNecklace, kBracelet, kHair, kEarrings, kStackLayerCount
    };
    // The popup's image buttons, in creation order.
    enum PopupButton {
        kDimming, kLevelButton, kFacebookButton, kPopupVideoButton, kTwitterButton, kCloseButton,
        kPopupButtonCount
    };

    // Static factory: a built photo view, or null.
    static photo_view_playarea* create() { return createScreen<photo_view_playarea>(); }
    // Scene factory: a new scene holding a new photo view.
    static eng::Scene* createScene() { return createSceneWith<photo_view_playarea>(); }

    ~photo_view_playarea() override;
    // Builds the stack, the three controls, the settings panel and the empty popup layer.
    bool init() override;
    // The pictures the build puts up (the carried look as it stands now).
    static void pictures(PictureList& list);
    // Squeeze over 0.3 s, delay_5_second at once, touch y-correction on.
    const ScreenTraits& traits() const override;
    // Video button, background button, camera button, in that order; always claims the touch.
    bool onTouchBegan(eng::Touch* touch) override;
    // Back to the level screen (also while the popup is open).
    void onBackKey() override;
    // Leaving with the touch gate still closed would leave the next screen without input.
    void onExit() override;

    // --- the popup ----------------------------------------------------------------------------
    // The capture: picture saved, shown in the phone frame, popup grown after 0.5 s.
    void complete_popup(float dt);
    // Close button: shrinks the popup, drops the picture and the frame, clears the dimming.
    void Cancle_popup(eng::Node* sender);
    // Facebook button: click, share through the host.
    void facebook(eng::Node* sender);
    // Twitter button: click, share through the host.
    void Twitter(eng::Node* sender);
    // Popup video button: click, video through the host (the touch gate stays open).
    void VideoAd(eng::Node* sender);
    // Level button: click, back to the level screen.
    void level(eng::Node* sender);
    // Dimming background: does nothing; it only keeps touches away from the stage beneath.
    void complete_bg(eng::Node* sender);

    // --- state --------------------------------------------------------------------------------
    int background_number = 0;                // backdrop shown last (1..5), 0 before and after the fifth
    eng::Sprite* background = nullptr;        // the backdrop the background button changes
    eng::ParticleSystem* star_burst = nullptr;  // the last burst of the background button
    eng::Sprite* background_button = nullptr;
    eng::Sprite* video_button = nullptr;
    eng::Sprite* camera_button = nullptr;
    eng::Sprite* captured_picture = nullptr;  // null while no picture is shown
    eng::Sprite* phone_frame = nullptr;
    eng::Layer* popup_layer = nullptr;
    // The latest popup's buttons, each alone in its menu (earlier sets stay, hidden, under them).
    eng::ImageMenuItem* popup_item[kPopupButtonCount] = {};
    eng::Menu* popup_menu[kPopupButtonCount] = {};
    // The girl and her backdrop; stack[kBackgroundLayer] is `background`.
    eng::Sprite* stack[kStackLayerCount] = {};

private:
    // Adds the character stack over the scaffold's background.
    void addCharacterStack();
    // Shows or hides what the photo must not show: camera, background button, settings panel.
    void setControlsVisible(bool visible);
    // Drops the shown picture and frame and clears the dimming background.
    void clearPicture();
    // The popup's dimming background and its five buttons, each in its own menu.
    void addPopupButtons();

    // The off-screen picture; kept while its picture is shown, made anew by every capture.
    std::unique_ptr<eng::RenderTarget> capture_target;
};
