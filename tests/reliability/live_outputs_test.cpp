// The log, the trace and a recording are written straight to their names as the run goes: they
// are there, whole up to their last line, however the run ends (a crash, a kill, the terminal
// closing); a trace pipe whose reader goes away is said once and the run plays on to exit 1 with
// the store flushed; a recording follows the trace's rules (no links, no FIFO that nobody reads,
// exit 1 when it cannot be written) and never overwrites the script being played.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

using reliability::lines;
using reliability::readAll;
using reliability::waitForLines;

int storeInt(const std::string& path, const char* key) {
    int value = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (st && sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

class LiveOutputs : public reliability::ProgramTest {
protected:
    LiveOutputs() : ProgramTest("/tmp/moonlit-live-XXXXXX") {}
};

// Every ending leaves the trace, the log and the recording under their own names, each ending
// in a whole line, and no temporary beside them. The run is followed as `tail -f` would: the
// ending comes once the recording shows the script's tap.
TEST_F(LiveOutputs, EveryEndingLeavesTheFilesUnderTheirNames) {
#ifdef MOONLIT_PROGRAM
    const std::string script = file("long.txt", "wait 3\ntap 384 380\nwait 9000\n");
    struct Ending {
        const char* name;
        int signo;
        int exitCode;  // -1: killed by the signal
    } endings[] = {{"SIGSEGV", SIGSEGV, -1}, {"SIGABRT", SIGABRT, -1}, {"SIGKILL", SIGKILL, -1},
                   {"SIGUSR1", SIGUSR1, -1}, {"SIGHUP", SIGHUP, 128 + SIGHUP}};
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        const std::string out = dir_ + "/" + e.name;
        fs::create_directories(out);
        const pid_t pid = reliability::startProgram(MOONLIT_PROGRAM, {"--headless", "--data-dir", out + "/data", "--script", script, "--trace",
                                 out + "/trace.txt", "--log", out + "/log.txt", "--record", out + "/rec.script"});
        // The recording's four header lines, the frames before the tap and its down.
        ASSERT_TRUE(waitForLines(out + "/rec.script", 6, pid)) << readAll(out + "/rec.script");
        kill(pid, e.signo);
        int status = 0;
        waitpid(pid, &status, 0);
        if (e.exitCode < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signo) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == e.exitCode) << status;
        }
        const std::string trace = readAll(out + "/trace.txt"), log = readAll(out + "/log.txt"),
                          recording = readAll(out + "/rec.script");
        EXPECT_GE(lines(trace), 30);
        EXPECT_EQ(trace.back(), '\n');
        EXPECT_EQ(trace.rfind("0.000 log moonlit_style_show starting", 0), 0u) << trace.substr(0, 200);
        EXPECT_NE(log.find("moonlit_style_show starting\n"), std::string::npos) << log;
        EXPECT_EQ(recording.rfind("# moonlit_style_show recording", 0), 0u) << recording;
        EXPECT_NE(recording.find("\ndown 384 380\n"), std::string::npos) << recording;
        for (const auto& entry : fs::directory_iterator(out))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
#endif
}

// `--trace /dev/stdout | head -3`: the reader goes after three lines. The game plays on to the
// end of the script, says the broken pipe once, flushes the store and exits 1.
TEST_F(LiveOutputs, TracePipeWhoseReaderGoesAwayIsSaidOnce) {
#ifdef MOONLIT_PROGRAM
    const std::string data = dir_ + "/data";
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        unsetenv("DISPLAY");
        execl(MOONLIT_PROGRAM, MOONLIT_PROGRAM, "--headless", "--data-dir", data.c_str(), "--script",
              file("short.txt", "wait 3\n").c_str(), "--trace", "/dev/stdout", nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::FILE* head = fdopen(out[0], "r");
    char line[4096];
    for (int i = 0; i < 3; ++i) ASSERT_NE(std::fgets(line, sizeof line, head), nullptr);
    std::fclose(head);  // the reader goes
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << " (141 would be SIGPIPE)\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    const std::string message = "moonlit_style_show: cannot write trace file /dev/stdout: Broken pipe\n";
    EXPECT_EQ(said, message);
    EXPECT_EQ(storeInt(data + "/settings.sqlite", "temp"), 1);
#endif
}

// A recording is written by the trace's rules, and never over the script it records.
TEST_F(LiveOutputs, RecordingFollowsTheOutputRules) {
    const std::string script = file("play.script", "wait 0.5\ntap 100 100\n");
    const std::string target = file("target.txt", "keep me");
    fs::create_symlink(target, dir_ + "/link.script");
    fs::create_directory(dir_ + "/folder");
    ASSERT_EQ(mkfifo((dir_ + "/fifo.script").c_str(), 0600), 0);
    struct Case {
        std::string record;
        int code;
        std::string says;
    } cases[] = {
        {dir_ + "/link.script", 2, "cannot write recording " + dir_ + "/link.script: it is a symbolic link"},
        {dir_ + "/folder", 2, "cannot write recording " + dir_ + "/folder: it is a folder"},
        {script, 2, "cannot write recording " + script + ": it is the script being played"},
        {dir_ + "/./play.script", 2, "it is the script being played"},
        {dir_ + "/fifo.script", 2, "cannot write recording " + dir_ + "/fifo.script: no program reads it"},
        {"/dev/full", 1, "cannot write recording /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto r = runAsGiven({"--headless", "--data-dir", dir_ + "/data", "--script", script, "--record", c.record});
        ASSERT_TRUE(r.exited()) << r.status << "\n" << r.output;
        EXPECT_EQ(r.code(), c.code) << r.output;
        EXPECT_NE(r.output.find("moonlit_style_show: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(readAll(target), "keep me");
    EXPECT_EQ(readAll(script), "wait 0.5\ntap 100 100\n");
    EXPECT_TRUE(fs::is_fifo(dir_ + "/fifo.script"));
}

}  // namespace
