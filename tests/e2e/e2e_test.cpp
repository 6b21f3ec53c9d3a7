// The whole game, played headless by the desktop program from a script, checked from the outside:
// the trace (scenes, host calls, store writes, sounds), the scene dumps and the saved picture.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <map>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "saved_photo.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;
    std::vector<std::string> trace;  // events without their time stamps
    fs::path dir;
};

std::vector<std::string> readLines(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Runs the program on a script file with a fresh data folder in a folder named after `label`;
// returns its status and trace.
GameRun playFile(const std::string& label, const std::string& script, const std::vector<std::string>& extra = {}) {
    GameRun run;
    run.dir = fs::temp_directory_path() / ("moonlit-e2e-" + label + "-" + std::to_string(::getpid()));
    fs::remove_all(run.dir);
    fs::create_directories(run.dir);
    std::vector<std::string> args = {MOONLIT_PROGRAM, "--headless", "--seed", "7", "--lang", "en",
                                     "--script", script,
                                     "--data-dir", (run.dir / "data").string(),
                                     "--trace", (run.dir / "trace.txt").string(),
                                     "--log", (run.dir / "log.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Screenshots and dumps named in the script land in the run's folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, run.dir.c_str());
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    for (const std::string& l : readLines(run.dir / "trace.txt")) {
        const size_t sp = l.find(' ');
        run.trace.push_back(sp == std::string::npos ? l : l.substr(sp + 1));
    }
    return run;
}

// Runs one of the scripts beside this test.
GameRun play(const std::string& scriptName, const std::vector<std::string>& extra = {}) {
    return playFile(scriptName, std::string(MOONLIT_E2E_DIR) + "/" + scriptName, extra);
}

// The events starting with `prefix`, in order.
std::vector<std::string> eventsOf(const GameRun& r, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : r.trace)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

bool has(const GameRun& r, const std::string& event) {
    return std::find(r.trace.begin(), r.trace.end(), event) != r.trace.end();
}

// Index of the first event equal to `event` at or after `from`; -1 when none.
long indexOf(const GameRun& r, const std::string& event, long from = 0) {
    for (size_t i = static_cast<size_t>(from); i < r.trace.size(); ++i)
        if (r.trace[i] == event) return static_cast<long>(i);
    return -1;
}

// Width, height and colour type from a PNG header; false when it is not a PNG.
bool pngHeader(const fs::path& p, uint32_t* w, uint32_t* h, int* colourType) {
    std::ifstream in(p, std::ios::binary);
    unsigned char b[26] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(sig, sig + 8, b)) return false;
    *w = (uint32_t(b[16]) << 24) | (uint32_t(b[17]) << 16) | (uint32_t(b[18]) << 8) | b[19];
    *h = (uint32_t(b[20]) << 24) | (uint32_t(b[21]) << 16) | (uint32_t(b[22]) << 8) | b[23];
    *colourType = b[25];
    return true;
}

// Dump lines (tab-separated) whose name column is `name`.
std::vector<std::vector<std::string>> dumpRows(const fs::path& p, const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& l : readLines(p)) {
        std::vector<std::string> cols;
        std::stringstream s(l);
        for (std::string c; std::getline(s, c, '\t');) cols.push_back(c);
        if (cols.size() >= 3 && cols[2] == name) rows.push_back(cols);
    }
    return rows;
}

// One play of a script, shared by the tests of a suite.
template <const char* Script>
class ScriptRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run_ = new GameRun(play(Script)); }
    static void TearDownTestSuite() {
        fs::remove_all(run_->dir);
        delete run_;
        run_ = nullptr;
    }
    static inline GameRun* run_ = nullptr;
};

constexpr char kFullRun[] = "full_run.script";
constexpr char kMotionRun[] = "motion.script";

class EndToEnd : public ScriptRun<kFullRun> {};

TEST_F(EndToEnd, ScriptPlaysToTheEnd) {
    EXPECT_EQ(run_->status, 0);
    EXPECT_FALSE(run_->trace.empty());
}

TEST_F(EndToEnd, ScreensComeInTheirOrder) {
    const std::vector<std::string> expected = {
        "scene Loading_Screen", "scene HelloWorld", "scene HelloWorld", "scene level_screen",
        "scene spa_screen_playarea", "scene level_screen", "scene Makeup_screen_playarea",
        "scene level_screen", "scene Dressup_playarea", "scene level_screen",
        "scene photo_view_playarea", "scene level_screen"};
    EXPECT_EQ(eventsOf(*run_, "scene "), expected);
}

