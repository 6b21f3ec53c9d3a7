// The phone's log sink: every line to the platform log's writer, under its own tag, as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system_log.h"

namespace {

struct Written {
    int priority;
    std::string tag;
    std::string text;
    bool operator==(const Written&) const = default;
};
std::vector<Written> written;

int recordWrite(int priority, const char* tag, const char* text) {
    written.push_back({priority, tag, text});
    return 1;
}

TEST(SystemLog, EveryLineGoesToTheWriterUnderItsTagAsWritten) {
    written.clear();
    eng::setLogSink(systemLogSink(&recordWrite));
    eng::logTag("main", "moonlit_style_show starting");
    eng::log("Get Scale Height %f", 0.85);
    eng::log("%s", "100% done: %d %s");  // a line with format characters stays as it is
    eng::logTag("sdl", "no audio device");
    eng::logTag("eng", "%s", "");
    eng::setLogSink(nullptr);
    const std::vector<Written> expected = {
        {kSystemLogDebug, "main", "moonlit_style_show starting"},
        {kSystemLogDebug, "game", "Get Scale Height 0.850000"},
        {kSystemLogDebug, "game", "100% done: %d %s"},
        {kSystemLogInfo, "sdl", "no audio device"},
        {kSystemLogInfo, "eng", ""},
    };
    EXPECT_EQ(written, expected);
}

// Off the phone the program's own sink stays: the JVM tests capture lines loaded with the library.
TEST(SystemLog, OffThePhoneTheSinkSetStays) {
    written.clear();
    eng::setLogSink(systemLogSink(&recordWrite));
    useSystemLog();
    eng::log("still here");
    eng::setLogSink(nullptr);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].text, "still here");
}

}  // namespace
