/*
 * Finds the pictures folder by asking a command, then a settings file, then falling back to a
 * fixed name. defaultPicturesDir gathers the command's output, the file's text and the home
 * folder; picturesDirFrom decides from these strings alone, without touching the system. Both
 * sources pass through named, so the same rules decide what counts as a folder.
 */
#include "host/pictures_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

extern char** environ;

namespace {

constexpr std::string_view kKey = "XDG_PICTURES_DIR";

// What a command printed on its standard output when it ran and exited 0, else "".
std::string outputOf(const char* program, const char* argument) {
    int fds[2];
    // Close-on-exec keeps the pipe's own ends out of the child; the copy made on its standard
    // output does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before reading, or read would never report the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; started && (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    if (!started) return "";
    // Reaps the child, so no zombie stays behind; a signal only restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder a value names: "$HOME/..." or an absolute path, not the home folder itself; "" for none.
std::string named(const std::string& value, const std::string& home) {
    std::string dir = value;
    // "$HOME/Pictures" is expanded, but "$HOMER/x" is not: it keeps its '$' and is refused below
    // as not absolute.
    if (dir.rfind("$HOME", 0) == 0 && (dir.size() == 5 || dir[5] == '/')) {
        if (home.empty()) return "";
        dir = home + dir.substr(5);
    }
    dir = withoutTrailingSlashes(dir);
    // Both sides lose trailing slashes first, so "$HOME/" is recognised as the home folder.
    if (dir.empty() || dir[0] != '/' || dir == withoutTrailingSlashes(home)) return "";
    return dir;
}

// XDG_PICTURES_DIR's value in a user-dirs.dirs text (shell syntax: KEY="value", \ escapes), or "".
std::string userDirsValue(const std::string& text) {
    std::istringstream lines(text);
    std::string line, found;
    while (std::getline(lines, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0) continue;
        at += kKey.size();
        // The '=' must follow at once, which rules out longer names that merely begin with the
        // key.
        if (at >= line.size() || line[at] != '=') continue;
        ++at;
        std::string value;
        const bool quoted = at < line.size() && line[at] == '"';
        if (quoted) ++at;
        for (; at < line.size(); ++at) {
            const char c = line[at];
            if (quoted && c == '"') break;
            if (!quoted && (c == ' ' || c == '\t' || c == '#')) break;
            // The escaped character is taken as it is, so \" inside quotes does not end the value.
            if (c == '\\' && at + 1 < line.size()) {
                value += line[++at];
                continue;
            }
            value += c;
        }
        found = value;  // the last one counts, as when the shell reads it
    }
    return found;
}

}  // namespace

std::string picturesDirFrom(const std::string& fromCommand, const std::string& userDirs, const std::string& home) {
    std::string printed = fromCommand;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    // Output of several lines is not taken for a path; the file is asked instead.
    if (printed.find('\n') == std::string::npos)
        if (std::string dir = named(printed, home); !dir.empty()) return dir;
    if (std::string dir = named(userDirsValue(userDirs), home); !dir.empty()) return dir;
    return home.empty() ? std::string("Pictures") : home + "/Pictures";
}

std::string defaultPicturesDir() {
    const char* homeVar = std::getenv("HOME");
    const std::string home = homeVar ? homeVar : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    const std::string configDir = config && *config ? config : home + "/.config";
    return picturesDirFrom(outputOf("xdg-user-dir", "PICTURES"), readFile(configDir + "/user-dirs.dirs"), home);
}
