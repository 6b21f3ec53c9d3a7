// Loading_Screen.h — the first scene: a ten-second animated title scene before the main menu.
//
// Sky with drifting clouds, swaying trees, flying birds, the title dropping in, a growing loading
// sign and a walking boy and girl. Nothing is loaded: after exactly 10 s the main menu replaces
// the screen whatever the player does. Touches do nothing; the back key asks the host for its
// exit dialog and leaves the timer running.
#pragma once

#include <string>
#include <vector>

#include "screen.h"

class PictureList;

class Loading_Screen : public Screen {
public:
    // Static factory: a built loading screen, or null.
    static Loading_Screen* create() { return createScreen<Loading_Screen>(); }
    // Scene factory: a new scene holding a new loading screen.
    static eng::Scene* createScene() { return createSceneWith<Loading_Screen>(); }

    // Lays the scene out, starts every animation and the 10 s timer.
    bool init() override;
    // The pictures the build puts on the screen, and those its frame animations show later.
    static void pictures(PictureList& list);
    // Squeeze over 1 s, first asked for 5 s after the build, no touch y-correction.
    const ScreenTraits& traits() const override;
    // Asks the host for its exit dialog.
    void onBackKey() override;

    // 10 s after the build: the main menu.
    void Replace_scene(float dt);
    // 9 s after the build: the main menu's pictures start loading, a few a frame.
    void loadMenuAhead(float dt);

    eng::Sprite* background = nullptr;
    eng::Sprite* cloud1 = nullptr;
    eng::Sprite* cloud2 = nullptr;
    eng::Sprite* cloud3 = nullptr;
    eng::Sprite* tree1 = nullptr;
    eng::Sprite* tree2 = nullptr;
    eng::Sprite* tree3 = nullptr;
    eng::Sprite* bird1 = nullptr;
    eng::Sprite* bird2 = nullptr;
    eng::Sprite* bird3 = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* loading_sign = nullptr;
    eng::Sprite* boy = nullptr;
    eng::Sprite* girl = nullptr;
};
