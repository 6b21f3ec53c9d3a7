// Settings store: typed reads with defaults, durability across reopen, one transaction per
// flush, refused flushes keep their writes, and recovery from damaged files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "eng/log.h"
#include "eng/settings.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/settings_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/settings.sqlite";
        eng::setLogSink([this](const std::string&, const std::string& line) { logs_.push_back(line); });
        eng::setTraceSink([this](const std::string& e) { traces_.push_back(e); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        eng::setTraceSink(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Lines that mention `text`.
    int logsWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : logs_) n += l.find(text) != std::string::npos;
        return n;
    }

    void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Runs SQL on the file through a connection of its own.
    void runSql(const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Another connection to the store that writes `change` and keeps the file locked, readers
    // shut out too, until it is closed; null (with the failure said) when it cannot.
    sqlite3* lockFromAnother(const std::string& change = "UPDATE settings SET value = value WHERE 0") {
        sqlite3* db = nullptr;
        const std::string sql = "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; " + change + "; COMMIT";
        if (sqlite3_open(path_.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return db;
        ADD_FAILURE() << "cannot lock the store: " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }

    // A store holding "dress" = true, then held locked by another connection (null on failure).
    sqlite3* storeWithDressLockedByAnother() {
        {
            eng::Settings s;
            EXPECT_TRUE(s.open(path_));
            s.setBool("dress", true);
            if (!s.flush()) {
                ADD_FAILURE() << "cannot write the store before locking it";
                return nullptr;
            }
        }
        return lockFromAnother();
    }

    // Committed transactions recorded in the write-ahead log: frames whose commit field is set.
    static int walCommits(const std::string& walPath) {
        std::ifstream in(walPath, std::ios::binary);
        std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (b.size() < 32) return 0;
        auto be32 = [&](size_t at) {
            return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
                   uint32_t(b[at + 3]);
        };
        const uint32_t pageSize = be32(8);
        const uint32_t salt1 = be32(16);
        int commits = 0;
        for (size_t at = 32; at + 24 + pageSize <= b.size(); at += 24 + pageSize) {
            if (be32(at + 8) != salt1) break;  // left over from before the last restart
            commits += be32(at + 4) != 0;
        }
        return commits;
    }

    std::string dir_, path_;
    std::vector<std::string> logs_, traces_;
};

TEST_F(SettingsTest, ReadsDefaultsAndTypedValues) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    EXPECT_FALSE(s.getBool("never"));
    EXPECT_TRUE(s.getBool("never", true));
    EXPECT_EQ(s.getInt("never"), 0);
    EXPECT_EQ(s.getInt("never", 42), 42);

    s.setBool("music", true);
    s.setInt("temp", -7);
    s.setInt("big", 2147483647);
    EXPECT_TRUE(s.getBool("music"));
    EXPECT_EQ(s.getInt("temp"), -7);
    EXPECT_EQ(s.getInt("big"), 2147483647);
    // A key read as the other type gives its natural reading, not the fallback.
    EXPECT_EQ(s.getInt("music", 9), 1);
    EXPECT_TRUE(s.getBool("temp"));
    s.setBool("music", false);
    EXPECT_FALSE(s.getBool("music", true));
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsTest, TracesWritesAndFlushes) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    s.setInt("temp", 1);
    s.setBool("makeuplens", true);
    s.setBool("chack_lock_level", false);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(traces_, (std::vector<std::string>{"store temp 1", "store makeuplens true",
                                                 "store chack_lock_level false", "flush"}));
}

TEST_F(SettingsTest, FlushedValuesSurviveReopenWithTheirTypes) {
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path_));
        s.setBool("on", true);
        s.setBool("off", false);
        s.setInt("n", 123456);
        s.setInt("neg", -1);
        s.setInt("quote's \"key\"; DROP TABLE settings", 5);  // keys are data, never SQL
        EXPECT_TRUE(s.flush());
        s.setInt("n", 7);  // written after the flush: close() must still save it
        s.close();
    }
    eng::Settings again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_TRUE(again.getBool("on"));
    EXPECT_FALSE(again.getBool("off", true));
    EXPECT_EQ(again.getInt("n"), 7);
    EXPECT_EQ(again.getInt("neg"), -1);
    EXPECT_EQ(again.getInt("quote's \"key\"; DROP TABLE settings"), 5);
    EXPECT_EQ(again.getInt("on"), 1);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsTest, EachFlushIsOneTransaction) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    const int before = walCommits(path_ + "-wal");
    for (int i = 0; i < 50; ++i) s.setInt("key" + std::to_string(i), i);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(walCommits(path_ + "-wal"), before + 1);
    // Nothing dirty: nothing written.
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(walCommits(path_ + "-wal"), before + 1);
    s.setBool("key3", true);
    s.setInt("key4", 40);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(walCommits(path_ + "-wal"), before + 2);
}

