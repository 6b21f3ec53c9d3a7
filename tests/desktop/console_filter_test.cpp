// The terminal's share of the log: each distinct line at most once a second, with a count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/console_filter.h"

namespace {

struct Terminal {
    std::vector<std::string> lines;
    ConsoleFilter filter{[this](const std::string& l) { lines.push_back(l); }};
};

TEST(Console, ShowsEachLineOnceASecondWithHowOftenItCame) {
    Terminal t;
    // A per-frame line for two seconds, at 60 frames a second, and a line said once among them.
    for (int f = 0; f < 120; ++f) {
        t.filter.line("game", "Get Scale Height 1.000000", f / 60.0);
        if (f == 30) t.filter.line("game", "You pressed back button", f / 60.0);
    }
    const std::vector<std::string> expected = {
        "game: Get Scale Height 1.000000",
        "game: You pressed back button",
        "game: Get Scale Height 1.000000 (60 times since last shown)",  // at 1.0 s
    };
    EXPECT_EQ(t.lines, expected);
    // The rest is counted, and shown at the end of the run.
    t.filter.flush();
    EXPECT_EQ(t.lines.back(), "game: Get Scale Height 1.000000 (59 more times)");
}

TEST(Console, ALineThatKeepsComingWaitsLongerEachTimeAndStartsOverWhenItStopped) {
    Terminal t;
    std::vector<double> shownAt;
    const std::string line = "continues call= 1.000000";
    auto say = [&](double now) {
        const size_t before = t.lines.size();
        t.filter.line("game", line, now);
        if (t.lines.size() > before) shownAt.push_back(now);
    };
    for (int f = 0; f <= 60 * 200; ++f) say(f / 60.0);
    // 0, then after 1, 2, 4, ... seconds, never more than a minute apart.
    const std::vector<double> expected = {0, 1, 3, 7, 15, 31, 63, 127, 191};
    ASSERT_EQ(shownAt.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(shownAt[i], expected[i], 0.02) << i;
    // Quiet for longer than its wait, it is news again: shown at once, then after a second.
    shownAt.clear();
    const size_t before = t.lines.size();
    for (int f = 0; f <= 240; ++f) say(400 + f / 60.0);
    EXPECT_EQ(t.lines[before], "game: continues call= 1.000000 (" + std::to_string(200 * 60 - 191 * 60) + " more times)");
    ASSERT_EQ(shownAt.size(), 3u);
    EXPECT_NEAR(shownAt[0], 400, 1e-9);
    EXPECT_NEAR(shownAt[1], 401, 0.02);
    EXPECT_NEAR(shownAt[2], 403, 0.02);
}

TEST(Console, VerboseShowsEveryLine) {
    std::vector<std::string> lines;
    ConsoleFilter filter([&](const std::string& l) { lines.push_back(l); }, true);
    for (int i = 0; i < 5; ++i) filter.line("sdl", "same", 0.0);
    EXPECT_EQ(lines, std::vector<std::string>(5, "sdl: same"));
}

TEST(Console, LinesWithChangingNumbersDoNotPileUp) {
    Terminal t;
    for (int i = 0; i < 5000; ++i) t.filter.line("game", "score " + std::to_string(i), i * 0.01);
    EXPECT_EQ(t.lines.size(), 5000u);  // every one is new
    EXPECT_LE(t.filter.distinctLines(), 512u);
}

}  // namespace
