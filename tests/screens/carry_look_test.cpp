// The girl's look carries from stage to stage: what the player applies in the makeup and
// dress-up stages is what the dress-up stage and the photo show.
#include <iterator>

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
    // Callers check this for null, the sign that the screen now running is not a T.
    return h.screen<T>();
}

// Opens a new photo screen on each call and so replaces the stage that was running; do not use a
// stage pointer taken earlier afterwards. A missing screen gives an empty name, which fails the
// comparison instead of dereferencing null.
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
    // Item 10 is reached from the second page.
    nextPage();
    tapItem(kLips, 10);
    // A stop here separates a pick that was not applied from one that was not carried over.
    ASSERT_EQ(worn(kLips)->getFileName(), "Lips 10_Use_lumorix.png");
    // These globals outlive the makeup scene and hold the choice the next stages are built from.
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
    // The touched number becomes 7 but the carried one stays 0, and the photo shows 0 as item 1.
    EXPECT_EQ(pass_lence_count, 0);
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kLens), "Lence-1_Use_lumorix.png");
}

// The makeup stage's hair, earrings and necklace, and the dress-up categories they carry into.
struct SharedCategory {
    int makeupRow;
    int dressupRow;
    // Points at the global that holds the carried item number, so a test can read it or set it
    // beforehand.
    int* carried;
    const char* dressupWorn;  // the dress-up stage's worn picture, %d = item
    photo_view_playarea::StackLayer photo;
};
const SharedCategory kShared[] = {
    {kHair, dress::kHair, &pass_hair_count, "Hair-%d_Use_lumorix.png", photo_view_playarea::kHair},
    {kEaring, dress::kEaring, &pass_earing_count, "Earing-%d_Use_lumorix.png", photo_view_playarea::kEarrings},
    {kNeckless, dress::kNeckless, &pass_neckles_count, "Neckless-%d_Use_lumorix.png",
     photo_view_playarea::kNecklace},
};

// wornOf(kShared[0], 3) gives "Hair-3_Use_lumorix.png"; the same name is expected in the dress-up
// stage and in the photo.
std::string wornOf(const SharedCategory& c, int k) { return numberedPicture(c.dressupWorn, k); }

TEST_F(CarryFromMakeup, HairEarringsAndNecklaceOpenTheDressupStageAndReachThePhoto) {
    start();
    h.seconds(1.0);
    // One number per row of kShared, in its order. The three differ, so a choice landing in the
    // wrong category shows up, and none is above 5, so no page turn is needed.
    const int chosen[] = {3, 5, 2};
    for (size_t i = 0; i < std::size(kShared); ++i) {
        open(kShared[i].makeupRow);
        tapItem(kShared[i].makeupRow, chosen[i]);
        EXPECT_EQ(*kShared[i].carried, chosen[i]);
    }

    Dressup_playarea* d = openStage<Dressup_playarea>(h);
    ASSERT_NE(d, nullptr);
    for (size_t i = 0; i < std::size(kShared); ++i) {
        // worn is a pointer to the stage's sprite pointer, hence the two dereferences.
        EXPECT_EQ((*d->category(kShared[i].dressupRow).worn)->getFileName(), wornOf(kShared[i], chosen[i]));
    }
    for (size_t i = 0; i < std::size(kShared); ++i) {
        EXPECT_EQ(photoLayer(h, kShared[i].photo), wornOf(kShared[i], chosen[i]));
    }
}

class CarryFromDressup : public DressupTest {};

TEST_F(CarryFromDressup, TheChosenDressIsInThePhotoAfterTheLevelScreen) {
    // Dress 7 lies beyond the free items 1 to 5; with the key unset the tap would ask for a video
    // and carry nothing.
    eng::Settings::get()->setBool("dress", true);
    startSettled();
    open(dress::kDress);
    nextPage();
    tapItem(dress::kDress, 7);
    EXPECT_EQ(pass_dress_count, 7);

    // The way to the photo goes through the level screen's photo tap.
    ASSERT_NE(openStage<level_screen>(h), nullptr);
    // Going through the level screen must leave the carried number as it was.
    EXPECT_EQ(pass_dress_count, 7);
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kDress), "Dress 7_Use_lumorix.png");
}

TEST_F(CarryFromDressup, APickThereReplacesTheMakeupChoiceUntilTheNextPick) {
    // As the makeup stage leaves them: item 3 of each.
    for (const SharedCategory& c : kShared) *c.carried = 3;
    // The carried numbers take effect when the stage is built, so they have to be set before this
    // call.
    startSettled();
    for (const SharedCategory& c : kShared) EXPECT_EQ(worn(c.dressupRow)->getFileName(), wornOf(c, 3));

    open(dress::kHair);
    tapItem(dress::kHair, 4);
    EXPECT_EQ(pass_hair_count, 4);
    EXPECT_EQ(worn(dress::kHair)->getFileName(), "Hair-4_Use_lumorix.png");

    // Built again, the stage shows the pick made here; the photo shows the final look.
    startSettled();
    EXPECT_EQ(worn(dress::kHair)->getFileName(), "Hair-4_Use_lumorix.png");
    // The hair pick changed its own number; the earrings still carry the 3 set at the start.
    EXPECT_EQ(worn(dress::kEaring)->getFileName(), "Earing-3_Use_lumorix.png");
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kHair), "Hair-4_Use_lumorix.png");
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kNecklace), "Neckless-3_Use_lumorix.png");
}

TEST_F(CarryFromDressup, NothingChosenKeepsItemOneOfTheOutfit) {
    startSettled();
    for (const SharedCategory& c : kShared) EXPECT_EQ(worn(c.dressupRow)->getFileName(), wornOf(c, 1));
    EXPECT_EQ(worn(dress::kDress)->getFileName(), "Dress 1_Use_lumorix.png");
}

class NothingChosen : public StageTest {};

TEST_F(NothingChosen, EveryCarriedLayerShowsItemOne) {
    // Runs the photo screen as the first scene, with no stage before it to write a carried number.
    h.run(photo_view_playarea::createScene());
    photo_view_playarea* p = h.screen<photo_view_playarea>();
    ASSERT_NE(p, nullptr);
    // The file names differ in hyphens, spaces and, for the shoes, a lower-case "use", and they
    // are compared exactly.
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