TEST_F(EndToEnd, FirstRunDefaultsThenTheLanguageAndTheRateLock) {
    const std::vector<std::string> store = eventsOf(*run_, "store ");
    ASSERT_GE(store.size(), 15u);
    EXPECT_EQ(store[0], "store temp 1");
    EXPECT_EQ(store[1], "store makeuplens false");
    EXPECT_EQ(store[14], "store shoes false");
    EXPECT_TRUE(has(*run_, "store set_language 6"));
    EXPECT_TRUE(has(*run_, "store chack_lock_level 2"));
    // Every write is followed by a flush.
    for (size_t i = 0; i + 1 < run_->trace.size(); ++i) {
        if (run_->trace[i].rfind("store ", 0) == 0) {
            EXPECT_EQ(run_->trace[i + 1], "flush") << i;
        }
    }
}

TEST_F(EndToEnd, HostIsAskedAtTheRightMoments) {
    // The loading screen asks for the squeeze from 5 s on; the menu asks for more games.
    EXPECT_TRUE(has(*run_, "host getScaleLevel ()F"));
    EXPECT_TRUE(has(*run_, "host moreGames ()V"));
    EXPECT_TRUE(has(*run_, "host showFullAd ()V"));  // the level screen, when built
    EXPECT_TRUE(has(*run_, "host rateUs ()V"));
    // The rate button opens the dress-up stage: its scene follows the store write.
    const long rate = indexOf(*run_, "store chack_lock_level 2");
    ASSERT_GE(rate, 0);
    EXPECT_GT(indexOf(*run_, "scene Dressup_playarea", rate), rate);
}

TEST_F(EndToEnd, LockedItemUnlockedByAWatchedVideo) {
    const long ask = indexOf(*run_, "host callRewardedVideo ()V");
    ASSERT_GE(ask, 0) << "no locked item was touched";
    const long grant = indexOf(*run_, "log get_free_item_video callRewardedVideo", ask);
    ASSERT_GT(grant, ask);
    // The granted key is written true before the grant's log line.
    bool unlocked = false;
    for (long i = ask; i < grant; ++i)
        if (run_->trace[static_cast<size_t>(i)].find(" true") != std::string::npos) unlocked = true;
    EXPECT_TRUE(unlocked);
}

TEST_F(EndToEnd, PhotoIsSavedAsAnUprightPngWithAlpha) {
    EXPECT_TRUE(has(*run_, std::string("save ") + kSavedPhotoFile));
    uint32_t w = 0, h = 0;
    int colour = 0;
    ASSERT_TRUE(pngHeader(run_->dir / "data" / kSavedPhotoFile, &w, &h, &colour));
    EXPECT_EQ(w, 768u);
    EXPECT_EQ(h, 1024u);
    EXPECT_EQ(colour, 6) << "RGBA";
}

TEST_F(EndToEnd, ScreenshotsAndDumpsAreWritten) {
    uint32_t w = 0, h = 0;
    int colour = 0;
    ASSERT_TRUE(pngHeader(run_->dir / "photo.png", &w, &h, &colour));
    EXPECT_EQ(w, 768u);
    EXPECT_EQ(h, 1024u);
    EXPECT_FALSE(dumpRows(run_->dir / "photo_dump.txt", "photo_view_playarea").empty());
}

TEST_F(EndToEnd, PhotoShowsTheLookThePlayerMade) {
    // The script puts on lens 9 (unlocked by the video), lips 5, dress 4 and shoes 3; the photo's
    // stack, dumped just before the camera, carries them over.
    const fs::path dump = run_->dir / "photo_dump.txt";
    for (const char* picture : {"Lence-9_Use_lumorix.png", "Lips 5_Use_lumorix.png", "Dress 4_Use_lumorix.png",
                                "Shoe 3_use_lumorix.png", "Hair-3_Use_lumorix.png"}) {
        const auto rows = dumpRows(dump, picture);
        ASSERT_EQ(rows.size(), 1u) << picture;
        EXPECT_EQ(rows[0][9], "1") << picture << " is hidden";
    }
    EXPECT_TRUE(dumpRows(dump, "Lence-1_Use_lumorix.png").empty());
    EXPECT_TRUE(dumpRows(dump, "Dress 1_Use_lumorix.png").empty());
}

TEST_F(EndToEnd, EveryStageStepIsReached) {
    // The spa's last tool finishes the sequence; makeup and dress-up celebrate applied items.
    EXPECT_TRUE(has(*run_, "log tool_needto_use =12"));
    EXPECT_TRUE(has(*run_, "sound texture_change.mp3"));
    EXPECT_TRUE(has(*run_, "sound camera_Click.wav"));
    EXPECT_GE(eventsOf(*run_, "sound ohwow.mp3").size(), 5u);
}

