// Dressup_playarea.h — the dress-up stage: six categories of ten outfit items put on the girl.
//
// The girl wears the makeup carried over from the makeup stage, the hair, earrings and necklace
// last put on in either stage, and the dress, bracelet and shoes last put on here (item 1 before
// any choice). Six category buttons
// slide in down the left edge; a button brings in the item panel with the category's items 1..5,
// whose arrows turn to items 6..10 and back. A tapped thumbnail dresses the girl at once and is
// cheered where the worn layer sits; items 6..10 are locked until a rewarded video unlocks their
// category. The categories run on the shared item-stage machinery.
#pragma once

#include "item_stage.h"

class Dressup_playarea : public ItemStage {
public:
    // Static factory: a built stage, or null.
    static Dressup_playarea* create() { return createScreen<Dressup_playarea>(); }
    // Scene factory: a new scene holding a new stage.
    static eng::Scene* createScene() { return createSceneWith<Dressup_playarea>(); }

    Dressup_playarea();

    // Builds the girl with her carried-over makeup, the sliding buttons, the parked panel,
    // thumbnails and marks, the video button and the settings panel, and starts the unlock poll.
    bool init() override;
    // The pictures the build puts up (the carried look as it stands now).
    static void pictures(PictureList& list);
    // Squeeze over 0.3 s, delay_5_second at once, touch y-correction on.
    const ScreenTraits& traits() const override;
    // Back to the level screen.
    void onBackKey() override;

    // --- state --------------------------------------------------------------------------------
    int hair_open = 0, earing_open = 0, neckless_open = 0, dress_open = 0;
    int braclate_open = 0, shoes_open = 0;
    // Where the next celebration goes: the touched item's worn layer, in whole layer units.
    int celebration_x = 0;
    int celebration_y = 0;

    // --- nodes --------------------------------------------------------------------------------
    eng::Sprite* hair_button = nullptr;
    eng::Sprite* earing_button = nullptr;
    eng::Sprite* neckless_button = nullptr;
    eng::Sprite* dress_button = nullptr;
    eng::Sprite* braclate_button = nullptr;
    eng::Sprite* shoes_button = nullptr;
    // The makeup carried over from the makeup stage.
    eng::Sprite* lash_layer = nullptr;
    eng::Sprite* lips_layer = nullptr;
    eng::Sprite* lens_layer = nullptr;
    eng::Sprite* shadow_layer = nullptr;
    eng::Sprite* blush_layer = nullptr;
    eng::Sprite* eye_white = nullptr;
    eng::Sprite* character = nullptr;
    // Worn outfit layers.
    eng::Sprite* worn_hair = nullptr;
    eng::Sprite* worn_earing = nullptr;
    eng::Sprite* worn_neckless = nullptr;
    eng::Sprite* worn_dress = nullptr;
    eng::Sprite* worn_braclate = nullptr;
    eng::Sprite* worn_shoes = nullptr;
    // Thumbnails: entry k is item k (1..10).
    eng::Sprite* hair_items[kItemSlots] = {};
    eng::Sprite* earing_items[kItemSlots] = {};
    eng::Sprite* neckless_items[kItemSlots] = {};
    eng::Sprite* dress_items[kItemSlots] = {};
    eng::Sprite* braclate_items[kItemSlots] = {};
    eng::Sprite* shoes_items[kItemSlots] = {};
    // Video marks: entry k (1..5) covers item k + 5.
    static constexpr int kMarkSlots = 6;
    eng::Sprite* hair_marks[kMarkSlots] = {};
    eng::Sprite* earing_marks[kMarkSlots] = {};
    eng::Sprite* neckless_marks[kMarkSlots] = {};
    eng::Sprite* dress_marks[kMarkSlots] = {};
    eng::Sprite* braclate_marks[kMarkSlots] = {};
    eng::Sprite* shoes_marks[kMarkSlots] = {};

protected:
    // Keeps the worn layer's place for the celebration.
    void itemTouched(const Category& c) override;
    // (celebration_x, celebration_y), already in the layer's units.
    eng::Vec2 celebrationPoint() const override;
};
