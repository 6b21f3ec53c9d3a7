// Recording and replay: the desktop hands the game at most one input a frame, writes it down as
// a script, and the script run gives the game the same input on the same frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "loop/game_input.h"
#include "tools/recorder.h"
#include "cli/script.h"

namespace {

namespace fs = std::filesystem;
using K = InputEvent::Kind;

// What the game was given: the frame it came before and the input as a script command.
using Given = std::vector<std::pair<long, std::string>>;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path tempFile(const std::string& name) {
    return fs::temp_directory_path() / ("moonlit-recording-" + std::to_string(::getpid()) + "-" + name);
}

// Plays a script the way the program does, noting what the game is given on which frame.
struct ReplayDriver : ScriptDriver {
    long frame = 0;
    Given given;
    void note(const InputEvent& e) { given.emplace_back(frame, Recorder::command(e)); }
    void runFrames(long n) override { frame += n; }
    void touchDown(float x, float y) override { note({K::Down, {x, y}}); }
    void touchMove(float x, float y) override { note({K::Move, {x, y}}); }
    void touchUp(float x, float y) override { note({K::Up, {x, y}}); }
    void keyReleased(int code) override { note({K::Key, {}, code}); }
    void reward() override { note({K::Reward, {}}); }
    void background() override { note({K::Background, {}}); }
    void foreground() override { note({K::Foreground, {}}); }
    bool screenshot(const std::string&, std::string*) override { return true; }
    bool dump(const std::string&, std::string*) override { return true; }
};

// A live session: what the window produced before each frame (several events may come at once).
struct Live {
    long frames;
    std::vector<std::pair<long, InputEvent>> events;  // (frame, event)
};

// Runs the live session through GameInput with a recorder; returns what the game was given.
Given playLive(const Live& live, const fs::path& recording) {
    Recorder recorder;
    std::string error;
    EXPECT_TRUE(recorder.open(recording.string(), "# test\n", &error)) << error;
    long frame = 0;
    Given given;
    GameInput input([&](const InputEvent& e) { given.emplace_back(frame, Recorder::command(e)); }, &recorder);
    size_t next = 0;
    for (frame = 0; frame < live.frames; ++frame) {
        while (next < live.events.size() && live.events[next].first == frame) input.queue(live.events[next++].second);
        input.beforeFrame();
        input.afterFrame();
    }
    recorder.close();
    return given;
}

TEST(Recording, ReplayGivesTheGameTheSameInputOnTheSameFrames) {
    // Touches, a drag whose moves pile up, the back key, background and foreground, a reward,
    // and a tap that came down and up between two frames.
    const Live live{400,
                    {{30, {K::Down, {384.5f, 512.25f}}},
                     {31, {K::Up, {384.5f, 512.25f}}},
                     {90, {K::Down, {100, 100}}},
                     {91, {K::Move, {110, 120}}},
                     {91, {K::Move, {120, 140}}},
                     {91, {K::Move, {130, 160}}},
                     {92, {K::Move, {140, 180}}},
                     {95, {K::Up, {140, 180}}},
                     {120, {K::Key, {}, 6}},
                     {150, {K::Down, {1.0f / 3.0f, 2.0f / 3.0f}}},
                     {150, {K::Up, {1.0f / 3.0f, 2.0f / 3.0f}}},
                     {200, {K::Background, {}}},
                     {260, {K::Foreground, {}}},
                     {260, {K::Down, {5, 5}}},
                     {300, {K::Reward, {}}},
                     {301, {K::Key, {}, 42}}}};
    const fs::path file = tempFile("replay.script");
    const Given liveGiven = playLive(live, file);

    // A drag's moves that came between two frames are one move; a tap within one frame is spread
    // over two: the game never gets two inputs on one frame.
    const Given expected = {{30, "down 384.5 512.25"}, {31, "up 384.5 512.25"}, {90, "down 100 100"},
                            {91, "move 130 160"},       {92, "move 140 180"},     {95, "up 140 180"},
                            {120, "key back"},          {150, Recorder::command({K::Down, {1.0f / 3.0f, 2.0f / 3.0f}})},
                            {151, Recorder::command({K::Up, {1.0f / 3.0f, 2.0f / 3.0f}})},
                            {200, "background"},        {260, "foreground"},      {260, "down 5 5"},
                            {300, "reward"},            {301, "key 42"}};
    EXPECT_EQ(liveGiven, expected);

    std::string error;
    const auto script = parseScript(readAll(file), &error);
    ASSERT_TRUE(script.has_value()) << error << "\n" << readAll(file);
    ReplayDriver replay;
    ASSERT_TRUE(runScript(*script, replay, &error)) << error;
    EXPECT_EQ(replay.given, liveGiven) << readAll(file);
    EXPECT_EQ(replay.frame, live.frames);  // the frames after the last input are there too
    fs::remove(file);
}

TEST(Recording, PointsReadBackAsTheSameNumbers) {
    for (float v : {0.0f, 384.0f, -12.5f, 1.0f / 3.0f, 767.99994f, 1e-7f, 99999.99f}) {
        const std::string c = Recorder::command({K::Move, {v, v}});
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(c.c_str(), "move %f %f", &x, &y), 2) << c;
        EXPECT_EQ(x, v) << c;
        EXPECT_LE(c.size(), 5 + 2 * 16u) << c;  // short, not 17 digits of noise
    }
}

