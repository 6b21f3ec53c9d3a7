// The settings store opened on a thread of its own while the caller goes on: a damaged file set
// aside and a good one read, the caller logging meanwhile. Every line reaches the sink on the
// caller's thread, the store's after the caller's; built with ThreadSanitizer (the "tsan"
// preset) this also shows the hand-over has no data race.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "eng/log.h"
#include "eng/settings.h"

namespace {

TEST(StoreThreads, BackgroundOpenSaysItsLinesOnTheCallersThread) {
    char pattern[] = "/tmp/store_threads_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> lines;
    bool offThread = false;
    eng::setLogSink([&](const std::string&, const std::string& line) {
        offThread = offThread || std::this_thread::get_id() != caller;
        lines.push_back(line);
    });
    for (int round = 0; round < 20; ++round) {
        const std::string path = dir + "/store-" + std::to_string(round) + ".sqlite";
        if (round % 2) std::ofstream(path) << "not a database at all, just some text that is long enough";
        eng::Settings s;
        s.openInBackground(path);
        eng::logTag("test", "caller goes on");
        EXPECT_EQ(s.getInt("temp"), 0);
        s.setInt("temp", round);
        EXPECT_TRUE(s.flush());
    }
    eng::setLogSink(nullptr);
    EXPECT_FALSE(offThread);
    int setAside = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("moved aside") == std::string::npos) continue;
        ++setAside;
        ASSERT_GT(i, 0u);
        EXPECT_EQ(lines[i - 1], "caller goes on");
    }
    EXPECT_EQ(setAside, 10);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
