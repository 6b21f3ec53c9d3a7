// Settings store durability: a child process plays the game's store writes (rewards granted
// through the host callback, languages chosen) and is killed with SIGKILL at seeded random
// moments. After every kill the store must open cleanly, hold every write whose flush had
// returned, and hold nothing else than what was written (at most the writes in flight when the
// kill landed, in the order they were made).
//
// MOONLIT_STORE_KILLS sets the number of kills (default 200), MOONLIT_STORE_SEED the seed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"

namespace fs = std::filesystem;

namespace {

struct Value {
    bool isBool = false;
    int value = 0;
    bool operator==(const Value&) const = default;
};
using Store = std::map<std::string, Value>;

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

std::string describe(const Store& s) {
    std::ostringstream out;
    for (const auto& [k, v] : s) out << k << "=" << (v.isBool ? (v.value ? "true" : "false") : std::to_string(v.value)) << " ";
    return out.str();
}

// The running child, its report pipe and what it reported so far.
class Writer {
public:
    Writer(const std::string& dir, uint64_t seed) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string seedText = std::to_string(seed);
            execl(MOONLIT_STORE_WRITER, MOONLIT_STORE_WRITER, dir.c_str(), seedText.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Writer() {
        if (fd_ >= 0) close(fd_);
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0 && fd_ >= 0; }

    // Reads the next whole line; false at end of stream.
    bool readLine(std::string* line) {
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                *line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            char chunk[4096];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Kills the child; its wait status.
    int killNow() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

// What the child said: writes it made durable and the ones still in flight.
struct Reports {
    Store confirmed;
    std::vector<std::pair<std::string, Value>> pending;
    int flushes = 0;

    // Takes one report line; false when it is not a line the child writes.
    bool take(const std::string& line) {
        if (line == "F") {
            for (const auto& [k, v] : pending) confirmed[k] = v;
            pending.clear();
            ++flushes;
            return true;
        }
        std::istringstream in(line);
        std::string tag, key, value;
        if (!(in >> tag >> key >> value) || tag != "W") return false;
        Value v;
        if (value == "true" || value == "false") {
            v = {true, value == "true"};
        } else {
            char* end = nullptr;
            v = {false, static_cast<int>(std::strtol(value.c_str(), &end, 10))};
            if (*end) return false;
        }
        pending.emplace_back(key, v);
        return true;
    }

    // The store with the first `n` pending writes applied.
    Store withPending(size_t n) const {
        Store s = confirmed;
        for (size_t i = 0; i < n; ++i) s[pending[i].first] = pending[i].second;
        return s;
    }
};

constexpr int kAbsent = -12345;

// Every key the game stores.
std::vector<std::string> knownKeys() {
    std::vector<std::string> keys = {"temp", "set_language"};
    for (const ItemCategory& c : kItemCategories) keys.push_back(c.key);
    return keys;
}

// Every row of the store file, read with SQLite directly; *problem names a row that is not one
// the game writes (unknown key, wrong kind, value out of range) or a failed integrity check.
Store readRows(const std::string& path, std::string* problem) {
    Store rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *problem = "cannot open " + path;
        sqlite3_close(db);
        return rows;
    }
    std::set<std::string> boolKeys;
    for (const ItemCategory& c : kItemCategories) boolKeys.insert(c.key);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (sqlite3_step(st) != SQLITE_ROW || std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) != "ok")
        *problem = "integrity check failed";
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT key, kind, value, typeof(value) FROM settings", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int kind = sqlite3_column_int(st, 1);
        const int value = sqlite3_column_int(st, 2);
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        const bool ok = type == "integer" &&
                        ((boolKeys.count(key) && kind == 1 && (value == 0 || value == 1)) ||
                         (key == "temp" && kind == 0 && value == 1) ||
                         (key == "set_language" && kind == 0 && value >= 1 && value <= 11));
        if (!ok) *problem = "corrupt row " + key + " kind " + std::to_string(kind) + " value " + type;
        rows[key] = Value{kind == 1, value};
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

TEST(StoreDurability, KilledWriterNeverLosesAFlushedKeyNorCorruptsOne) {
    const uint64_t kills = envNumber("MOONLIT_STORE_KILLS", 200);
    std::mt19937_64 rng(envNumber("MOONLIT_STORE_SEED", 20240601));

    char pattern[] = "/tmp/moonlit-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/settings.sqlite";
    std::vector<std::string> logs;
    eng::setLogSink([&logs](const std::string&, const std::string& line) { logs.push_back(line); });

    Reports reports;
    int midWrite = 0;      // kills that landed with writes in flight
    int lostInFlight = 0;  // of those, kills that cut at least one unconfirmed write off
    for (uint64_t round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        {
            Writer child(dir, rng());
            ASSERT_TRUE(child.started());
            // A random number of report lines, then a random short spin: the kill lands anywhere
            // from start-up (store open, journal recovery) to the middle of a flush.
            const int lines = static_cast<int>(rng() % 60);
            std::string line;
            for (int i = 0; i < lines; ++i) {
                ASSERT_TRUE(child.readLine(&line)) << "writer ended before it was killed";
                ASSERT_TRUE(reports.take(line)) << "odd report: " << line;
            }
            volatile uint64_t spin = 0;
            for (uint64_t i = rng() % 200000; i > 0; --i) spin = spin + i;
            const int status = child.killNow();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer died by itself, status " << status;
            // Lines written before the kill still count.
            while (child.readLine(&line)) ASSERT_TRUE(reports.take(line)) << "odd report: " << line;
        }

        // The game's own open: no damage, no skipped rows, and the reads the game will see.
        logs.clear();
        std::map<std::string, int> seen;  // what the game reads, absent keys left out
        {
            eng::Settings store;
            ASSERT_TRUE(store.open(path));
            for (const std::string& k : knownKeys())
                if (const int v = store.getInt(k, kAbsent); v != kAbsent) seen[k] = v;
        }
        ASSERT_TRUE(logs.empty()) << logs.front();
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos);

        // The rows are exactly the confirmed writes plus a prefix of the ones in flight.
        std::string problem;
        const Store rows = readRows(path, &problem);
        ASSERT_TRUE(problem.empty()) << problem;
        std::map<std::string, int> stored;
        for (const auto& [k, v] : rows) stored[k] = v.value;
        ASSERT_EQ(seen, stored);
        size_t applied = reports.pending.size() + 1;
        for (size_t n = reports.pending.size() + 1; n-- > 0;) {
            if (reports.withPending(n) == rows) {
                applied = n;
                break;
            }
        }
        ASSERT_LE(applied, reports.pending.size())
            << "store: " << describe(rows) << "\nconfirmed: " << describe(reports.confirmed);
        if (!reports.pending.empty()) ++midWrite;
        if (applied < reports.pending.size()) ++lostInFlight;
        reports.confirmed = rows;
        reports.pending.clear();
    }
    eng::setLogSink(nullptr);
    std::printf("store durability: %llu kills, %d confirmed flush reports, %d kills mid-write, "
                "%d cut an unconfirmed write off\n",
                static_cast<unsigned long long>(kills), reports.flushes, midWrite, lostInFlight);
    EXPECT_TRUE(reports.confirmed.count("temp"));  // the game got through a first launch
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
