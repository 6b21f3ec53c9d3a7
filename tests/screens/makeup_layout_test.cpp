// The makeup stage as built: the girl's layers in order, the bar, everything of the panel parked,
// the settings panel on top, and the back key.
#include "eng/node.h"
#include "eng/sprite.h"
#include "level_screen.h"
#include "makeup_support.h"

namespace stage_test {
namespace {

using MakeupLayout = MakeupTest;

// Checks the makeup stage right after start(), reading the nodes through `m`: draw order, places,
// what is on screen and what is parked. The first three tests only look at the tree as built. The
// last two send keys and judge the result by the log line and by which screen the harness reports
// as running.
TEST_F(MakeupLayout, LensUnderTheCharacterOtherWornLayersOverItInOrder) {
    start();
    EXPECT_LT(drawIndex(m->eye_white), drawIndex(m->lens_layer));
    EXPECT_LT(drawIndex(m->lens_layer), drawIndex(m->character));
    const eng::Sprite* over[] = {m->character,   m->shadow_layer, m->lash_layer, m->neckless_layer,
                                 m->hair_layer,  m->earing_layer, m->lips_layer, m->blush_layer};
    // Neighbours are enough: if each of the seven pairs is in order, all eight layers are. The
    // loop starts at 1 because it looks back at over[i - 1].
    for (size_t i = 1; i < std::size(over); ++i) EXPECT_LT(drawIndex(over[i - 1]), drawIndex(over[i]));

    struct Worn {
        const eng::Sprite* layer;
        const char* picture;
        double x, y;
    };
    const Worn first[] = {
        {m->lens_layer, "Lence 1_Use_lumorix.png", 373.017639, 674.732727},
        {m->shadow_layer, "Eye Shadow 5_Use_lumorix.png", 375.014343, 688.709717},
        {m->lash_layer, "Eye Lash 1_Use_lumorix.png", 372.020905, 675.727844},
        {m->neckless_layer, "Neckless 1_Use_lumorix.png", 388.988098, 207.501801},
        {m->hair_layer, "makeupHair 1_Use_lumorix.png", 383.99469, 504.009827},
        {m->earing_layer, "Earing 1_Use_lumorix.png", 380.004486, 520.980286},
        {m->lips_layer, "Lips 1_Use_lumorix.png", 375.014343, 524.978699},
        {m->blush_layer, "Blusher 1_Use_lumorix.png", 377.006134, 553.931152},
    };
    for (const Worn& w : first) {
        EXPECT_EQ(w.layer->getFileName(), w.picture);
        expectAt(w.layer, w.x, w.y);
    }
}

TEST_F(MakeupLayout, NothingOfThePanelIsOnScreenAndTwoButtonsAre) {
    start();
    EXPECT_FALSE(onScreen(m->item_panel));
    EXPECT_FALSE(onScreen(m->next_arrow));
    EXPECT_FALSE(onScreen(m->back_arrow));
    int buttonsShown = 0;
    for (int row = 0; row < kMakeupRows; ++row) {
        for (int k = 1; k <= kCategoryItems; ++k) EXPECT_FALSE(onScreen(thumb(row, k))) << row << " " << k;
        for (int k = 1; k <= kPageItems; ++k) {
            EXPECT_FALSE(onScreen(mark(row, k))) << row << " " << k;
            // Above the thumbnails, the panel and the bar whatever the order they were made in.
            EXPECT_EQ(mark(row, k)->getLocalZOrder(), 1);
            EXPECT_EQ(mark(row, k)->getTag(), k);
        }
        // The bool adds 0 or 1, so the sum counts visible buttons. A total of 2, with the lens and
        // lash buttons named below, proves that the other six rows are off the screen.
        buttonsShown += onScreen(button(row));
    }
    EXPECT_EQ(buttonsShown, 2);
    EXPECT_TRUE(onScreen(button(kLens)));
    EXPECT_TRUE(onScreen(button(kLash)));
    EXPECT_EQ(m->bar_page, 1);
    EXPECT_EQ(m->panel_page, 0);
}

TEST_F(MakeupLayout, BarStripEndsBelowTheScreenAndTheSettingsPanelIsOnTop) {
    start();
    // The box is tested, not the position: the strip's lower edge lies 10 units under y = 0.
    EXPECT_FLOAT_EQ(m->bar_lower->getBoundingBox().minY(), -10.0f);
    int panels = 0;
    for (eng::Node* child : m->getChildren()) {
        if (child->dumpName() == "Setting_Playarea") {
            ++panels;
            EXPECT_EQ(child->getLocalZOrder(), 500);
        }
    }
    EXPECT_EQ(panels, 1);
    // The count rules out a second panel, and the last place in the child list goes with the z
    // order of 500 checked above.
    EXPECT_EQ(m->getChildren().back()->dumpName(), "Setting_Playarea");
    expectAt(m->video_button, 60.430603, 830.25061);
    EXPECT_FLOAT_EQ(m->video_button->getScaleX(), 0.9f);
}

TEST_F(MakeupLayout, BackKeyReturnsToTheLevelScreenAtOnceWhateverIsOpen) {
    start();
    // A category is open and turned to its second page, so the key is tried in the middle of the
    // stage's use, not only in its starting state.
    open(kLens);
    nextPage();
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

TEST_F(MakeupLayout, OtherKeysDoNothing) {
    start();
    h.key(7);
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    // Comparing with `m` shows that the very same screen object is still running, not a new one of
    // the same type.
    EXPECT_EQ(h.screen<Makeup_screen_playarea>(), m);
}

}  // namespace
}  // namespace stage_test