TEST(Recording, WritesFramesBetweenInputsAndAHeaderFirst) {
    const fs::path file = tempFile("text.script");
    Recorder r;
    std::string error;
    ASSERT_TRUE(r.open(file.string(), "# replay with --seed 7\n", &error)) << error;
    r.frame();
    r.frame();
    r.input({K::Down, {10, 20}});
    r.frame();  // the down's own frame
    r.input({K::Background, {}});
    r.frame();
    r.input({K::Foreground, {}});
    r.input({K::Up, {10, 20}});
    r.frame();
    r.frame();
    r.close();
    EXPECT_EQ(readAll(file), "# replay with --seed 7\nframes 2\ndown 10 20\nbackground\nframes 1\nforeground\nup 10 20\n"
                             "frames 1\n");
    fs::remove(file);
}

TEST(Recording, RefusesAFileItCannotWrite) {
    Recorder r;
    std::string error;
    EXPECT_FALSE(r.open("/no/such/folder/rec.script", "", &error));
    EXPECT_NE(error.find("cannot write recording /no/such/folder/rec.script"), std::string::npos) << error;
    EXPECT_FALSE(r.isOpen());
    r.input({K::Down, {1, 1}});  // a recorder that is not open takes input without a fuss
    r.frame();
    r.close();
}

TEST(GameInputQueue, MovesOfTwoFingersStayApartAndTheSecondIsOnlyNoted) {
    const fs::path file = tempFile("fingers.script");
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(file.string(), "", &error)) << error;
    std::vector<std::pair<int, std::string>> got;
    GameInput input([&](const InputEvent& e) { got.emplace_back(e.id, Recorder::command(e)); }, &recorder);
    input.queue({K::Move, {1, 1}, 0, 0});
    input.queue({K::Move, {2, 2}, 0, 1});
    input.queue({K::Move, {3, 3}, 0, 1});  // merges with the move of its own finger only
    for (int i = 0; i < 3; ++i) {
        input.beforeFrame();
        input.afterFrame();
    }
    recorder.close();
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{0, "move 1 1"}, {1, "move 3 3"}}));
    EXPECT_EQ(readAll(file), "move 1 1\n# finger 1: move 3 3 (not played back)\nframes 2\n");
    fs::remove(file);
}

TEST(GameInputQueue, BackgroundAndForegroundGoBeforeTheFramesInput) {
    std::vector<std::string> got;
    GameInput input([&](const InputEvent& e) { got.push_back(Recorder::command(e)); }, nullptr);
    input.queue({K::Down, {1, 1}});
    input.queue({K::Background, {}});
    input.queue({K::Foreground, {}});
    input.queue({K::Up, {1, 1}});
    input.beforeFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"down 1 1"}));
    input.beforeFrame();
    EXPECT_EQ(got, (std::vector<std::string>{"down 1 1", "background", "foreground", "up 1 1"}));
    EXPECT_EQ(input.queued(), 0u);
    input.beforeFrame();  // nothing queued: nothing given
    EXPECT_EQ(got.size(), 4u);
}

}  // namespace
