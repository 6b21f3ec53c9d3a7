// One seed, one game, on every machine: the random sources and the random player give the numbers
// recorded here, on x86-64 as on arm64 and armhf (scripts/cross-test runs this file there). What
// parts machines: calls whose order C++ leaves open (two draws in one argument list), a multiply
// and an add fused into one rounding (ARM's compilers do it unless told not to), integers whose
// width differs (`long`, `size_t`).
//
// The random player's trace is recorded in tests/golden/random_player.txt; a change to what the
// player sees (a screen's layout, a picture's size, its timings) changes it too. Run with
// MOONLIT_UPDATE_GOLDENS=1 to write it anew, then read its diff: that is the new game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "eng/random.h"
#include "harness.h"
#include "host.h"
#include "monkey.h"
#include "navigation.h"
#include "spa_screen_playarea.h"
#include "test_reset.h"

namespace {

const std::string kGolden = std::string(MOONLIT_SOURCE_DIR) + "/tests/golden/random_player.txt";

std::string exact(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

bool updatingGoldens() {
    const char* v = std::getenv("MOONLIT_UPDATE_GOLDENS");
    return v && *v && std::string(v) != "0";
}

// Kept out of line and read through volatiles, so the compiler sees neither the values nor a
// constant to fold: what it makes of a * b + c here is what it makes of it in the game.
template <class T>
[[gnu::noinline]] T multiplyAdd(T a, T b, T c) {
    return a * b + c;
}

TEST(SameGame, AMultiplyAndAnAddRoundEachOnTheirOwn) {
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: rounded on its own the product is 1 + 2^-11 and the sum
    // 0; fused, the sum keeps the 2^-24. Likewise for double with 2^-27.
    volatile float fa = 1.0f + 0x1p-12f, fc = -(1.0f + 0x1p-11f);
    volatile double da = 1.0 + 0x1p-27, dc = -(1.0 + 0x1p-26);
    EXPECT_EQ(multiplyAdd<float>(fa, fa, fc), 0.0f) << "float multiply-add fused: build with -ffp-contract=off";
    EXPECT_EQ(multiplyAdd<double>(da, da, dc), 0.0) << "double multiply-add fused: build with -ffp-contract=off";
}

TEST(SameGame, RandomSourcesGiveTheRecordedNumbers) {
    eng::testing::HarnessOptions options;
    options.seed = 1;
    eng::testing::Harness h(options);
    std::vector<std::string> engine;
    for (int i = 0; i < 6; ++i) engine.push_back(std::to_string(eng::randomInt(0, 999)));
    engine.push_back(std::to_string(eng::randomInt(INT32_MIN, INT32_MAX)));
    for (int i = 0; i < 3; ++i) engine.push_back(exact(eng::randomFloat()));
    EXPECT_EQ(engine, (std::vector<std::string>{"528", "462", "930", "246", "384", "409", "291230132",
                                                "0.074424982070922852", "0.56984710693359375",
                                                "0.63523119688034058"}));

    // The random player's own draws, as it makes them.
    std::mt19937_64 rng(1);
    std::vector<std::string> player{std::to_string(rng() % 100)};
    std::uniform_real_distribution<float> jitter(-20.0f, 20.0f);
    for (int i = 0; i < 3; ++i) player.push_back(exact(jitter(rng)));
    EXPECT_EQ(player, (std::vector<std::string>{"28", "-14.543718338012695", "-1.9514045715332031",
                                                "-19.159030914306641"}));
}

// The player's trace for `frames` frames from the moment it starts.
std::vector<std::string> playerTrace(uint64_t frames, bool onSpa) {
    eng::testing::Harness h;
    resetGameForTest();
    setMainThreadHere();
    setHostLookup(std::make_shared<monkey::AnyHost>());
    GameApp app;
    app.didFinishLaunching();
    if (onSpa) {
        goTo(ScreenId::Spa);
        h.frame(2);
        EXPECT_NE(h.screen<spa_screen_playarea>(), nullptr);
    }
    monkey::Monkey player(h, app, 1);
    std::vector<std::string> lines;
    player.traceTo(&lines);
    player.playUntil(frames);
    setHostLookup(nullptr);
    return lines;
}

TEST(SameGame, RandomPlayerGivesTheRecordedTrace) {
    std::vector<std::string> trace{"# seed 1 from the launch, 1000 frames"};
    for (const std::string& line : playerTrace(1000, false)) trace.push_back(line);
    trace.push_back("# seed 1 on the spa stage, 1000 frames");
    for (const std::string& line : playerTrace(1000, true)) trace.push_back(line);

    if (updatingGoldens()) {
        std::ofstream out(kGolden);
        for (const std::string& line : trace) out << line << '\n';
        ASSERT_TRUE(out.flush()) << "cannot write " << kGolden;
        GTEST_SKIP() << "wrote " << kGolden;
    }
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << "no " << kGolden << "; run with MOONLIT_UPDATE_GOLDENS=1";
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);) recorded.push_back(line);
    // The first line that differs says where the games part; the rest follows from it.
    size_t i = 0;
    while (i < trace.size() && i < recorded.size() && trace[i] == recorded[i]) ++i;
    if (i < trace.size() || i < recorded.size())
        ADD_FAILURE() << "the trace parts from " << kGolden << " at line " << i + 1 << ":\n  recorded: "
                      << (i < recorded.size() ? recorded[i] : "(end)") << "\n  played:   "
                      << (i < trace.size() ? trace[i] : "(end)");
    EXPECT_GT(trace.size(), 500u);
}

}  // namespace
