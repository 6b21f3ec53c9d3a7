// How a run of the desktop program ends: a signal ends it at the next frame with the store
// flushed and the trace closed; a trace or log the disk could not take is reported and leaves no
// half file; what a killed run left behind is cleaned at the next start; a display that does not
// answer, or cannot make an OpenGL context, ends in a clear message instead of a crash or a run
// nobody sees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"
#include "saved_photo.h"
#include "store_lock.h"

namespace fs = std::filesystem;

namespace {

class ProgramEnd : public reliability::ProgramTest {
protected:
    ProgramEnd() : ProgramTest("/tmp/moonlit-end-XXXXXX") {}
    std::string names(const std::string& d) const {
        std::set<std::string> all;
        for (const auto& e : fs::directory_iterator(d)) all.insert(e.path().filename().string());
        std::string out;
        for (const auto& n : all) out += n + " ";
        return out;
    }
    static reliability::ProgramRun run(const std::vector<std::string>& args, bool withoutDisplay = true,
                                       const std::function<void()>& inChild = nullptr) {
        return runAsGiven(args, withoutDisplay, inChild);
    }
};

// The trace goes into a FIFO we read: once the game is running (its first lines came) the signal
// is sent, and the rest of the trace shows how the run ended.
TEST_F(ProgramEnd, SignalEndsAHeadlessRunWithTheStoreFlushed) {
#ifdef MOONLIT_PROGRAM
    const std::string script = file("long.txt", "wait 9000\n");
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        const std::string data = dir_ + "/data" + std::to_string(signo);
        const std::string fifo = dir_ + "/trace" + std::to_string(signo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const pid_t pid = reliability::startProgram(
            MOONLIT_PROGRAM, {"--headless", "--data-dir", data, "--script", script, "--trace", fifo});
        std::FILE* trace = std::fopen(fifo.c_str(), "r");
        ASSERT_NE(trace, nullptr);
        char line[4096];
        std::string last;
        int lines = 0;
        while (std::fgets(line, sizeof line, trace)) {
            last = line;
            // Well into the loading screen: the game runs its frames.
            if (++lines == 20) kill(pid, signo);
        }
        std::fclose(trace);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signo);
        EXPECT_GE(lines, 20);
        EXPECT_NE(last.find("flush"), std::string::npos) << last;  // the store's last flush, then the end

        // The store is whole and holds the first-run writes.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((data + "/settings.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'temp'", -1, &st, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
#endif
}

// A stop asked for while another program holds the store: the open's wait, its tries and the last
// flush give up within a second of it, and the saved unlocks are untouched.
TEST_F(ProgramEnd, StopDuringALockedStartIsHeededWithinASecond) {
#ifdef MOONLIT_PROGRAM
    const std::string data = dir_ + "/data";
    ASSERT_EQ(run({"--headless", "--data-dir", data, "--script", file("quick.txt", "frames 2\n")}).code(), 0);
    const std::string store = data + "/settings.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value = 1 WHERE key = 'dress'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    reliability::StoreLock lock(store);
    ASSERT_TRUE(lock.held());

    const std::string fifo = dir_ + "/trace";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = reliability::startProgram(MOONLIT_PROGRAM, {"--headless", "--data-dir", data, "--script",
                                                                  file("long.txt", "wait 9000\n"), "--trace", fifo});
    std::FILE* trace = std::fopen(fifo.c_str(), "r");
    ASSERT_NE(trace, nullptr);
    char line[4096];
    ASSERT_NE(std::fgets(line, sizeof line, trace), nullptr);  // it has started
    const auto asked = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    while (std::fgets(line, sizeof line, trace)) {
    }
    std::fclose(trace);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    std::printf("stop during a locked start: ended %.2f s after SIGTERM\n", seconds);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_LT(seconds, 3.0 * MOONLIT_TIMEOUT_SCALE);  // 16.6 s when every wait ran its course
    lock.release();

    ASSERT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'dress'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
#endif
}

// A stop asked for while an output's FIFO waits for its reader ends the run as a stop (exit
// 143), not as a refused name after the wait (exit 2, "no program reads it").
TEST_F(ProgramEnd, StopWhileAFifoWaitsForItsReaderIsAStop) {
#ifdef MOONLIT_PROGRAM
    for (const char* option : {"--trace", "--log", "--record"}) {
        SCOPED_TRACE(option);
        const std::string fifo = dir_ + "/fifo" + option;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int said = -1;
        const pid_t pid = reliability::startProgram(
            MOONLIT_PROGRAM, {"--headless", "--data-dir", dir_ + "/data", "--script", file("quick.txt", "frames 2\n"), option, fifo},
            &said);
        ASSERT_TRUE(reliability::waitForHandler(pid, SIGTERM));
        kill(pid, SIGTERM);
        const std::string output = reliability::readToEnd(said);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << output;
        EXPECT_EQ(output.find("no program reads it"), std::string::npos) << output;
    }
#endif
}

// Trace and log on a "full disk" (a file size limit): the run says so once, when it happens, and
// exits 1; the file keeps every whole line that fitted, none cut off.
TEST_F(ProgramEnd, TraceOrLogTheDiskCannotTakeIsReported) {
    const std::string script = file("run.txt", "wait 12\ntap 288 300\nwait 2\n");
    struct Case {
        const char* option;
        const char* says;
    } cases[] = {{"--trace", "cannot write trace file"}, {"--log", "cannot write log file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const std::string out = dir_ + "/out";
        fs::create_directories(out);
        const auto r = run({"--headless", "--data-dir", dir_ + "/data", "--script", script, "--verbose", c.option,
                            out + "/file.txt"},
                           true, [] { reliability::limitFileSize(4096); });
        ASSERT_TRUE(r.exited()) << r.status << "\n" << r.output;
        EXPECT_EQ(r.code(), 1) << r.output;
        const std::string said = std::string("moonlit_style_show: ") + c.says + " " + out + "/file.txt: File too large";
        const size_t at = r.output.find(said);
        EXPECT_NE(at, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(said, at + 1), std::string::npos) << "said more than once:\n" << r.output;
        EXPECT_EQ(names(out), "file.txt ");
        std::ifstream in(out + "/file.txt", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(kept.size(), 3000u);
        EXPECT_LE(kept.size(), 4096u);
        EXPECT_EQ(kept.back(), '\n');
        fs::remove_all(out);
    }
}

// Temporaries of whole-file outputs a killed run left (a photo save, a store being made) are
// removed at the next start, and said; everything else in the folder stays, a log or trace
// of a crashed run among them.
TEST_F(ProgramEnd, StaleTemporariesAreCleanedAtStart) {
    const std::string data = dir_ + "/data";
    fs::create_directories(data);
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    const std::string photoLeft = std::string(kSavedPhotoFile) + ".tmp-Ab12Cd";
    for (const std::string& name : {photoLeft, std::string("settings.sqlite.tmp-Zz9Yy8"), std::string("keep.txt"),
                                    std::string("trace.txt.tmp-Ab12Cd")}) {
        std::ofstream(data + "/" + name) << "left";
        utimes((data + "/" + name).c_str(), old);
    }
    const auto r = run({"--headless", "--data-dir", data, "--script", file("quick.txt", "frames 2\n")});
    EXPECT_EQ(r.code(), 0) << r.output;
    EXPECT_EQ(names(data), "keep.txt settings.sqlite trace.txt.tmp-Ab12Cd ");
    for (const std::string& name : {photoLeft, std::string("settings.sqlite.tmp-Zz9Yy8")})
        EXPECT_NE(r.output.find("removed " + data + "/" + name), std::string::npos) << r.output;
}

// A display that does not answer: without --headless that is an error, not an invisible run.
TEST_F(ProgramEnd, DisplayThatDoesNotAnswerIsAnError) {
    const auto r = run({"--data-dir", dir_ + "/data", "--script", file("quick.txt", "frames 2\n")}, false, [] {
        setenv("DISPLAY", ":207", 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    });
    ASSERT_TRUE(r.exited()) << r.status << "\n" << r.output;
    EXPECT_EQ(r.code(), 1) << r.output;
    EXPECT_NE(r.output.find("moonlit_style_show: cannot open a window: no display answers at DISPLAY=:207"),
              std::string::npos)
        << r.output;
}

// A real display whose OpenGL driver cannot be loaded: the context request fails on the display,
// whose error must not end the process (Xlib's own handler calls exit()); the game draws with
// the software renderer instead and the script runs to its end.
TEST_F(ProgramEnd, DisplayWithoutOpenGLDriverStillRuns) {
    if (access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
#ifdef MOONLIT_PROGRAM
    const std::string shot = dir_ + "/shot.png";
    const auto r = reliability::runProgram(
        "/usr/bin/xvfb-run",
        {"-a", "-s", "-screen 0 800x1000x24", MOONLIT_PROGRAM, "--data-dir", dir_ + "/data", "--verbose", "--script",
         file("shot.txt", "wait 1\nscreenshot " + shot + "\n")},
        false, "", [] { setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1); });
    ASSERT_TRUE(r.exited()) << r.status << "\n" << r.output;
    EXPECT_EQ(r.code(), 0) << r.output;
    EXPECT_EQ(r.output.find("X Error of failed request"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("renderer software"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(shot));
#endif
}

}  // namespace
