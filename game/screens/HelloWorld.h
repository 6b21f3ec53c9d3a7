// HelloWorld.h — the main menu.
//
// The game's title in the player's language, the character and three buttons: play (the level
// screen), a video advertisement and the language popup. The main-menu settings panel sits on
// top. Each build opens with a zoom from twice the size, asks the host for its more-games offer
// at 0.8 s and lets the back key work from 1 s on.
#pragma once

#include "screen.h"

class PictureList;

class HelloWorld : public Screen {
public:
    // Static factory: a built main menu, or null.
    static HelloWorld* create() { return createScreen<HelloWorld>(); }
    // Scene factory: a new scene holding a new main menu.
    static eng::Scene* createScene() { return createSceneWith<HelloWorld>(); }

    // Builds the menu in its own order (timers first, then the zoom, layout, panel, input).
    bool init() override;
    // The pictures the build puts up: the title of the saved or the device's language, the panel's.
    static void pictures(PictureList& list);
    // Squeeze over 0.5 s once the opening zoom is over, touch y-correction on.
    const ScreenTraits& traits() const override;
    // Language, play and video buttons, each tested on its own; always claims the touch.
    bool onTouchBegan(eng::Touch* touch) override;
    // Asks the host for its exit dialog.
    void onBackKey() override;

    // 0.8 s after the build: the host's more-games offer.
    void moreapp(float dt);
    // Creates the title from the saved language (called by the build when one was saved).
    void lockopen(float dt);
    // 1 s after the build: the back key starts to work.
    void set_keypad_enable(float dt);
    // Once the opening zoom is over: the level screen's pictures start loading, a few a frame,
    // so the play button's switch does not decode them.
    void loadLevelAhead(float dt);

    eng::Sprite* background = nullptr;
    eng::Sprite* title = nullptr;  // stays null when the title picture is missing
    eng::Sprite* character = nullptr;
    eng::Sprite* play_button = nullptr;
    eng::Sprite* video_button = nullptr;
    eng::Sprite* language_button = nullptr;

private:
    // The title picture from the saved language, or from the device language when none was saved.
    void chooseTitle();
};