TEST_F(SettingsTest, RefusedFlushKeepsWritesForTheNextTry) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    s.setLockWait(20);
    s.setInt("a", 1);
    s.setInt("b", 2);

    // Another writer holds the lock: the flush must fail as a whole and say so.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(logsWith("flush failed"), 1);
    EXPECT_EQ(logsWith(path_), 1);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);

    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM settings", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_reset(count);

    EXPECT_TRUE(s.flush());
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2);
    sqlite3_finalize(count);
    sqlite3_close(other);
}

struct Damage {
    const char* name;
    // Spoils the store file at `path` (a good store with values exists there before).
    void (*spoil)(const std::string& path);
};

void truncateFile(const std::string& path) {
    fs::resize_file(path, fs::file_size(path) / 2 + 100);
}

void randomBytes(const std::string& path) {
    std::mt19937 rng(1234);
    std::string bytes(8192, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void execOn(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void wrongColumns(const std::string& path) {
    fs::remove(path);
    execOn(path, "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings VALUES('x', 'y')");
}

void foreignDatabase(const std::string& path) {
    fs::remove(path);
    execOn(path, "CREATE TABLE photos(id INTEGER PRIMARY KEY, file TEXT)");
}

void headerOnly(const std::string& path) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "SQLite format 3";
}

class SettingsDamageTest : public SettingsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SettingsDamageTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path_));
        // Enough rows for several pages, so a cut lands inside the table.
        for (int i = 0; i < 400; ++i) s.setInt("some longer key name number " + std::to_string(i), i);
        ASSERT_TRUE(s.flush());
    }
    GetParam().spoil(path_);
    logs_.clear();

    eng::Settings s;
    EXPECT_TRUE(s.open(path_));
    EXPECT_EQ(s.getInt("some longer key name number 5", -1), -1);
    EXPECT_EQ(logsWith("moved aside"), 1);
    EXPECT_EQ(logsWith(path_ + ".damaged-1"), 1);
    EXPECT_TRUE(fs::exists(path_ + ".damaged-1"));

    // The fresh store works and lasts.
    s.setBool("temp", true);
    EXPECT_TRUE(s.flush());
    s.close();
    eng::Settings again;
    EXPECT_TRUE(again.open(path_));
    EXPECT_TRUE(again.getBool("temp"));
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsDamageTest,
                         ::testing::Values(Damage{"Truncated", truncateFile},
                                           Damage{"RandomBytes", randomBytes},
                                           Damage{"WrongColumns", wrongColumns},
                                           Damage{"ForeignDatabase", foreignDatabase},
                                           Damage{"HeaderOnly", headerOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, SecondDamageGetsTheNextFreeName) {
    writeFile(path_, "not a database at all, just some text that is long enough to matter");
    writeFile(path_ + ".damaged-1", "an earlier casualty");
    writeFile(path_ + "-wal", "stray journal");
    eng::Settings s;
    EXPECT_TRUE(s.open(path_));
    EXPECT_TRUE(fs::exists(path_ + ".damaged-2"));
    EXPECT_TRUE(fs::exists(path_ + ".damaged-2-wal"));
    std::ifstream earlier(path_ + ".damaged-1");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "an earlier casualty");
}

TEST_F(SettingsTest, EmptyFileIsAFreshStore) {
    writeFile(path_, "");
    eng::Settings s;
    EXPECT_TRUE(s.open(path_));
    EXPECT_TRUE(logs_.empty());
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

TEST_F(SettingsTest, OddRowsAreSkippedNotFatal) {
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path_));
        s.setInt("good", 3);
    }
    runSql(path_, "INSERT INTO settings VALUES('weird', 9, 1); INSERT INTO settings VALUES('text', 0, 'abc')");
    eng::Settings s;
    EXPECT_TRUE(s.open(path_));
    EXPECT_EQ(s.getInt("good"), 3);
    EXPECT_EQ(s.getInt("weird", -1), -1);
    EXPECT_EQ(s.getInt("text", -1), -1);
    EXPECT_EQ(logsWith("skipped 2"), 1);
}

