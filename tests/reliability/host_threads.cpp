// The host reporting watched videos from its own threads while the game runs: four threads call
// callCppMethod() 2,500 times each while the random player plays. Every report is granted exactly
// once, always on the main thread. Built with ThreadSanitizer (the "tsan" preset) this also shows
// that the hand-over to the main thread has no data race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GameApp.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "monkey.h"
#include "test_reset.h"

namespace {

constexpr int kThreads = 4;
constexpr int kCallsPerThread = 2500;
constexpr const char* kGrantLine = "get_free_item_video callRewardedVideo";

TEST(HostThreads, ReportsFromFourThreadsAreEachGrantedOnceOnTheMainThread) {
    eng::testing::Harness h;
    resetGameForTest();
    setMainThreadHere();
    setHostLookup(std::make_shared<monkey::AnyHost>());
    GameApp app;
    app.didFinishLaunching();

    // Counted here rather than in the harness's record, which only the main thread may touch.
    std::atomic<int> grants{0}, grantsOffMain{0};
    const std::thread::id mainId = std::this_thread::get_id();
    eng::setLogSink([&](const std::string&, const std::string& line) {
        if (std::this_thread::get_id() != mainId) ++grantsOffMain;
        if (line == kGrantLine) ++grants;
    });
    get_free_dress_video = 1;  // so every grant writes the store

    monkey::Monkey player(h, app, 7);
    player.playUntil(900);  // past the loading screen
    const uint64_t rewardsBefore = player.actions().count("reward") ? player.actions().at("reward") : 0;
    const int grantsBefore = grants.load();

    std::atomic<bool> go{false};
    std::atomic<int> done{0};
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kCallsPerThread; ++i) callCppMethod();
            ++done;
        });
    }
    go = true;
    while (done.load() < kThreads) player.step();
    for (std::thread& t : hosts) t.join();
    player.playUntil(player.frames() + 200);  // a foreground frame takes the last hand-overs

    const uint64_t rewardsByPlayer = (player.actions().count("reward") ? player.actions().at("reward") : 0) - rewardsBefore;
    EXPECT_EQ(grants.load() - grantsBefore, kThreads * kCallsPerThread + static_cast<int>(rewardsByPlayer));
    EXPECT_EQ(grantsOffMain.load(), 0);
    EXPECT_TRUE(eng::Settings::get()->getBool("dress"));
    std::printf("host threads: %d reports from %d threads over %llu frames, %llu by the player\n",
                kThreads * kCallsPerThread, kThreads, static_cast<unsigned long long>(player.frames()),
                static_cast<unsigned long long>(rewardsByPlayer));
    setHostLookup(nullptr);
}

}  // namespace
