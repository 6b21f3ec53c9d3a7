// The command line and the script language: what they accept and what they refuse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/script.h"

namespace {

// Hands argument lists to parseOptions and script text to parseScript, then checks both the result
// and the error text. Refusals are tables that pair an input with a piece of the message, so the
// wording around that piece can change without breaking a test. Scripts that parse go on to
// runScript, which calls a ScriptDriver; the Recorder here takes that role and turns the calls
// into lines of text, so their order can be compared.
struct BadArgs {
    std::vector<std::string> args;
    const char* mentions;
};

TEST(Options, RefusesBadArguments) {
    // The banner range is open at 0 and closed at 1. "nan" has its own case because every ordered
    // comparison with it is false, so a test for "too small or too large" would let it through.
    // "12abc" catches a number reader that stops at the first letter.
    const BadArgs cases[] = {
        {{"--nope"}, "unknown option --nope"},
        {{"--seed"}, "missing value for --seed"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--banner", "0"}, "(0, 1]"},
        {{"--banner", "1.5"}, "(0, 1]"},
        {{"--banner", "nan"}, "(0, 1]"},
        {{"--banner", "-0.5"}, "(0, 1]"},
        {{"--window", "800"}, "--window"},
        {{"--window", "10x10"}, "--window"},
        {{"--lang", "english"}, "--lang"},
        {{"--script", "/no/such/script.txt"}, "cannot read script"},
        {{"--ads", "sometimes"}, "--ads wants 'always' or 'never'"},
        {{"--record"}, "missing value for --record"},
    };
    for (const BadArgs& c : cases) {
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, &error).has_value()) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(Options, ReadsEveryOption) {
    std::string error;
    auto o = parseOptions({"--data-dir", "/tmp/d", "--assets", "/tmp/a", "--lang", "ja", "--banner",
                           "0.9", "--seed", "42", "--window", "600x800", "--headless", "--log", "l.txt",
                           "--trace", "t.txt"},
                          &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->assetsDir, "/tmp/a");
    EXPECT_EQ(o->lang, "ja");
    EXPECT_FLOAT_EQ(o->banner, 0.9f);
    EXPECT_TRUE(o->bannerSet);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->windowWidth, 600);
    EXPECT_EQ(o->windowHeight, 800);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->logFile, "l.txt");
    EXPECT_EQ(o->traceFile, "t.txt");
    // Options left out of the list keep their defaults.
    EXPECT_TRUE(o->recordFile.empty());
    EXPECT_FALSE(o->verbose);
    EXPECT_EQ(o->ads, AdCap::Policy::Capped);

    o = parseOptions({"--record", "r.script", "--verbose", "--ads", "always"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->recordFile, "r.script");
    EXPECT_TRUE(o->verbose);
    EXPECT_EQ(o->ads, AdCap::Policy::Always);
}

TEST(Options, HelpListsEveryOptionTheParserTakesAndTheKeys) {
    const std::string help = usageText();
    // An empty sample marks an option that takes no value, so its name is passed alone. The two
    // leading spaces tie the match to the indented option list.
    for (const auto& [name, sample] : optionSamples()) {
        EXPECT_NE(help.find("  " + name), std::string::npos) << name;
        std::vector<std::string> args = {name};
        if (!sample.empty()) args.push_back(sample);
        std::string error;
        EXPECT_TRUE(parseOptions(args, &error).has_value()) << name << ": " << error;
    }
    for (const char* key : {"F1", "F11", "Esc"}) EXPECT_NE(help.find(key), std::string::npos) << key;
    // One line each: no line of the option list wraps past a terminal's width.
    size_t start = 0;
    // The length leaves out the newline itself, and text after the last newline is not measured.
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 110u) << help.substr(start, end - start);
}

