// level_screen.h — the stage map between the main menu and the four stage scenes.
//
// One picture per stage (spa, makeup, dress-up, photo), a pulsing home button and an arrow to the
// games link screen. A stage tap plays a burst at the finger and opens the stage a second later.
// The dress-up stage stays faded under a lock picture until the player has rated the game; a tap
// on it then opens the rate-us popup instead. The lock is re-read from the store every frame.
#pragma once

#include "screen.h"

class PictureList;

class level_screen : public Screen {
public:
    // The stages, in the order their pictures are added and hit-tested.
    enum Stage { kSpa = 0, kMakeup, kDressup, kPhoto, kStageCount };

    // Static factory: a built level screen, or null.
    static level_screen* create() { return createScreen<level_screen>(); }
    // Scene factory: a new scene holding a new level screen.
    static eng::Scene* createScene() { return createSceneWith<level_screen>(); }

    // Builds the map, asks for a full-screen advertisement and starts the lock poll.
    bool init() override;
    // The pictures the build puts up.
    static void pictures(PictureList& list);
    // Squeeze over 0.3 s, delay_5_second at once, touch y-correction on.
    const ScreenTraits& traits() const override;

    // Arrow, then the stage pictures in the touch sheet's space; always claims the touch.
    bool onTouchBegan(eng::Touch* touch) override;
    // Keeps the touch, in the touch sheet's space, as the last touch.
    void onTouchMoved(eng::Touch* touch) override;
    // Keeps the touch likewise and logs its location.
    void onTouchEnded(eng::Touch* touch) override;
    // Back to the main menu.
    void onBackKey() override;

    // Home item callback: click and back to the main menu.
    void Home_clicked(eng::Node* sender);
    // Every frame: opens the dress-up stage once "chack_lock_level" reads 2.
    void lockopen(float dt);
    // 0.1 s after a stage tap: the selected stage's burst at the last touch.
    void particle(float dt);
    // Half a second after the build, unless a stage was tapped: the pictures of the screens the
    // arrow and the home button open at once start loading, the way back kept.
    void loadQuickScreensAhead(float dt);
    // 1.0 s after a stage tap: the stage scenes.
    void spa_replace(float dt);
    void makeup_replace(float dt);
    void dress_replace(float dt);
    void photoview_replace(float dt);

    // The last touch, in the touch sheet's space after a touch began.
    eng::Vec2 lastTouch() const { return last_touch; }

    eng::Sprite* background = nullptr;
    eng::Sprite* stage_picture[kStageCount] = {};
    eng::Sprite* stage_label[kStageCount] = {};
    eng::Sprite* games_link_arrow = nullptr;
    int selected_stage = 0;  // 1 spa, 2 makeup, 3 dress-up, 4 photo
    eng::ColorLayer* touch_sheet = nullptr;
    eng::Sprite* lock_picture = nullptr;
    eng::ParticleSystem* stage_particle = nullptr;
    eng::ImageMenuItem* home_item = nullptr;
    eng::Menu* home_menu = nullptr;

private:
    // Shows the dress-up picture and its label at full opacity and parks the lock picture.
    void showDressupOpen();
    // Sound, burst and delayed replacement shared by every stage that opens.
    void startStage(Stage stage);
    // The touch in the touch sheet's space (empty for a degenerate transform).
    std::optional<eng::Vec2> toSheetSpace(eng::Vec2 point) const;
};
