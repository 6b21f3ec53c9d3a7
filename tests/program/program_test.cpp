// The desktop program as a user meets it at the command line: it names its version and build,
// every way of having no window ends alike, the trace's clock never runs backwards, and a
// script's screenshot taken before its first frame shows the first screen, not a black picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "sdl_png.h"

namespace fs = std::filesystem;

namespace {

class Program : public reliability::ProgramTest {
protected:
    Program() : ProgramTest("/tmp/moonlit-program-XXXXXX") {}
    // A headless run of `script` on a fresh data folder; `more` after it.
    reliability::ProgramRun play(const std::string& script, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--headless", "--data-dir", dir_ + "/data", "--script", file("run.txt", script)};
        args.insert(args.end(), more.begin(), more.end());
        return runAsGiven(args);
    }
};

TEST_F(Program, VersionNamesTheVersionAndTheBuild) {
    const reliability::ProgramRun r = runAsGiven({"--version"});
    ASSERT_TRUE(r.exited()) << r.output;
    EXPECT_EQ(r.code(), 0) << r.output;
    // In a checkout, git's name for it and its day; without git, the archive's or "unknown".
    const std::string build = fs::exists(std::string(MOONLIT_SOURCE_DIR) + "/.git")
                                  ? "[0-9a-f]{7,}(-dirty)?, [0-9]{4}-[0-9]{2}-[0-9]{2}"
                                  : "[^)]+";
    const std::regex line("moonlit_style_show " + std::regex_replace(MOONLIT_VERSION, std::regex("\\."), "\\.") +
                          " \\(build " + build + "\\)\n");
    EXPECT_TRUE(std::regex_match(r.output, line)) << r.output;
}

// No display, or one that does not answer: one message and one exit status for both.
TEST_F(Program, EveryWayOfHavingNoWindowEndsAlike) {
    const std::string script = file("quick.txt", "frames 2\n");
    const struct {
        const char* name;
        const char* display;  // null: none set
        const char* says;
    } kCauses[] = {
        {"no display", nullptr, "cannot open a window: no display here"},
        {"a display that does not answer", ":207", "cannot open a window: no display answers at DISPLAY=:207"},
    };
    for (const auto& c : kCauses) {
        SCOPED_TRACE(c.name);
        const char* display = c.display;
        const reliability::ProgramRun r =
            runAsGiven({"--data-dir", dir_ + "/data", "--script", script}, display == nullptr, [display] {
                if (display) setenv("DISPLAY", display, 1);
                unsetenv("WAYLAND_DISPLAY");
                unsetenv("SDL_VIDEODRIVER");
            });
        ASSERT_TRUE(r.exited()) << r.output;
        EXPECT_EQ(r.code(), 1) << r.output;
        EXPECT_NE(r.output.find(std::string("moonlit_style_show: ") + c.says), std::string::npos) << r.output;
    }
}

// What the engine does after the game's clock stopped (the store's last flush) is stamped with
// the run's last time, not 0.000.
TEST_F(Program, TheTracesClockNeverRunsBackwards) {
    const std::string trace = dir_ + "/trace.txt";
    const reliability::ProgramRun r = play("wait 12\n", {"--trace", trace});
    ASSERT_EQ(r.code(), 0) << r.output;
    std::ifstream in(trace);
    std::string line, last;
    double before = 0;
    int lines = 0;
    while (std::getline(in, line)) {
        const double time = std::stod(line);
        EXPECT_GE(time, before) << "line " << lines + 1 << ": " << line;
        before = time;
        last = line;
        ++lines;
    }
    EXPECT_GT(lines, 30);
    EXPECT_EQ(last, "12.000 flush");
}

// Light pixels (any channel above 40) of a picture.
int lightPixels(const eng::sdl::Image& image) {
    int light = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        if (image.rgba[i] > 40 || image.rgba[i + 1] > 40 || image.rgba[i + 2] > 40) ++light;
    return light;
}

TEST_F(Program, AScreenshotBeforeTheFirstFrameShowsTheFirstScreen) {
    const std::string first = dir_ + "/first.png", next = dir_ + "/next.png";
    const reliability::ProgramRun r = play("screenshot " + first + "\nframes 1\nscreenshot " + next + "\n");
    ASSERT_EQ(r.code(), 0) << r.output;
    eng::sdl::Image a, b;
    std::string error;
    ASSERT_TRUE(eng::sdl::loadImage(first, &a, &error)) << error;
    ASSERT_TRUE(eng::sdl::loadImage(next, &b, &error)) << error;
    ASSERT_EQ(a.width, 768);
    ASSERT_EQ(a.height, 1024);
    // The loading screen fills the picture; one frame later it has hardly moved.
    EXPECT_GT(lightPixels(a), a.width * a.height * 9 / 10);
    int same = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        same += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]) < 24;
    EXPECT_GT(same, a.width * a.height * 9 / 10);
}

}  // namespace
