// Makeup_screen_playarea.h — the makeup stage: eight categories of ten items put on the girl.
//
// The girl opens with the look she was left in (the carried items). A button bar along the
// bottom shows two or three of the eight category buttons at a time, on
// three bar pages turned by the bar arrows. A category button brings in the item panel with the
// category's items 1..5; its arrows turn to items 6..10 and back. A tapped thumbnail puts its
// item on the girl's worn layer at once; items 6..10 are locked until a rewarded video unlocks
// their category. The categories run on the shared item-stage machinery.
#pragma once

#include "item_stage.h"

class Makeup_screen_playarea : public ItemStage {
public:
    // Static factory: a built stage, or null.
    static Makeup_screen_playarea* create() { return createScreen<Makeup_screen_playarea>(); }
    // Scene factory: a new scene holding a new stage.
    static eng::Scene* createScene() { return createSceneWith<Makeup_screen_playarea>(); }

    Makeup_screen_playarea();

    // Builds the girl, the bar, the parked panel, thumbnails and marks, the video button and the
    // settings panel, and starts the unlock poll.
    bool init() override;
    // The pictures the build puts up (the carried look as it stands now).
    static void pictures(PictureList& list);
    // Squeeze over 0.3 s, delay_5_second at once, touch y-correction on.
    const ScreenTraits& traits() const override;
    // Back to the level screen at once.
    void onBackKey() override;

    // --- state --------------------------------------------------------------------------------
    int lens_open = 0, lash_open = 0, shadow_open = 0, hair_open = 0;
    int lips_open = 0, blush_open = 0, earing_open = 0, neckless_open = 0;
    int bar_page = 0;  // 1..3 once built

    // --- nodes --------------------------------------------------------------------------------
    eng::Sprite* bar_upper = nullptr;
    eng::Sprite* bar_lower = nullptr;
    eng::Sprite* lens_button = nullptr;
    eng::Sprite* lash_button = nullptr;
    eng::Sprite* shadow_button = nullptr;
    eng::Sprite* hair_button = nullptr;
    eng::Sprite* neckless_button = nullptr;
    eng::Sprite* earing_button = nullptr;
    eng::Sprite* lips_button = nullptr;
    eng::Sprite* blush_button = nullptr;
    eng::Sprite* bar_next_arrow = nullptr;
    eng::Sprite* bar_back_arrow = nullptr;
    // Worn layers and the eye under them.
    eng::Sprite* lips_layer = nullptr;
    eng::Sprite* shadow_layer = nullptr;
    eng::Sprite* blush_layer = nullptr;
    eng::Sprite* eye_white = nullptr;
    eng::Sprite* character = nullptr;
    eng::Sprite* lens_layer = nullptr;
    eng::Sprite* lash_layer = nullptr;
    eng::Sprite* hair_layer = nullptr;
    eng::Sprite* earing_layer = nullptr;
    eng::Sprite* neckless_layer = nullptr;
    // Thumbnails: entry k is item k (1..10).
    eng::Sprite* lens_items[kItemSlots] = {};
    eng::Sprite* lash_items[kItemSlots] = {};
    eng::Sprite* shadow_items[kItemSlots] = {};
    eng::Sprite* hair_items[kItemSlots] = {};
    eng::Sprite* earing_items[kItemSlots] = {};
    eng::Sprite* neckless_items[kItemSlots] = {};
    eng::Sprite* lips_items[kItemSlots] = {};
    eng::Sprite* blush_items[kItemSlots] = {};
    // Video marks: entry k (1..5) covers item k + 5.
    static constexpr int kMarkSlots = 8;
    eng::Sprite* lens_marks[kMarkSlots] = {};
    eng::Sprite* lash_marks[kMarkSlots] = {};
    eng::Sprite* shadow_marks[kMarkSlots] = {};
    eng::Sprite* hair_marks[kMarkSlots] = {};
    eng::Sprite* earing_marks[kMarkSlots] = {};
    eng::Sprite* neckless_marks[kMarkSlots] = {};
    eng::Sprite* lips_marks[kMarkSlots] = {};
    eng::Sprite* blush_marks[kMarkSlots] = {};

protected:
    // The bar arrows, which place the buttons of the new bar page at once.
    void touchStageControls(eng::Vec2 point) override;
    // The middle of the face.
    eng::Vec2 celebrationPoint() const override;

private:
    // Places the sprites of a bar page turn at once.
    void turnBar(bool forward);
};