TEST_F(SettingsTest, UnwritablePlaceKeepsWorkingInMemory) {
    // A plain file where the folder should be: nothing can ever be created below it.
    writeFile(dir_ + "/blocker", "x");
    eng::Settings s;
    EXPECT_FALSE(s.open(dir_ + "/blocker/settings.sqlite"));
    EXPECT_EQ(logsWith("cannot create settings store"), 1);
    EXPECT_EQ(logsWith(dir_ + "/blocker/settings.sqlite"), 1);
    s.setInt("temp", 1);
    s.setBool("music", true);
    EXPECT_EQ(s.getInt("temp"), 1);
    EXPECT_TRUE(s.getBool("music"));
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(logsWith("not saved"), 1);  // said once, not on every flush
    s.close();
}

TEST_F(SettingsTest, NeverOpenedStoreWorksInMemoryAndSaysSoOnce) {
    eng::Settings s;
    s.setInt("temp", 2);
    EXPECT_EQ(s.getInt("temp"), 2);
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(logsWith("not saved"), 1);
}

TEST_F(SettingsTest, ReopenDropsTheOldValues) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    s.setInt("a", 1);
    ASSERT_TRUE(s.flush());
    ASSERT_TRUE(s.open(dir_ + "/other.sqlite"));
    EXPECT_EQ(s.getInt("a", -1), -1);
    ASSERT_TRUE(s.open(path_));
    EXPECT_EQ(s.getInt("a"), 1);
}

}  // namespace

// Another program holds the store under an exclusive lock at start: the file is left as it is,
// the session runs in memory, and the first flush after the lock is gone writes this session's
// changes beside the rows the file held; what the session only defaulted gives way to them.
TEST_F(SettingsTest, LockedStoreIsLeftAloneAndWrittenWhenFree) {
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path_));
        s.setBool("dress", true);
        s.setInt("set_language", 3);
        ASSERT_TRUE(s.flush());
    }
    sqlite3* other = lockFromAnother("UPDATE settings SET value = 4 WHERE key = 'set_language'");
    ASSERT_NE(other, nullptr);

    eng::Settings s;
    s.setLockWait(20);
    EXPECT_FALSE(s.open(path_));
    EXPECT_EQ(logsWith("locked by another program"), 1);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
    s.setBool("shoes", true);
    s.setInt("set_language", 7);
    s.setDefaultBool("dress", false);
    s.setDefaultBool("hair", false);
    EXPECT_FALSE(s.flush());  // still locked: kept for the next try
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));

    sqlite3_close(other);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(s.getBool("dress"));  // read from the file once it opened
    EXPECT_EQ(s.getInt("set_language"), 7);
    s.close();

    eng::Settings again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_TRUE(again.getBool("dress"));
    EXPECT_TRUE(again.getBool("shoes"));
    EXPECT_FALSE(again.getBool("hair", true));  // a default where the file had nothing
    EXPECT_EQ(again.getInt("set_language"), 7);
}

// A lock held past the open's wait ends the open after that one wait, its tries included (they
// began a second full wait: a locked start waited 10 s instead of 5).
TEST_F(SettingsTest, LockedOpenGivesUpAfterOneWait) {
    sqlite3* other = storeWithDressLockedByAnother();
    ASSERT_NE(other, nullptr);
    eng::Settings s;
    s.setLockWait(1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.open(path_));
    const auto waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(other);
    EXPECT_GE(waited, 1.0);
    EXPECT_LT(waited, 1.9);  // two waits take 2 s
}

// A store still locked at the end cannot take this session's writes: the log names those that
// are lost (the player's, not the first-run values the next run writes again).
TEST_F(SettingsTest, WritesLostToALockAtTheEndAreSaid) {
    sqlite3* other = storeWithDressLockedByAnother();
    ASSERT_NE(other, nullptr);
    eng::Settings s;
    s.setLockWait(20);
    EXPECT_FALSE(s.open(path_));
    s.setDefaultBool("hair", false);
    s.setBool("shoes", true);
    s.setInt("set_language", 4);
    s.close();
    sqlite3_close(other);
    EXPECT_EQ(logsWith("could not be written before the end: " + path_ + "; not saved: set_language, shoes"), 1);
}

