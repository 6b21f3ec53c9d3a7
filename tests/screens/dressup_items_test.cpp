// Dress-up items: free and locked items, the reward that unlocks them, the thumbnail's pulse,
// the celebration at the worn layer and the video button.
#include "dressup_support.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/settings.h"
#include "eng/sprite.h"

namespace stage_test {
namespace {

using DressupItems = DressupTest;

// Taps thumbnails in the six dress-up categories and checks the worn picture, the sound, the input
// gate and the calls to the host. A row ties a category to its picture pattern, its settings key
// and the two globals that a tap changes. Traces and logs pile up during a test, so their length
// is noted before a tap and only what came after it is examined. An item from 6 up needs the
// category's key to be true; tapping it while locked raises the reward flag, and callCppMethod()
// then delivers the reward.
struct RowFacts {
    int row;
    const char* worn;
    const char* key;
    int* lastTouched;
    int* rewardFlag;
};
// The picture patterns are not uniform: some have a hyphen before the number, others a space, and
// the shoes have a lower-case "use". They have to match the file names exactly.
const RowFacts kRows[] = {
    {dress::kHair, "Hair-%d_Use_lumorix.png", "hair", &hair_count, &get_free_hair_video},
    {dress::kDress, "Dress %d_Use_lumorix.png", "dress", &dress_count, &get_free_dress_video},
    {dress::kEaring, "Earing-%d_Use_lumorix.png", "earing", &earing_count, &get_free_earing_video},
    {dress::kNeckless, "Neckless-%d_Use_lumorix.png", "neckless", &neckless_count, &get_free_neckless_video},
    {dress::kShoes, "Shoe %d_use_lumorix.png", "shoes", &shoes_count, &get_free_shoes_video},
    {dress::kBraclate, "Braclate %d_Use_lumorix.png", "braclate", &braclate_count, &get_free_Braclate_video},
};

TEST_F(DressupItems, ItemFiveAppliesWhateverTheKeyAndSixAsksWhileLocked) {
    for (const bool unlocked : {false, true}) {
        h.restart();
        // GoogleTest calls SetUp once for a test, so after the restart it is called by hand to
        // prepare the second round.
        SetUp();
        // The keys of all six categories are set before the stage starts, so it is built with the
        // lock state under test.
        for (const RowFacts& r : kRows) eng::Settings::get()->setBool(r.key, unlocked);
        startSettled();
        for (const RowFacts& r : kRows) {
            SCOPED_TRACE(std::string(r.key) + (unlocked ? " unlocked" : " locked"));
            open(r.row);
            size_t from = h.traces().size();
            tapItem(r.row, 5);
            EXPECT_EQ(*r.lastTouched, 5);
            EXPECT_EQ(worn(r.row)->getFileName(), numberedPicture(r.worn, 5));
            // at(0) throws if the tap made no sound at all, which fails the test instead of
            // reading past the end.
            EXPECT_EQ(tracesFrom(from, "sound").at(0), "sound texture_change.mp3");

            nextPage();
            from = h.traces().size();
            const size_t logsFrom = h.logs().size();
            // Clearing the stored place makes sure that the values checked below were written by
            // this tap and not by the tap on item 5.
            d->celebration_x = d->celebration_y = 0;
            tapItem(r.row, 6);
            // The last touched item changes even when the item is locked and not put on.
            EXPECT_EQ(*r.lastTouched, 6);
            // The worn layer's place is kept before the lock is read.
            EXPECT_EQ(d->celebration_x, static_cast<int>(worn(r.row)->getPositionX()));
            EXPECT_EQ(d->celebration_y, static_cast<int>(worn(r.row)->getPositionY()));
            const long asked = std::count(h.logs().begin() + static_cast<long>(logsFrom), h.logs().end(), "videos6");
            if (unlocked) {
                EXPECT_EQ(worn(r.row)->getFileName(), numberedPicture(r.worn, 6));
                EXPECT_EQ(cheersFrom(logsFrom).size(), 1u);
                EXPECT_EQ(asked, 0);
                EXPECT_EQ(*r.rewardFlag, 0);
            } else {
                // The locked tap leaves item 5 on. It asks for one video and raises the flag, with
                // no sound, no celebration and no closing of the gate.
                EXPECT_EQ(worn(r.row)->getFileName(), numberedPicture(r.worn, 5));
                EXPECT_EQ(asked, 1);
                EXPECT_EQ(tracesFrom(from, "host callRewardedVideo"),
                          std::vector<std::string>{"host callRewardedVideo ()V"});
                EXPECT_EQ(*r.rewardFlag, 1);
                EXPECT_TRUE(tracesFrom(from, "sound").empty());
                EXPECT_TRUE(tracesFrom(from, "gate").empty());
                EXPECT_TRUE(cheersFrom(logsFrom).empty());
            }
            // Item 5 is tapped before the page turn and item 6 after it, so the page is turned
            // back before the next category's turn.
            backPage();
        }
    }
}

TEST_F(DressupItems, TheCelebrationStandsOnTheWornLayerAndHoldsTheGateASecond) {
    startSettled();
    open(dress::kBraclate);
    const size_t from = h.traces().size();
    const size_t before = celebrations().size();
    tap(thumb(dress::kBraclate, 3));
    // 527.76, 742.62 cut to whole units.
    EXPECT_EQ(d->celebration_x, 527);
    EXPECT_EQ(d->celebration_y, 742);
    EXPECT_EQ(d->worn_braclate->getFileName(), "Braclate 3_Use_lumorix.png");
    h.seconds(0.95);
    // At 0.95 s the gate has only closed; the remaining 0.05 s brings it to the full second, when
    // it opens again.
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    h.seconds(0.05);
    EXPECT_EQ(tracesFrom(from, "gate"), (std::vector<std::string>{"gate off", "gate on"}));
    // The skip ends the test here, so the checks that need no particles stand above it.
    if (!d->celebration) GTEST_SKIP() << "no particle descriptions in the resource folder";
    expectAt(d->celebration, 527, 742);
    EXPECT_EQ(d->celebration->getLocalZOrder(), 25);
    EXPECT_FLOAT_EQ(d->celebration->getScaleX(), 1.0f);
    tapItem(dress::kBraclate, 4);
    // The second pick adds a celebration of its own while the first is still counted, hence two
    // more than before.
    EXPECT_EQ(celebrations().size(), before + 2);
}

TEST_F(DressupItems, TheThumbnailPulsesToHalfAndBackToItsBuildScale) {
    startSettled();
    open(dress::kNeckless);
    eng::Sprite* t = thumb(dress::kNeckless, 4);
    tap(t);
    h.frame(10);
    // The low point of the pulse is reached within 10 frames of the tap. Half a second later the
    // thumbnail is back at 0.6, the scale this category's thumbnails are built with, not at 1.
    EXPECT_NEAR(t->getScaleX(), 0.5f, 1e-4);
    h.seconds(0.5);
    EXPECT_FLOAT_EQ(t->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(t->getScaleY(), 0.6f);
}

TEST_F(DressupItems, ARewardTakesTheMarksOffThePanelForGood) {
    startSettled();
    open(dress::kShoes);
    nextPage();
    for (int k = 1; k <= kPageItems; ++k) ASSERT_TRUE(onScreen(mark(dress::kShoes, k)));
    // The tap on a locked item has to come first: it raises the flag of its category, and the
    // reward then unlocks the shoes but not the dress.
    tapItem(dress::kShoes, 9);
    callCppMethod();
    EXPECT_TRUE(eng::Settings::get()->getBool("shoes"));
    EXPECT_FALSE(eng::Settings::get()->getBool("dress"));
    // The marks are looked at one frame after the reward, when they must have been moved away to
    // (2000, 2000) without a page turn.
    h.frame();
    for (int k = 1; k <= kPageItems; ++k) expectAt(mark(dress::kShoes, k), 2000, 2000);
    // The same item that only asked for a video before is now put on.
    tapItem(dress::kShoes, 9);
    EXPECT_EQ(d->worn_shoes->getFileName(), "Shoe 9_use_lumorix.png");
    // Nor do they come back with the next page turn, nor in a later run.
    backPage();
    nextPage();
    for (int k = 1; k <= kPageItems; ++k) EXPECT_FALSE(onScreen(mark(dress::kShoes, k)));
    // A restart and a fresh stage show that the unlock is read back from the settings and does not
    // live only in the old stage's nodes.
    h.restart();
    SetUp();
    startSettled();
    open(dress::kShoes);
    nextPage();
    for (int k = 1; k <= kPageItems; ++k) EXPECT_FALSE(onScreen(mark(dress::kShoes, k)));
}

TEST_F(DressupItems, TheVideoButtonClicksAsksForAVideoAndHoldsTheGate) {
    startSettled();
    const size_t from = h.traces().size();
    tap(d->video_button);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
    // This button calls displayVideoAds, not the callRewardedVideo that a locked item calls.
    EXPECT_EQ(tracesFrom(from, "host displayVideoAds"), std::vector<std::string>{"host displayVideoAds ()V"});
    // The gate opens again between 0.7 s and 0.8 s, sooner than the full second it stays closed
    // after an item is put on.
    h.seconds(0.7);
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    h.seconds(0.1);
    EXPECT_EQ(tracesFrom(from, "gate"), (std::vector<std::string>{"gate off", "gate on"}));
}

}  // namespace
}  // namespace stage_test