TEST(Script, RefusesBadLinesWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1\njump 3 4\n", "line 2: unknown command 'jump'"},
        {"tap 10\n", "line 1: tap wants X Y"},
        {"tap 10 abc\n", "line 1: tap wants X Y"},
        {"\n\nwait -1\n", "line 3: wait"},
        {"wait inf\n", "line 1: wait"},
        {"frames 1.5\n", "line 1: frames"},
        {"drag 0 0 10 10 0\n", "line 1: drag"},
        {"key home\n", "line 1: key"},
        {"reward now\n", "line 1: reward takes no argument"},
        {"screenshot\n", "line 1: screenshot wants a file name"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(parseScript(text, &error).has_value()) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

// Records what the script asked for, frame by frame.
struct Recorder : ScriptDriver {
    std::vector<std::string> events;
    long frames = 0;
    // One event per call, not per frame; the total is kept in frames.
    void runFrames(long n) override { frames += n; events.push_back("frames " + std::to_string(n)); }
    void touchDown(float x, float y) override { events.push_back("down " + xy(x, y)); }
    void touchMove(float x, float y) override { events.push_back("move " + xy(x, y)); }
    void touchUp(float x, float y) override { events.push_back("up " + xy(x, y)); }
    void keyReleased(int code) override { events.push_back("key " + std::to_string(code)); }
    void reward() override { events.push_back("reward"); }
    void background() override { events.push_back("background"); }
    void foreground() override { events.push_back("foreground"); }
    bool screenshot(const std::string& f, std::string*) override { events.push_back("shot " + f); return true; }
    bool quads(const std::string& f, std::string*) override { events.push_back("quads " + f); return true; }
    bool clock(const std::string& f, std::string*) override { events.push_back("clock " + f); return true; }
    // Fails on purpose, giving the reason without a line number, so a test can see what the runner
    // adds.
    bool dump(const std::string& f, std::string* e) override {
        *e = "cannot write " + f;
        return false;
    }
    // The casts drop fractions, so scripts checked through this need whole-number points.
    static std::string xy(float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }
};

TEST(Script, DrivesInputFrameByFrame) {
    std::string error;
    // Half a second is 30 frames at 60 a second. The drag's 3 steps cover (30, 60) in moves of
    // (10, 20), and each touch or key event is followed by one frame. The quads and clock commands
    // take no frames.
    auto s = parseScript("# a comment\nwait 0.5  # half a second\ntap 100 200\ndrag 0 0 30 60 3\nkey back\n"
                         "quads /tmp/f.quads\nclock /tmp/c\nquit\nwait 100\n",
                         &error);
    ASSERT_TRUE(s.has_value()) << error;
    Recorder r;
    ASSERT_TRUE(runScript(*s, r, &error)) << error;
    const std::vector<std::string> expected = {
        "frames 30", "down 100,200", "frames 1", "up 100,200", "frames 1",
        "down 0,0", "frames 1", "move 10,20", "frames 1", "move 20,40", "frames 1", "move 30,60",
        "frames 1", "up 30,60", "frames 1", "key 6", "frames 1", "quads /tmp/f.quads", "clock /tmp/c"};
    EXPECT_EQ(r.events, expected);  // quit stops before the long wait
}

// A platform that owns the frame loop plays the script a step at a time: the same input, in the
// same order, with the frames due between the steps, as a whole run.
TEST(Script, PlaysAStepAtATimeAsAWholeRun) {
    std::string error;
    auto s = parseScript("frames 0\nwait 0.05\ntap 1 2\ndrag 0 0 4 8 2\nbackground\nforeground\n"
                         "reward\nscreenshot a.png\n",
                         &error);
    ASSERT_TRUE(s.has_value()) << error;
    Recorder whole;
    ASSERT_TRUE(runScript(*s, whole, &error)) << error;

    Recorder stepped;
    ScriptPlayer player(*s);
    int calls = 0;
    while (!player.finished()) {
        long due = -1;
        ASSERT_TRUE(player.advance(stepped, &due, &error)) << error;
        if (due > 0) stepped.runFrames(due);
        ASSERT_LT(++calls, 100);
    }
    EXPECT_EQ(stepped.events, whole.events);
    // Every call but the last asked for frames: none was an empty step.
    EXPECT_EQ(calls, 9);
}

TEST(Script, ReportsAFailedCommandWithItsLine) {
    std::string error;
    auto s = parseScript("wait 0\n\ndump /x/y.txt\nwait 1\n", &error);
    ASSERT_TRUE(s.has_value());
    Recorder r;
    EXPECT_FALSE(runScript(*s, r, &error));
    EXPECT_EQ(error, "line 3: cannot write /x/y.txt");
    // The failed dump ends the run: the one-second wait after it would have added 60 frames, and
    // "wait 0" adds none.
    EXPECT_EQ(r.frames, 0);
}

// Read as it is played: the same input as the parsed script, each command taken from the stream
// only when the one before is over. A bad line stops the run there, after what came before it.
TEST(Script, ReadAsItIsPlayedGivesTheSameRun) {
    const std::string text = "wait 0.05\ntap 1 2\n# note\n\ndrag 0 0 4 8 2\nreward\nscreenshot a.png\n";
    std::string error;
    auto s = parseScript(text, &error);
    ASSERT_TRUE(s.has_value()) << error;
    Recorder whole;
    ASSERT_TRUE(runScript(*s, whole, &error)) << error;

    // A stream that says how far it has been read when the driver is asked to do something.
    struct Streamed : Recorder {
        std::istringstream in;
        std::vector<std::streamoff> readTo;
        void touchDown(float x, float y) override {
            readTo.push_back(in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
            Recorder::touchDown(x, y);
        }
    } streamed;
    streamed.in.str(text);
    ScriptReader reader(streamed.in);
    ASSERT_TRUE(runScript(reader, streamed, &error)) << error;
    EXPECT_EQ(streamed.events, whole.events);
    // The tap ran with its own line read and the drag's not yet; the drag with its own only.
    ASSERT_EQ(streamed.readTo.size(), 2u);
    EXPECT_EQ(streamed.readTo[0], static_cast<std::streamoff>(text.find("# note")));
    EXPECT_EQ(streamed.readTo[1], static_cast<std::streamoff>(text.find("reward")));

    std::istringstream bad("tap 5 5\nfly away\ntap 6 6\n");
    ScriptReader badReader(bad);
    Recorder r;
    EXPECT_FALSE(runScript(badReader, r, &error));
    EXPECT_EQ(error, "line 2: unknown command 'fly'");
    EXPECT_EQ(r.events, (std::vector<std::string>{"down 5,5", "frames 1", "up 5,5", "frames 1"}));
}

// A line longer than any command is refused by its number, without being held whole; the check
// of a whole file finds the first bad line.
TEST(Script, OverlongLineIsRefused) {
    const std::string longLine = "wait 1 " + std::string(ScriptReader::kMaxLineBytes, '#');
    std::string error;
    EXPECT_FALSE(parseScript("wait 1\n" + longLine + "\nwait 1\n", &error).has_value());
    EXPECT_EQ(error, "line 2: longer than 4096 characters");
    const std::string atTheCap(ScriptReader::kMaxLineBytes, ' ');
    EXPECT_TRUE(parseScript("wait 1\n" + atTheCap + "\nwait 1", &error).has_value()) << error;

    std::istringstream file("frames 1\nframes 2\n\nfly\nframes x\n");
    EXPECT_EQ(checkScript(file), "line 4: unknown command 'fly'");
    std::istringstream good("frames 1\r\nframes 2\r\n");
    EXPECT_EQ(checkScript(good), "");
}

}  // namespace
