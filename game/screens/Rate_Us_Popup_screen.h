// Rate_Us_Popup_screen.h — the popup that asks the player to rate the game.
//
// The level screen adds it as a child when the locked dress-up stage is tapped. Rating opens the
// dress-up stage for good (the store key "chack_lock_level" = 2); closing changes nothing. A
// full-screen menu item at the bottom swallows every other tap, so nothing beneath reacts.
#pragma once

#include "screen.h"

class Rate_Us_Popup_screen : public Screen {
public:
    // Item tags, as the popup's callbacks know them.
    static constexpr int kBackgroundTag = 1000;
    static constexpr int kRateTag = 2000;
    static constexpr int kCloseTag = 3000;

    // Static factory: a built popup, or null.
    static Rate_Us_Popup_screen* create() { return createScreen<Rate_Us_Popup_screen>(); }
    // Scene factory: a scene holding only the popup.
    static eng::Scene* createScene() { return createSceneWith<Rate_Us_Popup_screen>(); }

    // Switches input on, lays the popup out and starts the view-scale chain.
    bool init() override;
    // Squeezed at once, no touch y-correction.
    const ScreenTraits& traits() const override;
    // Back to the main menu.
    void onBackKey() override;

    // Rate button: the store page, the saved unlock, and the popup put away.
    void rate_TouchMethod(eng::Node* sender);
    // Close button: the popup put away, nothing stored.
    void cancel_TouchMethod(eng::Node* sender);
    // Full-screen background button: takes the tap and does nothing.
    void Button_TouchMethod(eng::Node* sender);

    eng::ImageMenuItem* background_item = nullptr;
    eng::Menu* background_menu = nullptr;
    eng::Sprite* popup_picture = nullptr;
    eng::Label* first_line = nullptr;
    eng::Label* second_line = nullptr;
    eng::ImageMenuItem* rate_item = nullptr;
    eng::Menu* rate_menu = nullptr;
    eng::ImageMenuItem* close_item = nullptr;
    eng::Menu* close_menu = nullptr;

private:
    // Moves every visible part of the popup off the screen; the layer itself stays.
    void putAway();
};
