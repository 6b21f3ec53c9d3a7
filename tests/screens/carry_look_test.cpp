// The girl's look carries from stage to stage: what the player applies in the makeup and
// dress-up stages is what the dress-up stage and the photo show.
#include "dressup_support.h"
#include "level_screen.h"
#include "makeup_support.h"
#include "photo_view_playarea.h"

namespace stage_test {
namespace {

// Replaces the running scene and lets the switch happen.
template <class T>
T* openStage(eng::testing::Harness& h) {
    eng::Director::get()->replaceScene(T::createScene());
    h.frame(2);
    return h.screen<T>();
}

std::string photoLayer(eng::testing::Harness& h, photo_view_playarea::StackLayer layer) {
    photo_view_playarea* p = openStage<photo_view_playarea>(h);
    return p ? p->stack[layer]->getFileName() : "";
}

class CarryFromMakeup : public MakeupTest {};

TEST_F(CarryFromMakeup, AppliedItemsShowInTheDressupAndPhotoStacks) {
    eng::Settings::get()->setBool("makeuplips", true);  // item 10 needs the category unlocked
    start();
    h.seconds(1.0);
    open(kLens);
    tapItem(kLens, 3);
    open(kLips);
    nextPage();
    tapItem(kLips, 10);
    ASSERT_EQ(worn(kLips)->getFileName(), "Lips 10_Use_lumorix.png");
    EXPECT_EQ(pass_lence_count, 3);
    EXPECT_EQ(pass_lips_count, 10);

    Dressup_playarea* d = openStage<Dressup_playarea>(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->lens_layer->getFileName(), "Lence-3_Use_lumorix.png");
    EXPECT_EQ(d->lips_layer->getFileName(), "Lips 10_Use_lumorix.png");

    EXPECT_EQ(photoLayer(h, photo_view_playarea::kLens), "Lence-3_Use_lumorix.png");
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kLips), "Lips 10_Use_lumorix.png");
}

TEST_F(CarryFromMakeup, ALockedTapCarriesNothing) {
    start();
    h.seconds(1.0);
    open(kLens);
    nextPage();
    tapItem(kLens, 7);  // "makeuplens" is false: only a video is asked for
    EXPECT_EQ(lence_count, 7);
    EXPECT_EQ(pass_lence_count, 0);
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kLens), "Lence-1_Use_lumorix.png");
}

TEST_F(CarryFromMakeup, TheMakeupStagesOwnHairEarringsAndNecklaceAreNotCarried) {
    start();
    h.seconds(1.0);
    for (int row : {kHair, kEaring, kNeckless}) {
        open(row);
        tapItem(row, 4);
    }
    EXPECT_EQ(pass_hair_count, 0);
    EXPECT_EQ(pass_earing_count, 0);
    EXPECT_EQ(pass_neckles_count, 0);
}

class CarryFromDressup : public DressupTest {};

TEST_F(CarryFromDressup, TheChosenDressIsInThePhotoAfterTheLevelScreen) {
    eng::Settings::get()->setBool("dress", true);
    startSettled();
    open(dress::kDress);
    nextPage();
    tapItem(dress::kDress, 7);
    EXPECT_EQ(pass_dress_count, 7);

    // The way to the photo goes through the level screen's photo tap.
    ASSERT_NE(openStage<level_screen>(h), nullptr);
    EXPECT_EQ(pass_dress_count, 7);
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kDress), "Dress 7_Use_lumorix.png");
}

class NothingChosen : public StageTest {};

TEST_F(NothingChosen, EveryCarriedLayerShowsItemOne) {
    h.run(photo_view_playarea::createScene());
    photo_view_playarea* p = h.screen<photo_view_playarea>();
    ASSERT_NE(p, nullptr);
    const std::pair<photo_view_playarea::StackLayer, const char*> expected[] = {
        {photo_view_playarea::kLens, "Lence-1_Use_lumorix.png"},
        {photo_view_playarea::kEyeShadow, "Eye-Shadow-1_Use_lumorix.png"},
        {photo_view_playarea::kEyeLash, "Eye Lash 1_Use_lumorix.png"},
        {photo_view_playarea::kBlusher, "Blusher-1_Use_lumorix.png"},
        {photo_view_playarea::kLips, "Lips 1_Use_lumorix.png"},
        {photo_view_playarea::kShoes, "Shoe 1_use_lumorix.png"},
        {photo_view_playarea::kDress, "Dress 1_Use_lumorix.png"},
        {photo_view_playarea::kNecklace, "Neckless-1_Use_lumorix.png"},
        {photo_view_playarea::kBracelet, "Braclate 1_Use_lumorix.png"},
        {photo_view_playarea::kHair, "Hair-1_Use_lumorix.png"},
        {photo_view_playarea::kEarrings, "Earing-1_Use_lumorix.png"},
    };
    for (const auto& [layer, file] : expected) EXPECT_EQ(p->stack[layer]->getFileName(), file) << file;
}

}  // namespace
}  // namespace stage_test
