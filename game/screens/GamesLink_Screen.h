// GamesLink_Screen.h — the cross-promotion screen reached from the level screen's arrow.
//
// Four swinging thumbnails of other games (a tap asks the host to open that game's page), a
// video button behind a short touch gate, and a pulsing back arrow to the level screen.
#pragma once

#include "screen.h"

class PictureList;

class GamesLink_Screen : public Screen {
public:
    static constexpr int kGameCount = 4;

    // Static factory: a built games link screen, or null.
    static GamesLink_Screen* create() { return createScreen<GamesLink_Screen>(); }
    // Scene factory: a new scene holding a new games link screen.
    static eng::Scene* createScene() { return createSceneWith<GamesLink_Screen>(); }

    // Lays the screen out and starts the swinging and pulsing.
    bool init() override;
    // The pictures the build puts up.
    static void pictures(PictureList& list);
    // Squeeze over 0.2 s, delay_5_second at once, touch y-correction on.
    const ScreenTraits& traits() const override;
    // Tests the video button, the four thumbnails and the back arrow, each in turn.
    bool onTouchBegan(eng::Touch* touch) override;
    // Back to the level screen.
    void onBackKey() override;

    // The last touch, y-corrected, as the touch-began handler tested it.
    eng::Vec2 lastTouch() const { return last_touch; }

    eng::Sprite* background = nullptr;
    eng::Sprite* game_thumbnail[kGameCount] = {};
    eng::Sprite* back_arrow = nullptr;
    eng::Sprite* video_button = nullptr;
};
