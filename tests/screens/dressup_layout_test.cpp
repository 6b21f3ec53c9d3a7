// The dress-up stage as built: the carried-over makeup, the outfit's drawing order, the buttons
// sliding in, everything of the panel parked, and the back key.
#include "dressup_support.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "level_screen.h"

namespace stage_test {
namespace {

using DressupLayout = DressupTest;

// The five pass_*_count globals are read while the stage is being built, so each round writes them
// first, builds a new stage and then compares the picture names. With 3 the lens layer must show
// "Lence-3_Use_lumorix.png"; 0, -1 and 11 lie outside 1..10 and must all give item 1.
TEST_F(DressupLayout, CarriedNumbersChooseTheCarriedOverPictures) {
    struct Carried {
        int* number;
        // A pointer to member lets the table exist before any stage does: d is null until start(),
        // and each round applies the member to the stage just built.
        eng::Sprite* Dressup_playarea::*layer;
        const char* pattern;
    };
    const Carried carried[] = {
        {&pass_lence_count, &Dressup_playarea::lens_layer, "Lence-%d_Use_lumorix.png"},
        {&pass_shadow_count, &Dressup_playarea::shadow_layer, "Eye-Shadow-%d_Use_lumorix.png"},
        {&pass_lash_count, &Dressup_playarea::lash_layer, "Eye Lash %d_Use_lumorix.png"},
        {&pass_blush_count, &Dressup_playarea::blush_layer, "Blusher-%d_Use_lumorix.png"},
        {&pass_lips_count, &Dressup_playarea::lips_layer, "Lips %d_Use_lumorix.png"},
    };
    // 0 is what a stage finds when nothing was chosen: item 1; every item 1..10 shows as chosen.
    const std::pair<int, int> shows[] = {{0, 1}, {10, 10}, {3, 3}, {1, 1}, {9, 9}, {11, 1}, {-1, 1}};
    for (const auto& [number, item] : shows) {
        SCOPED_TRACE(number);
        for (const Carried& c : carried) *c.number = number;
        start();
        for (const Carried& c : carried) EXPECT_EQ((d->*c.layer)->getFileName(), numberedPicture(c.pattern, item));
    }
}

TEST_F(DressupLayout, TheOutfitIsDrawnShoesDressNecklaceHairBraceletEarrings) {
    start();
    // Listed from back to front, with the character behind everything worn.
    const eng::Sprite* order[] = {d->character, d->worn_shoes, d->worn_dress, d->worn_neckless,
                                  d->worn_hair, d->worn_braclate, d->worn_earing};
    // Checking each neighbouring pair proves the whole order. drawIndex counts within a node's own
    // parent, so the comparison means something only while these sprites are siblings.
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(drawIndex(order[i - 1]), drawIndex(order[i])) << i;
    EXPECT_EQ(d->worn_dress->getLocalZOrder(), 5);
    // Dress and necklace share z-order 5, so this number alone does not put the necklace on top;
    // the index comparison above does.
    EXPECT_EQ(d->worn_neckless->getLocalZOrder(), 5);
    EXPECT_EQ(d->worn_hair->getLocalZOrder(), 6);
    EXPECT_EQ(d->worn_braclate->getLocalZOrder(), 7);
    EXPECT_EQ(d->worn_earing->getLocalZOrder(), 10);
    // The makeup lies on the face: the lens under the character, the rest over it.
    EXPECT_LT(drawIndex(d->eye_white), drawIndex(d->lens_layer));
    EXPECT_LT(drawIndex(d->lens_layer), drawIndex(d->character));
    EXPECT_FLOAT_EQ(d->lash_layer->getScaleX(), 0.25f);
    EXPECT_FLOAT_EQ(d->lips_layer->getScaleX(), 0.25f);
    const std::pair<const eng::Sprite*, const char*> first[] = {
        {d->worn_shoes, "Shoe 1_use_lumorix.png"},      {d->worn_dress, "Dress 1_Use_lumorix.png"},
        {d->worn_neckless, "Neckless-1_Use_lumorix.png"}, {d->worn_braclate, "Braclate 1_Use_lumorix.png"},
        {d->worn_hair, "Hair-1_Use_lumorix.png"},       {d->worn_earing, "Earing-1_Use_lumorix.png"},
    };
    // The stage starts fully dressed: item 1 of each category is worn before any tap.
    for (const auto& [layer, picture] : first) EXPECT_EQ(layer->getFileName(), picture);
    expectAt(d->worn_braclate, 527.76, 742.62);
}

TEST_F(DressupLayout, NothingOfThePanelIsOnScreenAfterTheBuild) {
    start();
    EXPECT_FALSE(onScreen(d->item_panel));
    EXPECT_FALSE(onScreen(d->next_arrow));
    EXPECT_FALSE(onScreen(d->back_arrow));
    for (int row = 0; row < dress::kRows; ++row) {
        // Items and marks are counted from 1, matching the numbers in the picture names.
        for (int k = 1; k <= kCategoryItems; ++k) {
            EXPECT_FLOAT_EQ(thumb(row, k)->getPositionX(), 1500.0f);
            EXPECT_FLOAT_EQ(thumb(row, k)->getScaleX(), 0.6f);
        }
        // There are half as many marks as thumbnails because they belong to page 2: mark k slides
        // in beside thumbnail k + 5.
        for (int k = 1; k <= kPageItems; ++k) {
            EXPECT_FLOAT_EQ(mark(row, k)->getPositionX(), 1500.0f);
            EXPECT_EQ(mark(row, k)->getLocalZOrder(), 100);
            EXPECT_EQ(mark(row, k)->getTag(), k);
        }
    }
    expectAt(d->video_button, 200, 820);
    EXPECT_FLOAT_EQ(d->video_button->getScaleX(), 0.7f);
    // Children are kept in drawing order, so being last means the settings panel is drawn over
    // everything else, including the marks at 100.
    EXPECT_EQ(d->getChildren().back()->dumpName(), "Setting_Playarea");
    EXPECT_EQ(d->getChildren().back()->getLocalZOrder(), 500);
}

TEST_F(DressupLayout, TheButtonsSlideInFromTheLeftEdge) {
    start();
    struct Slide {
        int row;
        float startY, restY;
    };
    const Slide slides[] = {{dress::kDress, 750, 820}, {dress::kEaring, 680, 690}, {dress::kHair, 500, 560},
                            {dress::kNeckless, 340, 430}, {dress::kShoes, 80, 300}, {dress::kBraclate, 80, 170}};
    for (const Slide& s : slides) {
        EXPECT_LT(button(s.row)->getPositionX(), 0.0f);
        EXPECT_FALSE(onScreen(button(s.row)));
    }
    h.seconds(0.5);
    for (const Slide& s : slides) expectAt(button(s.row), 70, s.restY);
    // Shoes and bracelet set off from one point.
    h.restart();
    SetUp();
    start();
    // Sampled mid-slide, since the resting places cannot show a shared start. From y 80 the shoes
    // climb 220 and the bracelet 90, so at equal x the shoes must already be higher.
    h.seconds(0.25);
    EXPECT_FLOAT_EQ(button(dress::kShoes)->getPositionX(), button(dress::kBraclate)->getPositionX());
    EXPECT_GT(button(dress::kShoes)->getPositionY(), button(dress::kBraclate)->getPositionY());
}

TEST_F(DressupLayout, BackKeyReturnsToTheLevelScreen) {
    startSettled();
    // A category is left open on purpose: a single back press must leave the stage, not merely
    // close the panel.
    open(dress::kShoes);
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

}  // namespace
}  // namespace stage_test
