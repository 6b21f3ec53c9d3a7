// Two instances of the program starting together on one fresh data folder: both run, no store
// is set aside, and every write either one saw confirmed is in the file afterwards.
//
// MOONLIT_STORE_PAIRS sets the number of paired starts (default 200).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Per instance, so a pair can confirm at most 2 * 5 = 10 writes.
constexpr int kWrites = 5;

// One instance, held at its start until the parent closes `go`.
struct Instance {
    pid_t pid = -1;
    int out = -1;

    // Forks a child whose standard input is the read end of `go` and whose standard output feeds
    // `out`. The child must drop its copy of go[1]: while any write end is open, its own included,
    // its standard input never ends.
    Instance(const std::string& dir, const std::string& tag, const int go[2]) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(go[0], STDIN_FILENO);
            close(go[1]);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string writes = std::to_string(kWrites);
            execl(MOONLIT_STORE_PAIR_WRITER, MOONLIT_STORE_PAIR_WRITER, dir.c_str(), tag.c_str(), writes.c_str(),
                  nullptr);
            // Reached only when execl fails. _exit keeps the forked copy from running on into the
            // tests, and the non-zero status fails the caller's exit check.
            _exit(127);
        }
        // The parent's copy of the write end has to go, or the read loop in finish() would never
        // see the end of the output.
        close(fds[1]);
        out = fds[0];
    }

    // Everything it reported, once it has ended; *status is its wait status.
    std::string finish(int* status) {
        std::string text;
        char buf[1024];
        // Reading to the end before waitpid means a child can't stay blocked on a full pipe while
        // the parent waits for it to exit.
        for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(out);
        waitpid(pid, status, 0);
        return text;
    }
};

// Gives an empty map when the file can't be opened or the query can't be prepared, so each
// confirmed write then counts as lost.
std::map<std::string, int> readRows(const std::string& path) {
    std::map<std::string, int> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
        sqlite3_finalize(st);
    }
    // Closed after a failed open too, since SQLite usually hands back a handle even then.
    sqlite3_close(db);
    return rows;
}

TEST(StorePairs, TwoInstancesOnOneFolderKeepEveryConfirmedWrite) {
    const char* env = std::getenv("MOONLIT_STORE_PAIRS");
    // Unset or empty means 200. Text that isn't a number gives 0, and the last check then fails
    // because 0 > 0 is false.
    const int pairs = env && *env ? std::atoi(env) : 200;
    int setAside = 0, lost = 0, confirmed = 0, inMemory = 0;
    for (int round = 0; round < pairs; ++round) {
        SCOPED_TRACE("pair " + std::to_string(round));
        char pattern[] = "/tmp/moonlit-pair-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string dir = pattern;
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        Instance a(dir, "a", go), b(dir, "b", go);
        close(go[0]);
        close(go[1]);  // both start now
        int statusA = 0, statusB = 0;
        const std::string said = a.finish(&statusA) + b.finish(&statusB);
        ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << statusA;
        ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << statusB;

        for (const auto& entry : fs::directory_iterator(dir))
            setAside += entry.path().filename().string().find(".damaged") != std::string::npos;
        const auto rows = readRows(dir + "/settings.sqlite");
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);) {
            if (line == "M") {
                ++inMemory;
            } else if (line.rfind("F ", 0) == 0) {
                ++confirmed;
                const std::string key = line.substr(2);
                const auto it = rows.find(key);
                // The key carries its own expected value: "F a-3" gives key "a-3" and value 3. A
                // missing row and a row with another value both count as lost.
                const int value = std::atoi(key.substr(key.find('-') + 1).c_str());
                if (it == rows.end() || it->second != value) ++lost;
            }
        }
        fs::remove_all(dir);
    }
    std::printf("store pairs: %d paired starts, %d stores set aside, %d of %d confirmed writes lost, "
                "%d starts in memory\n", pairs, setAside, lost, confirmed, inMemory);
    EXPECT_EQ(setAside, 0);
    EXPECT_EQ(lost, 0);
    // With 200 pairs this asks for more than 1000 of 2000 possible writes, so one instance
    // confirming everything while the other confirms nothing isn't enough.
    EXPECT_GT(confirmed, pairs * kWrites);  // most writes of both went through
}

}  // namespace
