// A full disk: the settings store is kept and written once there is room again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/settings.h"
#include "small_disk.h"

namespace fs = std::filesystem;

namespace {

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogSink([this](const std::string&, const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override { eng::setLogSink(nullptr); }
    int logsWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : logs_) n += l.find(text) != std::string::npos;
        return n;
    }
    std::vector<std::string> logs_;
};

TEST_F(FullDisk, StoreIsKeptAndWrittenWhenThereIsRoom) {
    reliability::SmallDisk disk(512 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    const std::string path = disk.dir() + "/settings.sqlite";
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path));
        s.setBool("dress", true);
        s.setInt("set_language", 3);
        ASSERT_TRUE(s.flush());
    }
    disk.fill();
    logs_.clear();
    {
        eng::Settings s;
        EXPECT_FALSE(s.open(path));  // no room for its journals
        EXPECT_FALSE(fs::exists(path + ".damaged-1"));
        EXPECT_EQ(logsWith("kept as it is"), 1);
        s.setBool("shoes", true);
        EXPECT_FALSE(s.flush());
        disk.empty();
        EXPECT_TRUE(s.flush());  // room again: this session's change goes in beside the old rows
        EXPECT_TRUE(s.getBool("dress"));
    }
    eng::Settings again;
    ASSERT_TRUE(again.open(path));
    EXPECT_TRUE(again.getBool("dress"));
    EXPECT_TRUE(again.getBool("shoes"));
    EXPECT_EQ(again.getInt("set_language"), 3);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));

    // Full while it runs: the flush fails, the writes wait for the next one.
    disk.fill();
    again.setInt("set_language", 5);
    for (int i = 0; i < 200; ++i) again.setInt("a longer key to need a new page " + std::to_string(i), i);
    EXPECT_FALSE(again.flush());
    disk.empty();
    EXPECT_TRUE(again.flush());
    again.close();
    eng::Settings last;
    ASSERT_TRUE(last.open(path));
    EXPECT_EQ(last.getInt("set_language"), 5);
    EXPECT_EQ(last.getInt("a longer key to need a new page 199"), 199);
}

}  // namespace