// Defaults give way: in memory to any value the store holds, in the file to any row another
// connection wrote meanwhile, which the store then reads back. Where nothing is there they are
// written like any value.
TEST_F(SettingsTest, DefaultsNeverReplaceWhatIsThere) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    s.setBool("shoes", true);
    s.setDefaultBool("shoes", false);
    EXPECT_TRUE(s.getBool("shoes"));

    // Another program saves a true and a language after this store read the file.
    runSql(path_, "INSERT INTO settings VALUES('dress', 1, 1); INSERT INTO settings VALUES('set_language', 0, 4)");
    s.setDefaultBool("dress", false);
    s.setDefaultInt("set_language", 0);
    s.setDefaultInt("temp", 1);
    EXPECT_FALSE(s.getBool("dress"));  // what the store knew
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(s.getBool("dress"));  // read back from the row that won
    EXPECT_EQ(s.getInt("set_language"), 4);
    EXPECT_EQ(s.pendingWrites(), 0u);
    s.close();

    eng::Settings again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_TRUE(again.getBool("dress"));
    EXPECT_TRUE(again.getBool("shoes"));
    EXPECT_EQ(again.getInt("set_language"), 4);
    EXPECT_EQ(again.getInt("temp"), 1);
}

// A key kept true never turns false: not in memory, and not in the file when another program
// saved true there meanwhile. Keys not kept turn false as written.
TEST_F(SettingsTest, KeyKeptTrueIsNeverTakenBack) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    s.keepTrue("dress");
    s.keepTrue("shoes");
    s.setBool("dress", true);
    s.setBool("dress", false);
    EXPECT_TRUE(s.getBool("dress"));
    EXPECT_EQ(logsWith("dress stays true"), 1);
    s.setBool("music", true);
    s.setBool("music", false);
    EXPECT_FALSE(s.getBool("music"));
    ASSERT_TRUE(s.flush());

    runSql(path_, "INSERT INTO settings VALUES('shoes', 1, 1)");
    s.setBool("shoes", false);  // this store never saw the true
    s.setBool("hair", false);
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(s.getBool("shoes"));
    s.close();
    eng::Settings again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_TRUE(again.getBool("dress"));
    EXPECT_TRUE(again.getBool("shoes"));
    EXPECT_FALSE(again.getBool("hair", true));
}

// Numbers the store cannot hold as an int are refused like any other unreadable row.
TEST_F(SettingsTest, ValuesOutsideTheIntRangeAreSkipped) {
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path_));
        s.setInt("good", 5);
    }
    runSql(path_, "INSERT INTO settings VALUES('set_language', 0, 4294967303);"
                  "INSERT INTO settings VALUES('low', 0, -2147483649);"
                  "INSERT INTO settings VALUES('edge', 0, -2147483648)");
    eng::Settings s;
    EXPECT_TRUE(s.open(path_));
    EXPECT_EQ(s.getInt("set_language", -1), -1);
    EXPECT_EQ(s.getInt("low", -1), -1);
    EXPECT_EQ(s.getInt("edge"), INT32_MIN);
    EXPECT_EQ(s.getInt("good"), 5);
    EXPECT_EQ(logsWith("skipped 2"), 1);
}

