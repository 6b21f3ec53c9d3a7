// Makeup items: free and locked items of every category, the reward that unlocks them, the
// thumbnail's pulse, the celebration and the video button.
#include <map>

#include "eng/node.h"
#include "eng/particles.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "makeup_support.h"

namespace stage_test {
namespace {

using MakeupItems = MakeupTest;

// Worn picture pattern, key and last-touched global of each row of the category table.
struct RowFacts {
    // Index of the category in the makeup table, passed to helpers such as open(), thumb() and
    // worn().
    int row;
    const char* worn;
    // Settings key of the category's unlock flag. One key covers all the locked items 6 to 10 of
    // that category.
    const char* key;
    int* lastTouched;
    // Set to 1 when a locked item asks for a video, and read when the reward arrives to decide
    // which categories to unlock.
    int* rewardFlag;
};
// Keep the rows in table order with none left out: the first test works out the expected number of
// cheers from the row index.
const RowFacts kRows[] = {
    {kLens, "Lence %d_Use_lumorix.png", "makeuplens", &lence_count, &get_free_lens_video},
    {kHair, "makeupHair %d_Use_lumorix.png", "makeuphair", &hair_count, &get_free_makeuphair_video},
    {kLash, "Eye Lash %d_Use_lumorix.png", "makeuplash", &lash_count, &get_free_lash_video},
    {kShadow, "Eye Shadow %d_Use_lumorix.png", "makeupshadow", &shadow_count, &get_free_shadow_video},
    {kLips, "Lips %d_Use_lumorix.png", "makeuplips", &lips_count, &get_free_lips_video},
    {kBlush, "Blusher %d_Use_lumorix.png", "makeupblush", &blush_count, &get_free_blush_video},
    {kEaring, "Earing %d_Use_lumorix.png", "makeupearing", &earing_count, &get_free_makeupearing_video},
    {kNeckless, "Neckless %d_Use_lumorix.png", "makeupneckless", &neckless_count,
     &get_free_makeupneckless_video},
};

TEST_F(MakeupItems, WithEveryKeyFalseOneToFiveApplyAndSixToTenAskForAVideo) {
    start();
    for (const RowFacts& r : kRows) {
        SCOPED_TRACE(r.key);
        open(r.row);
        for (int k = 1; k <= kPageItems; ++k) {
            const size_t from = h.traces().size();
            // Copied before the tap, since the same sprite shows the new picture afterwards.
            const std::string replaced = worn(r.row)->getFileName();
            tapItem(r.row, k);
            EXPECT_EQ(*r.lastTouched, k);
            EXPECT_EQ(worn(r.row)->getFileName(), numberedPicture(r.worn, k));
            // When the tapped item was already worn its picture is still in use, so it cannot be
            // expected to have left the cache.
            if (replaced != worn(r.row)->getFileName()) {
                EXPECT_EQ(eng::TextureCache::get()->findImage(replaced), nullptr) << "the replaced item is let go";
            }
            EXPECT_EQ(tracesFrom(from, "sound").at(0), "sound texture_change.mp3");
            // Counts the cheers since the start of the test, with 5 free items in each earlier
            // row. For item 3 of row 1 that is 1 * 5 + 3 = 8. Locked items add none, so the sum
            // holds from one category to the next.
            EXPECT_EQ(cheersFrom(0).size(), static_cast<size_t>(r.row * kPageItems + k)) << k;
        }
        const std::string before = worn(r.row)->getFileName();
        nextPage();
        for (int k = 6; k <= kCategoryItems; ++k) {
            const size_t from = h.traces().size();
            const size_t logsFrom = h.logs().size();
            tapItem(r.row, k);
            // The last-touched global changes even though the item is not put on, so it may differ
            // from what the worn picture shows.
            EXPECT_EQ(*r.lastTouched, k);
            EXPECT_EQ(*r.rewardFlag, 1);
            EXPECT_EQ(worn(r.row)->getFileName(), before);
            EXPECT_EQ(tracesFrom(from, "host callRewardedVideo"), std::vector<std::string>{"host callRewardedVideo ()V"});
            EXPECT_TRUE(tracesFrom(from, "sound").empty());
            // A locked tap leaves the gate open, which is why the next item can be tapped straight
            // away.
            EXPECT_TRUE(tracesFrom(from, "gate").empty());
            EXPECT_TRUE(cheersFrom(logsFrom).empty());
            EXPECT_EQ(std::count(h.logs().begin() + static_cast<long>(logsFrom), h.logs().end(),
                                 "videos" + std::to_string(k)), 1);
        }
        EXPECT_FALSE(eng::Settings::get()->getBool(r.key));
    }
}

TEST_F(MakeupItems, ARewardUnlocksEveryFlaggedCategoryAndTheMarksLeaveNextFrame) {
    start();
    open(kLens);
    nextPage();
    for (int k = 1; k <= kPageItems; ++k) ASSERT_TRUE(onScreen(mark(kLens, k)));
    tapItem(kLens, 8);
    ASSERT_EQ(get_free_lens_video, 1);
    // Lips asked for too; blush never.
    open(kLips);
    nextPage();
    tapItem(kLips, 9);
    open(kLens);
    nextPage();

    // Delivers the reward. Lens and lips were both flagged by their locked taps and are unlocked
    // together, while blush was not asked for and keeps its key false.
    callCppMethod();
    EXPECT_TRUE(eng::Settings::get()->getBool("makeuplens"));
    EXPECT_TRUE(eng::Settings::get()->getBool("makeuplips"));
    EXPECT_FALSE(eng::Settings::get()->getBool("makeupblush"));
    h.frame();
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(mark(kLens, k), 2000, 2000);
        // The lips panel is not the open one at this point, so the marks must leave closed panels
        // too.
        expectAt(mark(kLips, k), 2000, 2000);
    }

