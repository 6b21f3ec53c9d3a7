// Bad input to the desktop program: unknown options and script commands, bad numbers, missing
// or unusable files. Each is refused with one clear message naming what was wrong and exit
// status 2 (the command line) or 1 (the script), never with a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

class BadInput : public reliability::ProgramTest {
protected:
    BadInput() : ProgramTest("/tmp/moonlit-input-XXXXXX") {}
    // The program on a fresh data folder (headless unless asked otherwise), `args` after that.
    reliability::ProgramRun run(std::vector<std::string> args, bool headless = true) {
        std::vector<std::string> all = {"--data-dir", dir_ + "/data"};
        if (headless) all.push_back("--headless");
        all.insert(all.end(), args.begin(), args.end());
        return runAsGiven(all);
    }
};

struct Refusal {
    std::vector<std::string> args;
    int code;
    std::string says;
};

void expectRefused(const reliability::ProgramRun& r, const Refusal& c) {
    ASSERT_TRUE(r.exited()) << "did not exit normally, status " << r.status << "\n" << r.output;
    EXPECT_EQ(r.code(), c.code) << r.output;
    EXPECT_NE(r.output.find(std::string("moonlit_style_show: ")), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
}

TEST_F(BadInput, CommandLineIsRefusedWithStatusTwo) {
    const std::string script = file("ok.txt", "wait 0.1\n");
    const std::string blocker = file("blocker", "a file, not a folder");
    const Refusal cases[] = {
        {{"--nope"}, 2, "unknown option --nope"},
        {{"play"}, 2, "unknown option play"},
        {{"--seed"}, 2, "missing value for --seed"},
        {{"--seed", "lots"}, 2, "--seed wants a whole number, got 'lots'"},
        {{"--seed", "99999999999999999999999"}, 2, "--seed wants a whole number"},
        {{"--seed", "-1"}, 2, "--seed wants a whole number"},
        {{"--window", "0x0"}, 2, "--window wants WIDTHxHEIGHT"},
        {{"--window", "800x"}, 2, "--window wants WIDTHxHEIGHT"},
        {{"--banner", "nan"}, 2, "--banner wants a factor in (0, 1]"},
        {{"--banner", "1e999"}, 2, "--banner wants a factor in (0, 1]"},
        {{"--lang", "xx-YY"}, 2, "--lang wants a two-letter ISO 639-1 code"},
        {{"--script", dir_ + "/missing.txt"}, 2, "cannot read script " + dir_ + "/missing.txt"},
        {{"--script", dir_}, 2, "cannot read script " + dir_},
        {{"--script", script, "--assets", dir_ + "/no-assets"}, 2, "no resource folder at " + dir_ + "/no-assets"},
        {{"--script", script, "--log", dir_ + "/no/such/folder/log.txt"}, 2, "cannot write log file"},
        {{"--script", script, "--trace", dir_ + "/no/such/folder/trace.txt"}, 2, "cannot write trace file"},
        // Empty names would quietly mean the real home store, or no log at all.
        {{"--script", script, "--data-dir", ""}, 2, "--data-dir wants a name, got an empty one"},
        {{"--script", script, "--log", ""}, 2, "--log wants a name"},
        {{"--script", script, "--trace", ""}, 2, "--trace wants a name"},
        {{"--script", script, "--data-dir", dir_ + "/" + std::string(500, 'd')}, 2,
         "too long for the settings store"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        expectRefused(run(c.args), c);
    }
    // A file where the data folder should be; and --headless with nothing to play.
    expectRefused(runAsGiven({"--data-dir", blocker, "--headless", "--script", script}),
                  {{}, 2, "cannot use data folder " + blocker});
    expectRefused(run({"--seed", "3"}), {{}, 2, "--headless plays a script: add --script FILE"});
}

TEST_F(BadInput, ScriptIsRefusedWithStatusOneAndItsLine) {
    const Refusal cases[] = {
        {{"wait 1\nfly 3 4\n"}, 1, "line 2: unknown command 'fly'"},
        {{"tap 100\n"}, 1, "line 1: tap wants X Y"},
        {{"tap 1e999 3\n"}, 1, "line 1: tap wants X Y"},
        {{"wait nan\n"}, 1, "line 1: wait wants seconds"},
        {{"wait 100000\n"}, 1, "line 1: wait wants seconds"},
        {{"frames -5\n"}, 1, "line 1: frames wants a count"},
        {{"drag 0 0 1 1 0\n"}, 1, "line 1: drag wants X1 Y1 X2 Y2 STEPS"},
        {{"key 99999999999\n"}, 1, "line 1: key wants 'back' or a key code"},
        {{"quit now\n"}, 1, "line 1: quit takes no argument"},
        {{std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\n"}, 1, "line 1: unknown command"},
    };
    int n = 0;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args.front());
        const std::string script = file("bad" + std::to_string(n++) + ".txt", c.args.front());
        expectRefused(run({"--script", script}), c);
    }
}

// Commands that parse but fail while the game runs stop the run with their line number.
TEST_F(BadInput, FailedScriptCommandStopsTheRunWithStatusOne) {
    const std::string shot = file("shot.txt", "wait 0.5\nscreenshot " + dir_ + "/no/such/folder/shot.png\nwait 1\n");
    expectRefused(run({"--script", shot}), {{}, 1, "line 2: cannot write screenshot"});
    const std::string dump = file("dump.txt", "wait 0.5\n\ndump " + dir_ + "/no/such/folder/scene.txt\n");
    expectRefused(run({"--script", dump}), {{}, 1, "line 3: cannot write dump"});
}

// A screenshot or dump never replaces what is not a regular file: a link stays a link (and what
// it points to stays as it was), a FIFO stays a FIFO.
TEST_F(BadInput, ScriptWritesOnlyRegularFilesOrNewNames) {
    const std::string target = file("target.png", "keep me");
    fs::create_symlink(target, dir_ + "/link.png");
    ASSERT_EQ(mkfifo((dir_ + "/fifo.png").c_str(), 0600), 0);
    const Refusal cases[] = {
        {{"screenshot " + dir_ + "/link.png"}, 1, "line 2: cannot write screenshot " + dir_ + "/link.png: it is a symbolic link"},
        {{"screenshot " + dir_ + "/fifo.png"}, 1, "line 2: cannot write screenshot " + dir_ + "/fifo.png: it is not a regular file"},
        {{"dump " + dir_ + "/link.png"}, 1, "line 2: cannot write dump " + dir_ + "/link.png: it is a symbolic link"},
    };
    int n = 0;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.args.front());
        const std::string script = file("write" + std::to_string(n++) + ".txt", "wait 0.2\n" + c.args.front() + "\n");
        expectRefused(run({"--script", script}), c);
    }
    EXPECT_TRUE(fs::is_symlink(dir_ + "/link.png"));
    EXPECT_TRUE(fs::is_fifo(dir_ + "/fifo.png"));
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

// A script from a pipe is played as it is read: what came runs before the rest is written, and a
// bad line, when it comes, ends the run there with its number and exit status 1.
TEST_F(BadInput, ScriptFromAPipeIsPlayedAsItIsRead) {
#ifdef MOONLIT_PROGRAM
    int feed[2], said[2];
    ASSERT_EQ(pipe(feed), 0);
    ASSERT_EQ(pipe(said), 0);
    const std::string data = dir_ + "/data", dump = dir_ + "/scene.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(feed[0], STDIN_FILENO);
        dup2(said[1], STDOUT_FILENO);
        dup2(said[1], STDERR_FILENO);
        for (int fd : {feed[0], feed[1], said[0], said[1]}) close(fd);
        unsetenv("DISPLAY");
        execl(MOONLIT_PROGRAM, MOONLIT_PROGRAM, "--headless", "--data-dir", data.c_str(), "--script", "/dev/stdin",
              nullptr);
        _exit(127);
    }
    close(feed[0]);
    close(said[1]);
    const std::string first = "wait 0.5\ndump " + dump + "\n";
    ASSERT_EQ(write(feed[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    EXPECT_TRUE(reliability::waitForLines(dump, 1, pid)) << "the dump did not run before the rest came";
    const std::string rest = "fly away\n";
    ASSERT_EQ(write(feed[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(feed[1]);
    std::string output;
    char buf[4096];
    for (ssize_t n; (n = read(said[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<size_t>(n));
    close(said[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("moonlit_style_show: /dev/stdin: line 3: unknown command 'fly'"), std::string::npos)
        << output;
#endif
}

}  // namespace