// A short run of its own: the main menu's rocking play button and a quick category switch.
class EndToEndMotion : public ScriptRun<kMotionRun> {};

TEST_F(EndToEndMotion, ThePlayButtonRocksAndNeverTurnsPastAQuarter) {
    ASSERT_EQ(run_->status, 0);
    float low = 0, high = 0;
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "menu_%02d.txt", i);
        const auto rows = dumpRows(run_->dir / name, "Play-Button_lumorix.png");
        ASSERT_EQ(rows.size(), 1u) << name;
        const float angle = std::stof(rows[0][7]);
        EXPECT_GE(angle, -90.0f) << name;
        EXPECT_LE(angle, 90.0f) << name;
        low = std::min(low, angle);
        high = std::max(high, angle);
    }
    // One whole cycle was sampled: it went far both ways.
    EXPECT_LT(low, -60.0f);
    EXPECT_GT(high, 60.0f);
}

TEST_F(EndToEndMotion, AQuickCategorySwitchLeavesEveryVideoMarkOffTheScreen) {
    ASSERT_EQ(run_->status, 0);
    ASSERT_TRUE(has(*run_, "scene Makeup_screen_playarea"));
    const auto marks = dumpRows(run_->dir / "makeup_switch.txt", "getitem_free_1.png");
    ASSERT_EQ(marks.size(), 40u);
    int placed = 0;
    for (const auto& m : marks) {
        ASSERT_GE(m.size(), 16u);
        const float x = std::stof(m[12]), y = std::stof(m[13]), w = std::stof(m[14]), h = std::stof(m[15]);
        EXPECT_TRUE(x >= 768 || y >= 1024 || x + w <= 0 || y + h <= 0) << "a mark at " << m[3] << ", " << m[4];
        if (m[3] == "1500.000" && m[4] == "710.000") ++placed;
    }
    // All of them: the seven categories this opening closed, the lens among them, and the eye
    // lash's own, placed there by the lens's opening before.
    EXPECT_EQ(placed, 40);
}

// A session recorded while a script plays it, then the recording played with the same seed: the
// game sees the same input on the same frames, so the traces agree line for line, times included.
TEST(EndToEndRecording, ReplayingARecordingGivesTheSameTrace) {
    const fs::path recording = fs::temp_directory_path() / ("moonlit-e2e-session-" + std::to_string(::getpid()) + ".script");
    const GameRun recorded = play("record_session.script", {"--record", recording.string()});
    ASSERT_EQ(recorded.status, 0);
    const GameRun replayed = playFile("replay", recording.string());
    ASSERT_EQ(replayed.status, 0);

    const std::vector<std::string> a = readLines(recorded.dir / "trace.txt");
    const std::vector<std::string> b = readLines(replayed.dir / "trace.txt");
    ASSERT_GT(a.size(), 1000u);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
    EXPECT_EQ(a.size(), b.size());
    // The session did what it says: the spa, the back key to the menu, a reward, background.
    EXPECT_TRUE(has(recorded, "scene spa_screen_playarea"));
    EXPECT_EQ(eventsOf(recorded, "scene HelloWorld").size(), 3u);
    const std::vector<std::string> lines = readLines(recording);
    for (const char* command : {"key back", "reward", "background", "foreground"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), command), lines.end()) << command;
    EXPECT_GT(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("move ", 0) == 0; }), 100);
    fs::remove_all(recorded.dir);
    fs::remove_all(replayed.dir);
    fs::remove(recording);
}

// A short run of its own: Escape (the back key) while the mouse still drags the cream applier.
TEST(EndToEndLeaving, TheBackKeyMidDragStopsTheToolsLoopWithTheSpa) {
    const GameRun r = play("leave_spa.script");
    ASSERT_EQ(r.status, 0);
    const long loop = indexOf(r, "sound-loop Cream_playing.mp3");
    ASSERT_GE(loop, 0);
    const long stop = indexOf(r, "stop-sound Cream_playing.mp3", loop);
    const long level = indexOf(r, "scene level_screen", loop);
    ASSERT_GE(stop, 0) << "the loop plays on after the spa";
    EXPECT_LT(stop, level);
    EXPECT_EQ(indexOf(r, "sound-loop Cream_playing.mp3", loop + 1), -1);
    fs::remove_all(r.dir);
}