// Paths the store cannot use say so plainly and leave what lies there untouched.
TEST_F(SettingsTest, PathsTheStoreCannotUseAreSaidPlainly) {
    const std::string fifo = dir_ + "/fifo.sqlite";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string longDir = dir_ + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                                std::string(100, 'c');
    fs::create_directories(longDir);
    struct Case {
        std::string path, says;
    } cases[] = {
        {fifo, "not a regular file"},
        {dir_, "not a regular file"},
        {longDir + "/settings.sqlite", "longer than the"},
    };
    for (const Case& c : cases) {
        logs_.clear();
        eng::Settings s;
        EXPECT_FALSE(s.open(c.path)) << c.path;
        EXPECT_EQ(logsWith(c.says), 1) << c.path;
        EXPECT_EQ(logsWith("settings stay in memory"), 1) << c.path;
        s.setInt("temp", 1);
        EXPECT_EQ(s.getInt("temp"), 1);
        EXPECT_FALSE(s.flush());
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_FALSE(fs::exists(fifo + ".damaged-1"));
    EXPECT_GT(eng::Settings::longestPath(), 400u);
}

// Opened in the background, the store is the same store as soon as it is used: what the file
// held, and its log lines said then, on the thread that uses it, in the order they were made.
TEST_F(SettingsTest, OpenedInTheBackgroundItIsTheSameStoreOnFirstUse) {
    {
        eng::Settings s;
        ASSERT_TRUE(s.open(path_));
        s.setInt("temp", 1);
        s.setBool("dress", true);
        ASSERT_TRUE(s.flush());
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> sayers;
    eng::setLogSink([&](const std::string&, const std::string& line) {
        logs_.push_back(line);
        sayers.push_back(std::this_thread::get_id());
    });
    struct Use {
        const char* name;
        void (*use)(eng::Settings& s);
    } uses[] = {
        {"getInt", [](eng::Settings& s) { EXPECT_EQ(s.getInt("temp"), 1); }},
        {"setBool", [](eng::Settings& s) { s.setBool("dress", true); }},
        {"flush", [](eng::Settings& s) {
             s.setInt("temp", 1);
             EXPECT_TRUE(s.flush());
         }},
        {"entries", [](eng::Settings& s) { EXPECT_EQ(s.entries().size(), 2u); }},
        {"close", [](eng::Settings& s) { s.close(); }},
    };
    for (const Use& u : uses) {
        eng::Settings s;
        s.openInBackground(path_);
        u.use(s);
        EXPECT_TRUE(s.getBool("dress")) << u.name;
        EXPECT_EQ(s.path(), path_) << u.name;
    }
    EXPECT_TRUE(logs_.empty());

    // A damaged file: the set-aside line waits for the first use, then comes on this thread.
    writeFile(path_, "not a database at all, just some text that is long enough to matter");
    eng::Settings s;
    s.openInBackground(path_);
    EXPECT_TRUE(logs_.empty());
    EXPECT_EQ(s.getInt("temp", -1), -1);
    EXPECT_EQ(logsWith("moved aside"), 1);
    ASSERT_EQ(sayers.size(), logs_.size());
    for (const std::thread::id& id : sayers) EXPECT_EQ(id, caller);
    s.setInt("temp", 1);
    EXPECT_TRUE(s.flush());
}

// A new store appears whole, in WAL mode with its table, under its own name only, so any
// SQLite program reads it at once; the first run's fifteen flushes land in journal space laid
// out when it was made, so none of them has to make the file grow.
// Another program starting at the same moment may take the laid-out journal as its own store's
// the instant it has its name, so it must never be seen part-filled: a zero written after that
// wipes the other program's frames (its table, its confirmed writes).
TEST_F(SettingsTest, ALaidOutJournalIsNeverSeenPartFilled) {
    const std::string wal = path_ + "-wal";
    const uintmax_t whole = 32u + 64u * (24u + 4096u);
    int partial = 0;
    for (int round = 0; round < 60 && partial == 0; ++round) {
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            while (!done.load()) {
                struct stat st {};
                if (::stat(wal.c_str(), &st) == 0 && static_cast<uintmax_t>(st.st_size) < whole) ++partial;
            }
        });
        {
            eng::Settings s;
            EXPECT_TRUE(s.open(path_));
        }
        done = true;
        watcher.join();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix, ec);
    }
    EXPECT_EQ(partial, 0);
}

TEST_F(SettingsTest, NewStoreIsMadeWholeWithItsJournalLaidOut) {
    eng::Settings s;
    ASSERT_TRUE(s.open(path_));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

    // Another connection, opened before the first write, finds a sound store.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &other, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto single = [other](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "(no row)";
        if (sqlite3_prepare_v2(other, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(single("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(single("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(single("SELECT COUNT(*) FROM settings"), "0");

    const auto laidOut = fs::file_size(path_ + "-wal");
    EXPECT_GE(laidOut, 32u + 30u * (24u + 4096u));
    s.setInt("temp", 1);
    EXPECT_TRUE(s.flush());
    for (const char* key : {"makeuplens", "makeuplash", "makeupshadow", "makeuphair", "makeuplips", "makeupblush",
                            "makeupearing", "makeupneckless", "dress", "hair", "braclate", "earing", "neckless",
                            "shoes"}) {
        s.setBool(key, false);
        EXPECT_TRUE(s.flush());
    }
    EXPECT_EQ(fs::file_size(path_ + "-wal"), laidOut);
    EXPECT_EQ(walCommits(path_ + "-wal"), 15);
    EXPECT_EQ(single("SELECT COUNT(*) FROM settings"), "15");
    EXPECT_EQ(single("SELECT kind || ' ' || value FROM settings WHERE key = 'temp'"), "0 1");
    sqlite3_close(other);
    s.close();
    EXPECT_FALSE(fs::exists(path_ + "-wal"));  // checkpointed and gone, as any store at close

    eng::Settings again;
    ASSERT_TRUE(again.open(path_));
    EXPECT_EQ(again.getInt("temp"), 1);
    EXPECT_EQ(again.entries().size(), 15u);
    EXPECT_TRUE(logs_.empty());
}
