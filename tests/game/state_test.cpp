// Shared state: initial values, first-run defaults, the item lock rule and the reward grant.

#include <cmath>
#include <cstring>
#include <thread>

#include "AdmobHelper.h"
#include "eng/director.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "game_fixture.h"
#include "test_reset.h"

namespace {

//------------------------------------------------------------------------------------------------
// Initial values
//------------------------------------------------------------------------------------------------
struct IntGlobal {
    const char* name;
    int* value;
    int initial;
};

// A global missing from this table is neither changed nor checked by the loops below. The rows
// start at 0 except get_rateus_item, which starts at 1.
const IntGlobal kIntGlobals[] = {
    {"get_rateus_item", &get_rateus_item, 1}, {"LanguageID", &LanguageID, 0},
    {"get_free_lens_video", &get_free_lens_video, 0}, {"get_free_lash_video", &get_free_lash_video, 0},
    {"get_free_shadow_video", &get_free_shadow_video, 0},
    {"get_free_makeuphair_video", &get_free_makeuphair_video, 0},
    {"get_free_lips_video", &get_free_lips_video, 0}, {"get_free_blush_video", &get_free_blush_video, 0},
    {"get_free_makeupearing_video", &get_free_makeupearing_video, 0},
    {"get_free_makeupneckless_video", &get_free_makeupneckless_video, 0},
    {"get_free_dress_video", &get_free_dress_video, 0}, {"get_free_hair_video", &get_free_hair_video, 0},
    {"get_free_Braclate_video", &get_free_Braclate_video, 0},
    {"get_free_earing_video", &get_free_earing_video, 0},
    {"get_free_neckless_video", &get_free_neckless_video, 0},
    {"get_free_shoes_video", &get_free_shoes_video, 0},
    {"lence_count", &lence_count, 0}, {"lash_count", &lash_count, 0}, {"shadow_count", &shadow_count, 0},
    {"hair_count", &hair_count, 0}, {"lips_count", &lips_count, 0}, {"blush_count", &blush_count, 0},
    {"earing_count", &earing_count, 0}, {"neckless_count", &neckless_count, 0},
    {"dress_count", &dress_count, 0}, {"braclate_count", &braclate_count, 0},
    {"shoes_count", &shoes_count, 0},
    {"pass_lence_count", &pass_lence_count, 0}, {"pass_shadow_count", &pass_shadow_count, 0},
    {"pass_lash_count", &pass_lash_count, 0}, {"pass_blush_count", &pass_blush_count, 0},
    {"pass_lips_count", &pass_lips_count, 0}, {"pass_dress_count", &pass_dress_count, 0},
    {"pass_hair_count", &pass_hair_count, 0}, {"pass_earing_count", &pass_earing_count, 0},
    {"pass_neckles_count", &pass_neckles_count, 0}, {"pass_braclate_count", &pass_braclate_count, 0},
    {"pass_shoes_count", &pass_shoes_count, 0},
};

void expectInitialValues() {
    EXPECT_EQ(scale_view, 1.0f);
    EXPECT_TRUE(is_music_on);
    for (const IntGlobal& g : kIntGlobals) EXPECT_EQ(*g.value, g.initial) << g.name;
    EXPECT_EQ(Setting_Playarea, nullptr);
    EXPECT_EQ(Setting_Playarea1, nullptr);
    EXPECT_EQ(temp, nullptr);
    EXPECT_EQ(set_language, nullptr);
    EXPECT_EQ(chack_lock, nullptr);
    // ASSERT in a helper returns from the helper alone; the calling test goes on.
    ASSERT_NE(AppActivityClassName, nullptr);
    EXPECT_STREQ(AppActivityClassName, "org/moonlit/styleshow/AppActivity");
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

// What the globals held before any test ran (they are constant-initialised, so this runs after).
struct ProcessStart {
    // Copied while namespace-scope objects are set up, ahead of the tests, because those go
    // through resetGameForTest(), which would cover up a wrong starting value.
    float scaleView = scale_view;
    int rateUs = get_rateus_item;
    int passNecklace = pass_neckles_count;
    int lensFlag = get_free_lens_video;
    bool musicOn = is_music_on;
    bool adShowing = AdmobHelper::isAdShowing;
} const processStart;

TEST(GameState, GlobalsHoldTheirInitialValuesAtProcessStart) {
    EXPECT_EQ(processStart.scaleView, 1.0f);
    EXPECT_EQ(processStart.rateUs, 1);
    EXPECT_EQ(processStart.passNecklace, 0);
    EXPECT_EQ(processStart.lensFlag, 0);
    EXPECT_TRUE(processStart.musicOn);
    EXPECT_TRUE(processStart.adShowing);

    // 7 is the initial value of none of them, so a global that the reset forgets shows up.
    for (const IntGlobal& g : kIntGlobals) *g.value = 7;
    scale_view = 0.5f;
    is_music_on = false;
    AdmobHelper::isAdShowing = false;
    resetGameForTest();
    expectInitialValues();
}

TEST(GameState, CategoryTableFollowsTheGrantOrderWithSharedLastTouchedItems) {
    // The order of these rows is the order in which rewards are written, so moving a category
    // changes the store trace.
    const char* keys[] = {"makeuplens", "makeuplash", "makeupshadow", "makeuphair", "makeuplips",
                          "makeupblush", "makeupearing", "makeupneckless", "dress", "hair",
                          "braclate", "earing", "neckless", "shoes"};
    int* flags[] = {&get_free_lens_video, &get_free_lash_video, &get_free_shadow_video,
                    &get_free_makeuphair_video, &get_free_lips_video, &get_free_blush_video,
                    &get_free_makeupearing_video, &get_free_makeupneckless_video,
                    &get_free_dress_video, &get_free_hair_video, &get_free_Braclate_video,
                    &get_free_earing_video, &get_free_neckless_video, &get_free_shoes_video};
    // Eleven counters serve fourteen categories: hair_count is at rows 3 and 9, earing_count at 6
    // and 11, neckless_count at 7 and 12, once for make-up and once for dress-up. Flags and keys
    // are not shared.
    int* touched[] = {&lence_count, &lash_count, &shadow_count, &hair_count, &lips_count,
                      &blush_count, &earing_count, &neckless_count, &dress_count, &hair_count,
                      &braclate_count, &earing_count, &neckless_count, &shoes_count};
    // Stops the test before the loop could read past the fourteen entries of the local arrays.
    ASSERT_EQ(kItemCategoryCount, 14);
    for (int i = 0; i < kItemCategoryCount; ++i) {
        EXPECT_STREQ(kItemCategories[i].key, keys[i]) << i;
        EXPECT_EQ(kItemCategories[i].rewardFlag, flags[i]) << keys[i];
        EXPECT_EQ(kItemCategories[i].lastTouched, touched[i]) << keys[i];
    }
    // The named indexes have to match the row positions, since the lock rule is called with them:
    // kMakeupNeckless is 7, kDressHair 9 and kShoes 13.
    EXPECT_STREQ(kItemCategories[kMakeupNeckless].key, "makeupneckless");
    EXPECT_STREQ(kItemCategories[kDressHair].key, "hair");
    EXPECT_STREQ(kItemCategories[kShoes].key, "shoes");
}

//------------------------------------------------------------------------------------------------
// First-run defaults
//------------------------------------------------------------------------------------------------
using FirstRun = GameFixture;

// The trace of a first start: the marker, then one false per category, with a flush after every
// single write; 2 + 14 * 2 = 30 entries.
std::vector<std::string> firstRunWrites() {
    std::vector<std::string> expected = {"store temp 1", "flush"};
    for (const ItemCategory& c : kItemCategories) {
        expected.push_back(std::string("store ") + c.key + " false");
        expected.push_back("flush");
    }
    return expected;
}

TEST_F(FirstRun, FreshInstallWritesTheMarkerAndEveryCategoryKeyInOrder) {
    eng::Settings* store = eng::Settings::get();
    // A key that was never written reads as 0, so a fresh install shows no marker; after the
    // defaults are written it is 1.
    EXPECT_EQ(store->getInt("temp"), 0);
    writeFirstRunDefaults();
    EXPECT_EQ(storeTraces(), firstRunWrites());
    EXPECT_EQ(temp, store);
    EXPECT_EQ(store->getInt("temp"), 1);
    // Neither key appears in the writes checked above; they read 0 simply because they are
    // missing.
    EXPECT_EQ(store->getInt("set_language"), 0);
    EXPECT_EQ(store->getInt("chack_lock_level"), 0);
}

TEST_F(FirstRun, LaterStartRewritesNothingAndKeepsUnlockedKeys) {
    writeFirstRunDefaults();
    eng::Settings::get()->setBool("makeuplens", true);
    eng::Settings::get()->setBool("shoes", true);
    eng::Settings::get()->flush();

    h.restart();  // a new process on the same install
    // The globals belong to the test process, so they are reset by hand; otherwise `temp` would
    // still hold the pointer from the first start.
    resetGameForTest();
    h.clearRecords();
    writeFirstRunDefaults();
    EXPECT_TRUE(storeTraces().empty());
    EXPECT_EQ(temp, nullptr);  // only the first-run path sets it
    eng::Settings* store = eng::Settings::get();
    EXPECT_TRUE(store->getBool("makeuplens"));
    EXPECT_TRUE(store->getBool("shoes"));
    EXPECT_FALSE(store->getBool("makeuplash"));
}

//------------------------------------------------------------------------------------------------
// Item lock rule
//------------------------------------------------------------------------------------------------
using ItemLock = GameFixture;

TEST_F(ItemLock, ItemsSixToTenNeedTheKeyOrAskForAVideo) {
    // With recorders in place a host call made by the rule would end up in `calls`, so the empty
    // check below means something.
    recordAll();
    struct Case {
        int category;
        int item;
        bool unlocked;  // the category's key
        bool applied;
    };
    // Both edges are covered: items 1 and 5 are free, 6 and 10 need the key. Lens item 6 without
    // it gives false, sets lence_count to 6 and the reward flag to 1; item 8 with it gives true
    // and leaves the flag at 0.
    const Case cases[] = {
        {kMakeupLens, 1, false, true}, {kMakeupLens, 5, false, true},
        {kMakeupLens, 6, false, false}, {kMakeupLens, 10, false, false},
        {kMakeupLens, 8, true, true},   {kShoes, 7, false, false},
        {kDressHair, 9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kItemCategories[c.category].key) + " " + std::to_string(c.item));
        // A flag raised by one case would stay up for the next: lens item 10 leaves it at 1, and
        // the unlocked item 8 after it expects 0.
        resetGameForTest();
        calls.clear();
        eng::Settings::get()->setBool(kItemCategories[c.category].key, c.unlocked);
        EXPECT_EQ(itemLockRule(c.category, c.item), c.applied);
        EXPECT_EQ(*kItemCategories[c.category].lastTouched, c.item);
        EXPECT_EQ(*kItemCategories[c.category].rewardFlag, c.applied ? 0 : 1);
        EXPECT_TRUE(calls.empty());  // asking for the video is the stage's part
        EXPECT_EQ(isItemLocked(c.category, c.item), !c.applied);
    }
}

TEST_F(ItemLock, MakeupAndDressUpHairShareTheLastTouchedItemButNotTheKey) {
    // Only the dress-up key is set. Item 7 of make-up hair is therefore refused although both
    // categories write hair_count, and the dress-up call then overwrites the 7 with 8.
    eng::Settings::get()->setBool("hair", true);
    EXPECT_FALSE(itemLockRule(kMakeupHair, 7));
    EXPECT_EQ(hair_count, 7);
    EXPECT_EQ(get_free_makeuphair_video, 1);
    EXPECT_TRUE(itemLockRule(kDressHair, 8));
    EXPECT_EQ(hair_count, 8);
    EXPECT_EQ(get_free_hair_video, 0);
}

//------------------------------------------------------------------------------------------------
// Reward grant
//------------------------------------------------------------------------------------------------
using RewardGrant = GameFixture;

TEST_F(RewardGrant, WritesEveryFlaggedCategoryInTableOrderThenLogs) {
    get_free_shoes_video = 1;  // flagged first, still granted after lips
    get_free_lips_video = 1;
    h.clearRecords();
    callCppMethod();
    // Each key gets its own flush, so a key is already stored before the next one is written.
    EXPECT_EQ(storeTraces(), (std::vector<std::string>{"store makeuplips true", "flush",
                                                       "store shoes true", "flush"}));
    EXPECT_EQ(h.logs(), std::vector<std::string>{"get_free_item_video callRewardedVideo"});
    eng::Settings* store = eng::Settings::get();
    for (const ItemCategory& c : kItemCategories)
        EXPECT_EQ(store->getBool(c.key), c.key == std::string("makeuplips") || c.key == std::string("shoes"))
            << c.key;
    // The flags stay set: a later report grants them again.
    EXPECT_EQ(get_free_lips_video, 1);
    h.clearRecords();
    callCppMethod();
    EXPECT_EQ(storeTraces().size(), 4u);
}

TEST_F(RewardGrant, AllFlagsGrantAllFourteenKeysInOrder) {
    // Raised through the table's own pointers, so this covers whatever rows the table holds;
    // fourteen rows give 28 trace entries.
    for (const ItemCategory& c : kItemCategories) *c.rewardFlag = 1;
    h.clearRecords();
    callCppMethod();
    std::vector<std::string> expected;
    for (const ItemCategory& c : kItemCategories) {
        expected.push_back(std::string("store ") + c.key + " true");
        expected.push_back("flush");
    }
    EXPECT_EQ(storeTraces(), expected);
}

TEST_F(RewardGrant, NoFlagSetWritesNothingButTheLine) {
    get_free_lens_video = 2;  // only 1 means "asked for a video"
    h.clearRecords();
    callCppMethod();
    EXPECT_TRUE(storeTraces().empty());
    EXPECT_EQ(h.logs(), std::vector<std::string>{"get_free_item_video callRewardedVideo"});
    EXPECT_FALSE(eng::Settings::get()->getBool("makeuplens"));
}

TEST_F(RewardGrant, AbandonedVideoIsGrantedWithTheNextOne) {
    // Both taps are refused, the second because a key never written also counts as locked, and
    // leave their flags at 1. The report does not say which video was watched, so it grants every
    // flagged category, the abandoned dress included.
    eng::Settings::get()->setBool("dress", false);
    itemLockRule(kDress, 6);       // video abandoned
    itemLockRule(kMakeupBlush, 9); // video watched
    callCppMethod();
    EXPECT_TRUE(eng::Settings::get()->getBool("dress"));
    EXPECT_TRUE(eng::Settings::get()->getBool("makeupblush"));
}

TEST_F(RewardGrant, GrantSurvivesARestart) {
    get_free_neckless_video = 1;
    // The fixture has made this thread the main one, so the report is carried out within the call
    // and no frame is needed before the restart.
    callCppMethod();
    h.restart();
    EXPECT_TRUE(eng::Settings::get()->getBool("neckless"));
}

TEST_F(RewardGrant, ReportFromAnotherThreadRunsOnceAtTheNextFrame) {
    // Reports from other threads are picked up at a frame, so there has to be a running scene.
    h.run(eng::Scene::create());
    get_free_earing_video = 1;
    h.clearRecords();
    std::thread host([] { callCppMethod(); });
    // Joining first means the report has certainly been made; the store being untouched then shows
    // that it is waiting, not that it is late.
    host.join();
    EXPECT_TRUE(storeTraces().empty());
    EXPECT_FALSE(eng::Settings::get()->getBool("earing"));

    h.frame();
    EXPECT_EQ(storeTraces(), (std::vector<std::string>{"store earing true", "flush"}));
    EXPECT_EQ(h.countLog("get_free_item_video callRewardedVideo"), 1);
    h.frame(3);
    EXPECT_EQ(h.countLog("get_free_item_video callRewardedVideo"), 1);
}

TEST_F(RewardGrant, ReportsFromManyThreadsEachRunOnceOnTheMainThread) {
    h.run(eng::Scene::create());
    get_free_blush_video = 1;
    h.clearRecords();
    std::vector<std::thread> hosts;
    // Eight reports arriving together must not be merged: each logs its own line, all eight in a
    // single frame.
    for (int i = 0; i < 8; ++i) hosts.emplace_back([] { callCppMethod(); });
    for (std::thread& t : hosts) t.join();
    EXPECT_EQ(h.countLog("get_free_item_video callRewardedVideo"), 0);
    h.frame();
    EXPECT_EQ(h.countLog("get_free_item_video callRewardedVideo"), 8);
}

TEST_F(RewardGrant, ReportWaitsWhileTheGameIsInTheBackground) {
    h.run(eng::Scene::create());
    get_free_dress_video = 1;
    // Stopping the animation stands for the game going to the background. Frames asked for while
    // it is stopped do not carry out queued reports.
    eng::Director::get()->stopAnimation();
    std::thread([] { callCppMethod(); }).join();
    h.frame(5);
    EXPECT_FALSE(eng::Settings::get()->getBool("dress"));
    // The report was held, not lost: the first frame after the animation starts again grants it.
    eng::Director::get()->startAnimation();
    h.frame();
    EXPECT_TRUE(eng::Settings::get()->getBool("dress"));
}

}  // namespace