    const size_t from = h.traces().size();
    tap(thumb(kLens, 8));
    EXPECT_EQ(m->lens_layer->getFileName(), "Lence 8_Use_lumorix.png");
    EXPECT_EQ(lence_count, 8);
    EXPECT_EQ(tracesFrom(from, "sound").at(0), "sound texture_change.mp3");
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    EXPECT_EQ(cheersFrom(0).size(), 1u);
    // Marks stay off the panel on later page turns too.
    h.seconds(1.0);
    backPage();
    nextPage();
    for (int k = 1; k <= kPageItems; ++k) expectAt(mark(kLens, k), 2000, 2000);
}

TEST_F(MakeupItems, AnUnlockedCategoryShowsNoMarksFromTheStart) {
    // Set before start(), as if unlocked in an earlier run. No reward is involved, so the video
    // flag must still be 0 at the end.
    eng::Settings::get()->setBool("makeupshadow", true);
    start();
    open(kShadow);
    nextPage();
    for (int k = 1; k <= kPageItems; ++k) EXPECT_FALSE(onScreen(mark(kShadow, k)));
    tapItem(kShadow, 6);
    EXPECT_EQ(m->shadow_layer->getFileName(), "Eye Shadow 6_Use_lumorix.png");
    EXPECT_EQ(get_free_shadow_video, 0);
}

TEST_F(MakeupItems, TheThumbnailPulsesToItsFactorAndBackToItsBaseScale) {
    struct Pulse {
        int row;
        float to, back;
    };
    // Both values are absolute scales, not factors of each other: the hair thumbnail rests at 0.6
    // and shrinks to 0.5, not to 0.6 * 0.5 = 0.3.
    for (const Pulse& p : {Pulse{kLens, 0.8f, 1.0f}, Pulse{kNeckless, 0.3f, 0.6f}, Pulse{kHair, 0.5f, 0.6f}}) {
        SCOPED_TRACE(p.row);
        h.restart();
        SetUp();
        start();
        open(p.row);
        eng::Sprite* t = thumb(p.row, 2);
        EXPECT_FLOAT_EQ(t->getScaleX(), p.back);
        // The tap takes two frames; the first half of the pulse ends 0.2 s after the touch.
        tap(t);
        // 2 frames of the tap and 10 more make 12, which is 0.2 s at 60 frames a second and the
        // moment when the scale is at its turning point.
        h.frame(10);
        EXPECT_NEAR(t->getScaleX(), p.to, 1e-4);
        EXPECT_NEAR(t->getScaleY(), p.to, 1e-4);
        h.seconds(0.5);
        EXPECT_FLOAT_EQ(t->getScaleX(), p.back);
        EXPECT_FLOAT_EQ(t->getScaleY(), p.back);
    }
}

TEST_F(MakeupItems, EyeShadowFiveShowsItsPictureAgainWithTheWholeApplying) {
    start();
    EXPECT_EQ(m->shadow_layer->getFileName(), "Eye Shadow 5_Use_lumorix.png");
    open(kShadow);
    const size_t from = h.traces().size();
    tapItem(kShadow, 5);
    EXPECT_EQ(m->shadow_layer->getFileName(), "Eye Shadow 5_Use_lumorix.png");
    // The file name is the same before and after, so only the sound and the cheer can show that
    // the tap was carried out in full.
    EXPECT_EQ(tracesFrom(from, "sound").at(0), "sound texture_change.mp3");
    EXPECT_EQ(cheersFrom(0).size(), 1u);
}

TEST_F(MakeupItems, WhileACelebrationHoldsTheGateTapsAreIgnored) {
    start();
    open(kLips);
    tap(thumb(kLips, 1));
    tap(thumb(kLips, 2));  // 2 frames later, gate still closed
    // The second tap must change neither the picture nor lips_count, so it is dropped before it is
    // recorded, unlike a tap on a locked item.
    EXPECT_EQ(m->lips_layer->getFileName(), "Lips 1_Use_lumorix.png");
    EXPECT_EQ(lips_count, 1);
    h.seconds(0.7);
    tap(thumb(kLips, 3));
    EXPECT_EQ(m->lips_layer->getFileName(), "Lips 3_Use_lumorix.png");
}

TEST_F(MakeupItems, ASeededRunCheersTheSameWayEveryTime) {
    auto run = [this] {
        // Needed because cheersFrom(0) reads the log from its beginning; without it, older cheers
        // could be counted in this run.
        h.clearRecords();
        start();
        open(kBlush);
        const size_t from = h.traces().size();
        for (int k = 1; k <= 3; ++k) tapItem(kBlush, k);
        std::vector<std::string> sounds;
        for (const std::string& s : tracesFrom(from, "sound")) {
            if (s != "sound texture_change.mp3") sounds.push_back(s);
        }
        return std::make_pair(cheersFrom(0), sounds);
    };
    const auto first = run();
    ASSERT_EQ(first.first.size(), 3u);
    const std::map<std::string, std::string> soundOf{
        {"case1", "sound pretty.mp3"}, {"case2", "sound ohwow.mp3"}, {"case3", "sound Perfect.mp3"}};
    // Each cheer's log line and sound must belong together, in the order of the taps. at() throws
    // on a missing entry, so a lost sound fails the test.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(first.second.at(i), soundOf.at(first.first[i]));
    for (int again = 0; again < 2; ++again) {
        h.restart();
        SetUp();
        EXPECT_EQ(run(), first);
    }
}

TEST_F(MakeupItems, ACelebrationSitsOnTheFaceAboveTheMarks) {
    start();
    open(kEaring);
    tapItem(kEaring, 4);
    // The celebration can be null when its particle description is not there; the test is then
    // skipped, not failed.
    if (!m->celebration) GTEST_SKIP() << "no particle descriptions in the resource folder";
    expectAt(m->celebration, 358, 560);
    EXPECT_EQ(m->celebration->getLocalZOrder(), 5);
    EXPECT_EQ(m->celebration->getParent(), m);
    tapItem(kEaring, 5);
    // The second celebration is added while the first is still a child, so the two overlap instead
    // of one replacing the other.
    EXPECT_EQ(celebrations().size(), 2u);
}

TEST_F(MakeupItems, TheVideoButtonClicksAsksForAVideoAndHoldsTheGate) {
    start();
    const size_t from = h.traces().size();
    tap(m->video_button);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
    EXPECT_EQ(tracesFrom(from, "host displayVideoAds"), std::vector<std::string>{"host displayVideoAds ()V"});
    EXPECT_TRUE(h.hasLog("showVideo"));
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    // The gate is still closed after 0.7 s and open 0.1 s later. Comparing the whole list also
    // shows that it is closed and opened exactly once.
    h.seconds(0.7);
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    h.seconds(0.1);
    EXPECT_EQ(tracesFrom(from, "gate"), (std::vector<std::string>{"gate off", "gate on"}));
}

}  // namespace
}  // namespace stage_test