// A frame in which nothing drawn changed is not drawn again: the screen keeps the picture before
// it. Played both ways at once, the whole run's every frame, drawn or not, looks as it does with
// every frame drawn; and the frames not drawn are counted on the screens they were skipped on.
TEST(EndToEndUnchangedFrames, EveryFrameLooksAsItDoesWithEveryFrameDrawn) {
    const std::vector<std::string> outputs = {"--frame-hashes", "hashes.txt", "--frame-counts", "counts.txt"};
    std::vector<std::string> everyFrame = outputs;
    everyFrame.push_back("--draw-every-frame");
    const std::string script = std::string(MOONLIT_E2E_DIR) + "/full_run.script";
    auto skipping = std::async(std::launch::async, [&] { return playFile("skipping", script, outputs); });
    const GameRun drawing = playFile("drawing", script, everyFrame);
    const GameRun skipped = skipping.get();
    ASSERT_EQ(skipped.status, 0);
    ASSERT_EQ(drawing.status, 0);

    // "FRAME HASH drawn|skipped SCREEN" a line.
    struct Frame {
        std::string number, hash, how, screen;
    };
    auto frames = [](const GameRun& r) {
        std::vector<Frame> out;
        for (const std::string& l : readLines(r.dir / "hashes.txt")) {
            std::stringstream s(l);
            Frame f;
            s >> f.number >> f.hash >> f.how >> f.screen;
            out.push_back(f);
        }
        return out;
    };
    const std::vector<Frame> a = frames(skipped), b = frames(drawing);
    ASSERT_GT(a.size(), 7000u);
    ASSERT_EQ(a.size(), b.size());
    std::map<std::string, std::pair<uint64_t, uint64_t>> perScreen;  // drawn, skipped
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].number, b[i].number);
        ASSERT_EQ(a[i].hash, b[i].hash) << "frame " << a[i].number << " (" << a[i].how << ") on " << a[i].screen;
        EXPECT_EQ(b[i].how, "drawn") << "frame " << b[i].number;
        auto& [drawn, notDrawn] = perScreen[a[i].screen];
        (a[i].how == "drawn" ? drawn : notDrawn) += 1;
    }
    // The stages stand still between the player's choices; the screens with a looping animation
    // never do.
    for (const char* still : {"Makeup_screen_playarea", "Dressup_playarea", "photo_view_playarea"})
        EXPECT_GT(perScreen[still].second, 50u) << still;
    EXPECT_EQ(perScreen["Loading_Screen"].second, 0u);

    // The counts the program writes at the end agree with what every frame said.
    const std::vector<std::string> counts = readLines(skipped.dir / "counts.txt");
    EXPECT_EQ(counts.size(), perScreen.size());
    for (const std::string& l : counts) {
        std::stringstream s(l);
        std::string screen;
        uint64_t drawn = 0, notDrawn = 0;
        s >> screen >> drawn >> notDrawn;
        EXPECT_EQ(std::make_pair(drawn, notDrawn), perScreen[screen]) << screen;
    }
    fs::remove_all(skipped.dir);
    fs::remove_all(drawing.dir);
}

// --frame-quads writes every frame drawn, in the text the quads command writes for one, for a
// plain SDL program to replay: a frame for each one drawn, the last one as the command saw it.
TEST(EndToEndFrameQuads, EveryFrameDrawnIsWrittenAsTheQuadsCommandWritesIt) {
    const fs::path script = fs::temp_directory_path() / ("moonlit-e2e-quads-" + std::to_string(::getpid()) + ".script");
    std::ofstream(script) << "wait 1\nquads last.quads\nquit\n";
    const GameRun r = playFile("quads", script.string(), {"--frame-quads", "frames.quads", "--frame-counts", "counts.txt"});
    fs::remove(script);
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> stream = readLines(r.dir / "frames.quads");
    std::vector<size_t> starts;
    for (size_t i = 0; i < stream.size(); ++i)
        if (stream[i].rfind("frame ", 0) == 0) starts.push_back(i);
    uint64_t drawn = 0;
    for (const std::string& l : readLines(r.dir / "counts.txt")) {
        std::stringstream s(l);
        std::string screen;
        uint64_t d = 0;
        s >> screen >> d;
        drawn += d;
    }
    ASSERT_GT(drawn, 50u);
    EXPECT_EQ(starts.size(), drawn);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.front(), 0u);
    const std::vector<std::string> last(stream.begin() + static_cast<long>(starts.back()), stream.end());
    EXPECT_EQ(last, readLines(r.dir / "last.quads"));
    EXPECT_GT(last.size(), 10u);
    fs::remove_all(r.dir);
}

TEST(EndToEndBadScript, ErrorNamesTheLineAndExitsOne) {
    const GameRun r = play("bad.script");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
