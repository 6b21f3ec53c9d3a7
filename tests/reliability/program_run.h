// program_run.h — runs the desktop program as a child process and collects what it said.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace reliability {

struct ProgramRun {
    int status = -1;      // raw wait status
    std::string output;   // standard output and standard error, interleaved
    bool exited() const { return WIFEXITED(status); }
    int code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Runs `program` with `args`; with withoutDisplay the child sees no DISPLAY or WAYLAND_DISPLAY.
// A non-empty workDir is the child's working folder.
// `inChild`, when given, runs in the child just before the program starts (limits, variables).
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                             bool withoutDisplay = true, const std::string& workDir = "",
                             const std::function<void()>& inChild = nullptr) {
    ProgramRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        if (withoutDisplay) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        if (inChild) inChild();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

// True once the child `pid` has ended (it is left to be waited for).
inline bool childEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// Starts `program` with `args` as a child process, without a display and without core files
// (for the crashes a test asks for); the child's pid. Its output goes to /dev/null, or, with
// `output`, into a pipe whose reading end is put there.
inline pid_t startProgram(const std::string& program, const std::vector<std::string>& args, int* output = nullptr) {
    int said[2] = {-1, -1};
    if (output && pipe2(said, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int to = output ? said[1] : open("/dev/null", O_WRONLY);
        dup2(to, STDOUT_FILENO);
        dup2(to, STDERR_FILENO);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (output) {
        close(said[1]);
        *output = said[0];
    }
    return pid;
}

// Everything still to come on `fd` until its writers are gone; closes it.
inline std::string readToEnd(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Waits until the child `pid` catches `signo` (its handler is in place, as /proc shows), so the
// signal sent next is its handler's; false when it ended first.
inline bool waitForHandler(pid_t pid, int signo) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    for (;;) {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signo - 1) & 1)) return true;
        }
        if (childEnded(pid)) return false;
        usleep(1000);
    }
}

// For inChild: no file the program writes may grow beyond `bytes` (as on a disk that is full),
// and a write past it fails instead of ending the process.
inline void limitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Waits until the file at `path` holds at least `n` lines, as a reader following it would see
// them, or the child `writer` that writes it has ended: false then. No time limit of its own, so
// a loaded machine only makes it wait longer; a writer that hangs meets the test's own limit.
// Woken by the file's changes (inotify), and a tenth of a second at most to see the ending.
inline bool waitForLines(const std::string& path, int n, pid_t writer) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    inotify_add_watch(watch, std::filesystem::path(path).parent_path().c_str(), IN_CREATE | IN_MODIFY);
    bool enough = false;
    while (!(enough = lines(readAll(path)) >= n)) {
        if (childEnded(writer)) {
            enough = lines(readAll(path)) >= n;  // its last lines came with its end
            break;
        }
        pollfd p{watch, POLLIN, 0};
        char events[4096];
        if (poll(&p, 1, 100) > 0 && read(watch, events, sizeof events) < 0) break;
    }
    close(watch);
    return enough;
}

// The build's factor on time limits (MOONLIT_TIMEOUT_SCALE): an emulated program is slower.
#ifndef MOONLIT_TIMEOUT_SCALE
#define MOONLIT_TIMEOUT_SCALE 1
#endif

// A test that runs the desktop program in a scratch folder of its own, removed afterwards. Skips
// where the program is not part of the build.
class ProgramTest : public ::testing::Test {
protected:
    explicit ProgramTest(const char* pattern) : pattern_(pattern) {}
    void SetUp() override {
#ifndef MOONLIT_PROGRAM
        GTEST_SKIP() << "the desktop program is not part of this build";
#endif
        std::string name = pattern_;
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    // Writes `text` to `name` in the scratch folder and gives its path.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The program with `args` as they are.
    static ProgramRun runAsGiven(const std::vector<std::string>& args, bool withoutDisplay = true,
                                 const std::function<void()>& inChild = nullptr) {
#ifdef MOONLIT_PROGRAM
        return runProgram(MOONLIT_PROGRAM, args, withoutDisplay, "", inChild);
#else
        (void)args, (void)withoutDisplay, (void)inChild;
        return {};
#endif
    }
    std::string dir_;

private:
    std::string pattern_;
};

}  // namespace reliability
