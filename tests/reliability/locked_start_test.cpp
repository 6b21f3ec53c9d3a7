// A start that cannot read the store never costs the player an unlock. Three ways it happens,
// each played with real processes on a real store:
//   - another program holds the store's lock past the open's wait, then lets go while the game
//     plays;
//   - two instances: the first is locked out at start, the second unlocks categories and quits,
//     then the first quits;
//   - the disk is full at start and has room again during play (a small tmpfs, as root).
// The run that never read the file runs the first-run defaults in memory; none of them may land
// over a saved true, and what the run itself unlocked is saved too. Unlocks lost are counted over
// many runs of each.
//
// MOONLIT_LOCKED_STARTS sets the number of runs of each (default 20).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "eng/settings.h"
#include "globals.h"
#include "small_disk.h"
#include "store_lock.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockWaitMs = "10";

int runsOfEach() {
    const char* env = std::getenv("MOONLIT_LOCKED_STARTS");
    return env && *env ? std::atoi(env) : 20;
}

// A running unlock_player: commands in, one answer line each out.
class Player {
public:
    explicit Player(const std::string& dir) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            std::freopen("/dev/null", "w", stderr);
            execl(MOONLIT_UNLOCK_PLAYER, MOONLIT_UNLOCK_PLAYER, dir.c_str(), kLockWaitMs, nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
    }
    ~Player() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Sends one command and gives its answer ("" when the player is gone).
    std::string ask(const std::string& command) {
        if (!to_ || !from_) return "";
        std::fprintf(to_, "%s\n", command.c_str());
        std::fflush(to_);
        char line[256];
        if (!std::fgets(line, sizeof line, from_)) return "";
        std::string answer = line;
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }

private:
    pid_t pid_ = -1;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
};

// The category keys as the store file holds them now (missing ones read false).
std::map<std::string, bool> savedUnlocks(const std::string& path) {
    std::map<std::string, bool> keys;
    for (const ItemCategory& c : kItemCategories) keys[c.key] = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM settings WHERE kind = 1", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (keys.count(key)) keys[key] = sqlite3_column_int(st, 1) != 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

class LockedStart : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/moonlit-locked-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
        std::printf("locked starts, %s: %d runs, %d of %d unlocks lost\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), runs_, lost_, unlocks_);
    }

    // A store as an earlier run left it: the first-run marker, and some categories unlocked.
    std::set<int> saveEarlierRun(const std::string& path) {
        std::set<int> unlocked;
        eng::Settings s;
        s.open(path);
        s.setInt(kFirstRunKey, kFirstRunDone);
        for (int i = 0; i < kItemCategoryCount; ++i) {
            const bool open = rng_() % 3 == 0;
            s.setBool(kItemCategories[i].key, open);
            if (open) unlocked.insert(i);
        }
        s.close();
        return unlocked;
    }
    // Has `game` unlock a category not in *expected yet, which it joins, answering `answer`.
    void unlockAnother(Player& game, std::set<int>* expected, const std::string& answer) {
        int n = 0;
        do n = static_cast<int>(rng_() % kItemCategoryCount);
        while (expected->count(n));
        expected->insert(n);
        EXPECT_EQ(game.ask("unlock " + std::to_string(n)), answer);
    }
    // Opens the store as `opened` says it does ("file" or "memory") and launches the game.
    static void start(Player& game, const std::string& opened) {
        ASSERT_EQ(game.ask("open"), opened);
        ASSERT_EQ(game.ask("launch"), "launched");
    }
    // Counts the unlocks of `expected` the store at `path` no longer holds.
    void count(const std::string& path, const std::set<int>& expected) {
        const auto saved = savedUnlocks(path);
        ++runs_;
        for (int n : expected) {
            ++unlocks_;
            if (!saved.at(kItemCategories[n].key)) {
                ++lost_;
                ADD_FAILURE() << "run " << runs_ << ": " << kItemCategories[n].key << " was taken back";
            }
        }
    }
    std::string freshFolder() {
        const std::string dir = scratch_ + "/" + std::to_string(runs_);
        fs::create_directories(dir);
        return dir;
    }

    std::string scratch_;
    std::mt19937 rng_{33};
    int runs_ = 0, lost_ = 0, unlocks_ = 0;
};

// The lock is held past the open's wait: the run plays in memory, maybe unlocks a category while
// still locked out, and the lock goes before it quits.
TEST_F(LockedStart, AnotherProgramsLockPastTheOpensWait) {
    for (int run = 0; run < runsOfEach(); ++run) {
        const std::string dir = freshFolder(), path = dir + "/settings.sqlite";
        std::set<int> expected = saveEarlierRun(path);
        reliability::StoreLock lock(path);
        ASSERT_TRUE(lock.held());
        Player game(dir);
        ASSERT_NO_FATAL_FAILURE(start(game, "memory"));
        ASSERT_EQ(game.ask("frames 3"), "ran");
        const bool unlockWhileLocked = rng_() % 2 == 0;
        if (unlockWhileLocked) unlockAnother(game, &expected, "kept");
        lock.release();
        ASSERT_EQ(game.ask("frames 3"), "ran");
        if (!unlockWhileLocked) unlockAnother(game, &expected, "flushed");
        ASSERT_EQ(game.ask("quit"), "closed");
        count(path, expected);
    }
    EXPECT_EQ(lost_, 0);
}

// Two instances: A is locked out at start, B starts once the lock is gone and unlocks, then
// both quit, A last.
TEST_F(LockedStart, TwoInstancesTheFirstLockedOut) {
    for (int run = 0; run < runsOfEach(); ++run) {
        const std::string dir = freshFolder(), path = dir + "/settings.sqlite";
        std::set<int> expected = saveEarlierRun(path);
        reliability::StoreLock lock(path);
        ASSERT_TRUE(lock.held());
        Player a(dir);
        ASSERT_NO_FATAL_FAILURE(start(a, "memory"));
        lock.release();
        Player b(dir);
        ASSERT_NO_FATAL_FAILURE(start(b, "file"));
        for (int i = 0; i < 2; ++i) unlockAnother(b, &expected, "flushed");
        ASSERT_EQ(b.ask("quit"), "closed");
        ASSERT_EQ(a.ask("frames 3"), "ran");
        ASSERT_EQ(a.ask("quit"), "closed");
        count(path, expected);
    }
    EXPECT_EQ(lost_, 0);
}

// The disk is full when the game starts and has room again while it plays.
TEST_F(LockedStart, FullDiskAtStartFreedDuringPlay) {
    for (int run = 0; run < runsOfEach(); ++run) {
        reliability::SmallDisk disk(512 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small disk here (needs root)";
        const std::string path = disk.dir() + "/settings.sqlite";
        std::set<int> expected = saveEarlierRun(path);
        disk.fill();
        Player game(disk.dir());
        ASSERT_NO_FATAL_FAILURE(start(game, "memory"));
        ASSERT_EQ(game.ask("frames 3"), "ran");
        disk.empty();
        unlockAnother(game, &expected, "flushed");
        ASSERT_EQ(game.ask("quit"), "closed");
        count(path, expected);
    }
    EXPECT_EQ(lost_, 0);
}

}  // namespace
