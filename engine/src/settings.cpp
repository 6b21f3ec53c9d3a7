// settings.cpp — the settings store: typed keys in memory, made durable in one SQLite table.
//
// Notes
//   The table is settings(key TEXT PRIMARY KEY, kind INTEGER, value INTEGER), kind 0 int, 1 bool.
//   Every statement is prepared with bound parameters. The file runs in WAL mode with full
//   synchronous writes, so a flush that returned true survives a power cut.
//   Only a file SQLite calls not a database or corrupt, one failing its integrity check, or one
//   without our table layout is renamed to PATH.damaged-N (with its -wal and -shm files) and a
//   fresh store is made in its place. Anything else leaves the file alone: a lock held by another
//   program is waited for (seconds, half a second once a stop is asked for), then the session
//   runs in memory; a full disk or an I/O error keeps the file too. In both cases every later
//   flush tries the file again and, once it opens, writes what this session wrote over the rows
//   it read; what it only defaulted gives way to them. A default never replaces a row, and a
//   false never replaces the true of a key kept true, whoever wrote it: the conditional upsert
//   decides in the file, and the row that stayed is read back. When the file cannot be made at all (no
//   such folder, a path too long, not a regular file) the store keeps its values in memory for
//   this run and says so once.
//   A store that opens read-only, or lies in a folder we may not write, keeps what it read and
//   works in memory from then on; it is read as an immutable file when no journal lies beside it.
//   A brand-new store is made whole in a temporary file beside it (no journal, one sync), then
//   given its name, never over a file that appeared meanwhile, and the folder synced: nobody ever
//   sees half a store, and making one costs two syncs instead of eight. Its write-ahead journal
//   is laid out ahead at the size the first run's flushes fill, so each of them syncs only the
//   data it wrote, not the file's growth as well.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <system_error>
#include <thread>
#include <vector>

#include "eng/log.h"
#include "eng/settings.h"
#include "eng/whole_file.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Constants and types
//------------------------------------------------------------------------------------------------

namespace {

constexpr int kKindInt = 0;
constexpr int kKindBool = 1;
// How long a lock held by another connection is waited for: at open and at the last flush a
// while (another program may hold it for seconds), in play only briefly, since the game waits.
constexpr int kOpenLockWaitMs = 5000;
constexpr int kFlushLockWaitMs = 1000;
constexpr int kRetryLockWaitMs = 100;
// Once the program is asked to stop, no wait for a lock lasts longer than this after the ask:
// the run ends within a second, its last flush included, however long another program holds on.
constexpr auto kStopGrace = std::chrono::milliseconds(500);
// How long one wait for a lock sleeps before trying again.
constexpr int kLockPollMs = 10;

// Journal frames laid out ahead for a new store: the first run writes 15 flushes of two pages
// (the table and its key index) and play adds a few more.
constexpr int kJournalFramesAhead = 64;
constexpr int kJournalHeaderBytes = 32;
constexpr int kJournalFrameHeaderBytes = 24;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL)";
// ?4 says when a row already there gives way: always (0), never (1: a default), or unless it
// holds true (2: false written to a key kept true).
enum WriteMode { kReplace = 0, kOnlyIfAbsent = 1, kUnlessTrue = 2 };
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value "
    "WHERE ?4 = 0 OR (?4 = 2 AND NOT (settings.kind = 1 AND settings.value <> 0))";
constexpr const char* kReadRow = "SELECT kind, value FROM settings WHERE key = ?1";

// The columns the table must have, in order: name, declared type, part of the primary key.
struct Column {
    const char* name;
    const char* type;
    bool primaryKey;
};
constexpr Column kColumns[] = {
    {"key", "TEXT", true},
    {"kind", "INTEGER", false},
    {"value", "INTEGER", false},
};

std::string errorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Why a file could not be used, and so what is done about it.
enum class Fault {
    Damaged,      // not a database, corrupt or not ours: set aside, start fresh
    Busy,         // locked by another connection: leave it, try again at the next flush
    Transient,    // disk full, I/O error, out of memory: leave it, try again at the next flush
    Unavailable,  // cannot be made or opened at all: memory for this run
};

Fault faultOf(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Fault::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fault::Busy;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_READONLY:
            return Fault::Unavailable;
        default:
            return Fault::Transient;
    }
}

// The failure of the last call on db, in *error and as its fault.
Fault failure(sqlite3* db, std::string* error) {
    *error = errorOf(db);
    return db ? faultOf(sqlite3_extended_errcode(db)) : Fault::Transient;
}

// Runs one statement without parameters; false (and *error) when it fails.
bool execute(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    *error = message ? message : errorOf(db);
    sqlite3_free(message);
    return false;
}

// The same, with the fault of a failure in *fault.
bool execute(sqlite3* db, const char* sql, std::string* error, Fault* fault) {
    if (execute(db, sql, error)) return true;
    *fault = faultOf(sqlite3_extended_errcode(db));
    return false;
}

// RAII holder for a prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* stmt, int i) {
    const unsigned char* t = sqlite3_column_text(stmt, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !ec;
}

// True when path names something that is not a regular file (a FIFO would hang the open, a
// device is not ours to write); a symbolic link counts as what it points to.
bool isNotRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// True when new files cannot be made in the folder holding path (the journals live there).
bool folderIsReadOnly(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

// The longest store path the file layer takes, leaving room for the journal's "-wal".
size_t longestPath() {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs ? static_cast<size_t>(vfs->mxPathname) - 4 : 4096;
}

// False for a non-empty file that does not start like a database. Checked before SQLite opens
// it, because SQLite would throw away a journal lying next to such a file.
bool looksLikeDatabase(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;  // missing or unreadable: SQLite reports it
    char header[16] = {};
    const size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n == 0 || (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0);
}

// True when a write-ahead journal with something in it lies next to the store.
bool hasJournal(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path + "-wal", ec);
    return !ec && size > 0;
}

// The path as the path part of a file: URI (every byte but unreserved ones and '/' escaped).
std::string uriPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Puts a journal of `bytes` zero bytes at `path`, unless something has that name. It is filled
// under a temporary name and appears whole: from the moment it has its name another program may
// use it as the journal of its own new store, and a zero written after that would wipe its frames.
// Not synced: the first commit syncs it with its own frames. A zero-filled journal is an empty
// one to SQLite.
void layOutJournal(const std::string& path, size_t bytes) {
    WholeFile journal(WholeFileRules{.refuseOddNames = true, .replace = false, .sync = false});
    if (!journal.open(path, nullptr)) return;
    const std::vector<char> zeros(64 * 1024, 0);
    for (size_t left = bytes; left > 0;) {
        const size_t n = std::min(left, zeros.size());
        if (std::fwrite(zeros.data(), 1, n, journal.file()) != n) return;  // the temporary goes with it
        left -= n;
    }
    journal.commit(nullptr);
}

// Makes a new, empty store at `path` (absent) in one piece: the table in WAL mode in a temporary
// file, synced once, renamed into place without replacing anything, the folder synced. Anything
// that goes wrong leaves no trace; the caller then makes the store the ordinary way, which also
// says why it could not.
void makeStoreWhole(const std::string& path) {
    WholeFile store(WholeFileRules{.refuseOddNames = true, .replace = false, .sync = true});
    if (!store.open(path, nullptr)) return;
    const std::string temporary = store.temporaryPath();
    bool made = false;
    int pageSize = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        std::string ignored;
        // Nobody else knows the file yet: no locks to share, nothing to sync until it is whole.
        made = execute(db, "PRAGMA locking_mode=EXCLUSIVE", &ignored) &&
               execute(db, "PRAGMA synchronous=OFF", &ignored) &&
               execute(db, "PRAGMA journal_mode=WAL", &ignored) && execute(db, kCreateTable, &ignored);
        Statement mode(db, "PRAGMA journal_mode");
        made = made && mode && sqlite3_step(mode.get()) == SQLITE_ROW && columnText(mode.get(), 0) == "wal";
        Statement size(db, "PRAGMA page_size");
        if (made && size && sqlite3_step(size.get()) == SQLITE_ROW) pageSize = sqlite3_column_int(size.get(), 0);
    }
    made = sqlite3_close(db) == SQLITE_OK && made && pageSize > 0 && !fileExists(temporary + "-wal");
    // The journal first, so the store never opens without it; a journal already there (left by
    // a killed run, or another program's) is not ours to touch.
    if (made) {
        layOutJournal(path + "-wal", kJournalHeaderBytes + static_cast<size_t>(kJournalFramesAhead) *
                                                            (kJournalFrameHeaderBytes + pageSize));
    }
    if (made && store.commit(nullptr)) return;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((temporary + suffix).c_str());
    store.discard();
}

}  // namespace

struct Settings::Opening {
    std::thread thread;
    std::vector<internal::HeldLine> lines;  // what the open said, said again by settle()
};

struct Settings::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* readRow = nullptr;
    bool toldNoFile = false;  // memory-only stores (null handle) say so once
    bool retry = false;       // the file was left alone after a passing fault: try it again
    // The wait for a lock held by another connection: how long, since when, and the store
    // whose stop request ends it sooner.
    int waitMs = 0;
    std::chrono::steady_clock::time_point waitStarted;
    const Settings* owner = nullptr;

    ~Db() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(readRow);
        sqlite3_close_v2(handle);
    }
};

namespace {

// The value of a row (kind and value columns at `first`), or nothing for one that is not ours
// to read (a kind we do not know, a number outside the int range).
std::optional<std::pair<bool, int>> rowValue(sqlite3_stmt* stmt, int first) {
    const int kind = sqlite3_column_int(stmt, first);
    const sqlite3_int64 v = sqlite3_column_int64(stmt, first + 1);
    if (sqlite3_column_type(stmt, first + 1) != SQLITE_INTEGER || (kind != kKindInt && kind != kKindBool) ||
        v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    const bool isBool = kind == kKindBool;
    return std::make_pair(isBool, isBool ? (v != 0 ? 1 : 0) : static_cast<int>(v));
}

// Checks the file is a sound store with our table (made when the file is new); false with the
// reason and its fault otherwise.
bool verifyStore(sqlite3* db, std::string* error, Fault* fault) {
    *fault = Fault::Damaged;
    {
        // The full check, not the quick one: it also finds an index that disagrees with its
        // table, which would make a write land on the wrong key and report success.
        Statement check(db, "PRAGMA integrity_check(1)");
        if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
            *fault = failure(db, error);
            return false;
        }
        const std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok") {
            *error = "integrity check: " + verdict;
            return false;
        }
    }
    int otherTables = 0;
    bool haveTable = false;
    {
        Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        if (!tables) {
            *fault = failure(db, error);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
            if (columnText(tables.get(), 0) == "settings")
                haveTable = true;
            else
                ++otherTables;
        }
        if (rc != SQLITE_DONE) {
            *fault = failure(db, error);
            return false;
        }
    }
    // A database of someone else's tables is not ours to add to.
    if (!haveTable && otherTables > 0) {
        *error = "not a settings store (no settings table)";
        return false;
    }
    if (!haveTable && !execute(db, kCreateTable, error, fault)) return false;

    Statement info(db, "PRAGMA table_info(settings)");
    if (!info) {
        *fault = failure(db, error);
        return false;
    }
    size_t n = 0;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const std::string name = columnText(info.get(), 1);
        const std::string type = columnText(info.get(), 2);
        const bool pk = sqlite3_column_int(info.get(), 5) != 0;
        if (n >= std::size(kColumns) || name != kColumns[n].name || type != kColumns[n].type ||
            pk != kColumns[n].primaryKey) {
            *error = "wrong table layout (column " + name + ")";
            return false;
        }
        ++n;
    }
    if (rc != SQLITE_DONE) {
        *fault = failure(db, error);
        return false;
    }
    if (n != std::size(kColumns)) {
        *error = "wrong table layout (missing columns)";
        return false;
    }
    return true;
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Lifetime
//------------------------------------------------------------------------------------------------

Settings::Settings() = default;

Settings::~Settings() { close(); }

size_t Settings::longestPath() { return eng::longestPath(); }

void Settings::setLockWait(int milliseconds) {
    settle();
    lockWaitMs_ = milliseconds;
}

void Settings::setStopQuery(std::function<bool()> stopRequested) {
    settle();
    stopRequested_ = std::move(stopRequested);
    stopSeen_.store(0);
}

std::chrono::steady_clock::time_point Settings::waitsEnd() const {
    using Clock = std::chrono::steady_clock;
    if (!stopRequested_) return Clock::time_point::max();
    int64_t seen = stopSeen_.load();
    if (seen == 0) {
        if (!stopRequested_()) return Clock::time_point::max();
        int64_t expected = 0;
        seen = Clock::now().time_since_epoch().count();
        if (!stopSeen_.compare_exchange_strong(expected, seen)) seen = expected;
    }
    return Clock::time_point(Clock::duration(seen)) + kStopGrace;
}

void Settings::waitForLocks(Db* db, int milliseconds) const {
    db->waitMs = milliseconds;
    db->owner = this;
    // SQLite's own timeout cannot be cut short; this one also ends when a stop is asked for.
    sqlite3_busy_handler(db->handle, [](void* p, int attempt) -> int {
        auto* d = static_cast<Db*>(p);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0) d->waitStarted = now;
        const auto end = std::min(d->waitStarted + std::chrono::milliseconds(d->waitMs), d->owner->waitsEnd());
        if (now >= end) return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        sqlite3_sleep(static_cast<int>(std::min<int64_t>(kLockPollMs, std::max<int64_t>(1, left))));
        return 1;
    }, db);
}

const std::string& Settings::path() const {
    settle();
    return path_;
}

size_t Settings::pendingWrites() const {
    settle();
    return dirty_.size();
}

std::unique_ptr<Settings::Db> Settings::connect(int lockWaitMs, std::map<std::string, Value>* rowsOut,
                                                int* faultOut, std::string* error) {
    Fault fault = Fault::Transient;
    auto fail = [&](Fault f) -> std::unique_ptr<Db> {
        *faultOut = static_cast<int>(f);
        return nullptr;
    };
    if (isNotRegularFile(path_)) {
        *error = "not a regular file";
        return fail(Fault::Unavailable);
    }
    if (path_.size() > eng::longestPath()) {
        *error = "path of " + std::to_string(path_.size()) + " characters, longer than the " +
                 std::to_string(eng::longestPath()) + " the store accepts";
        return fail(Fault::Unavailable);
    }
    if (!looksLikeDatabase(path_)) {
        *error = "not a database file";
        return fail(Fault::Damaged);
    }
    if (!fileExists(path_)) makeStoreWhole(path_);
    auto db = std::make_unique<Db>();
    const int rc = sqlite3_open_v2(path_.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = errorOf(db->handle);
        return fail(faultOf(db->handle ? sqlite3_extended_errcode(db->handle) : rc));
    }
    // A read-only file, or a writable one in a folder where its journals cannot be made.
    const bool readOnly = sqlite3_db_readonly(db->handle, "main") == 1 || folderIsReadOnly(path_);
    if (readOnly && !hasJournal(path_)) {
        // In a folder we may not write, SQLite cannot make the shared-memory file it needs to
        // read a WAL store. With no journal beside it the file alone holds every row.
        sqlite3_close_v2(db->handle);
        db->handle = nullptr;
        const std::string uri = "file:" + uriPath(path_) + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db->handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
            return fail(failure(db->handle, error));
    }
    sqlite3_extended_result_codes(db->handle, 1);
    waitForLocks(db.get(), lockWaitMs);
    if (!readOnly && (!execute(db->handle, "PRAGMA journal_mode=WAL", error, &fault) ||
                      !execute(db->handle, "PRAGMA synchronous=FULL", error, &fault)))
        return fail(fault);
    if (!verifyStore(db->handle, error, &fault)) return fail(fault);

    Statement rows(db->handle, "SELECT key, kind, value FROM settings");
    if (!rows) return fail(failure(db->handle, error));
    int step;
    int skipped = 0;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto value = rowValue(rows.get(), 1);
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT || !value) {
            ++skipped;  // one odd row does not cost the player every other setting
            continue;
        }
        (*rowsOut)[columnText(rows.get(), 0)] = Value{value->first, value->second};
    }
    if (step != SQLITE_DONE) {
        rowsOut->clear();
        return fail(failure(db->handle, error));
    }
    if (skipped > 0) logTag("settings", "settings store %s: skipped %d unreadable rows", path_.c_str(), skipped);
    if (readOnly) {
        logTag("settings", "settings store is read-only: %s; changes stay in memory", path_.c_str());
        error->clear();
        return fail(Fault::Unavailable);
    }
    if (sqlite3_prepare_v2(db->handle, kUpsert, -1, &db->upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db->handle, kReadRow, -1, &db->readRow, nullptr) != SQLITE_OK)
        return fail(failure(db->handle, error));
    waitForLocks(db.get(), lockWaitMs_ > 0 ? lockWaitMs_ : kFlushLockWaitMs);
    return db;
}

bool Settings::open(const std::string& path) {
    close();
    values_.clear();
    dirty_.clear();
    path_ = path;
    return openFile();
}

void Settings::openInBackground(const std::string& path) {
    close();
    values_.clear();
    dirty_.clear();
    path_ = path;
    opening_ = std::make_unique<Opening>();
    opening_->thread = std::thread([this, lines = &opening_->lines] {
        internal::HoldLogLines hold(lines);
        openFile();
    });
}

void Settings::settle() const {
    if (!opening_) return;
    // Joined before anything of the store is touched: everything the thread wrote is seen.
    opening_->thread.join();
    internal::sayHeldLines(&opening_->lines);
    opening_.reset();
}

bool Settings::openFile() {
    const int openWait = lockWaitMs_ > 0 ? lockWaitMs_ : kOpenLockWaitMs;

    std::map<std::string, Value> rows;
    std::string error;
    int fault = 0;
    // One wait for the whole open, its tries included: a lock held past it ends the open then,
    // not after another full wait.
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::milliseconds(openWait);
    db_ = connect(openWait, &rows, &fault, &error);
    // Some lock conflicts (two connections making a fresh file a WAL store at once) are reported
    // at once, without waiting: they go away when the open starts over.
    while (!db_ && static_cast<Fault>(fault) == Fault::Busy && Clock::now() < std::min(giveUp, waitsEnd())) {
        sqlite3_sleep(10);
        rows.clear();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
        db_ = connect(static_cast<int>(std::max<int64_t>(1, left)), &rows, &fault, &error);
    }
    if (db_) {
        values_.insert(rows.begin(), rows.end());
        return true;
    }
    db_ = std::make_unique<Db>();  // memory-only until the file can be used
    switch (static_cast<Fault>(fault)) {
        case Fault::Busy:
            db_->retry = true;
            logTag("settings", "settings store is locked by another program: %s; changes this session are "
                   "kept in memory and written when it is free", path_.c_str());
            return false;
        case Fault::Transient:
            db_->retry = true;
            logTag("settings", "settings store cannot be read now: %s (%s); it is kept as it is, changes this "
                   "session stay in memory and are written when it works again", path_.c_str(), error.c_str());
            return false;
        case Fault::Unavailable:
            if (error.empty()) {  // read-only: the rows it holds are read, logged above
                values_.insert(rows.begin(), rows.end());
                return false;
            }
            logTag("settings", "cannot create settings store: %s (%s); settings stay in memory and will not "
                   "be kept after this run", path_.c_str(), error.c_str());
            return false;
        case Fault::Damaged:
            break;
    }

    if (fileExists(path_)) {
        // Pick the first free .damaged-N name and move the file and its journals there.
        std::string aside;
        for (int n = 1; n < 1000 && aside.empty(); ++n) {
            const std::string candidate = path_ + ".damaged-" + std::to_string(n);
            if (!fileExists(candidate)) aside = candidate;
        }
        std::error_code ec;
        if (!aside.empty()) std::filesystem::rename(path_, aside, ec);
        if (aside.empty() || ec) {
            logTag("settings", "settings store unusable and cannot be moved aside: %s (%s); "
                   "settings stay in memory", path_.c_str(), error.c_str());
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            if (fileExists(path_ + suffix)) std::filesystem::rename(path_ + suffix, aside + suffix, ec);
        }
        logTag("settings", "settings store damaged, moved aside: %s -> %s (%s)", path_.c_str(), aside.c_str(),
               error.c_str());
    }
    std::string freshError;
    rows.clear();
    if (auto fresh = connect(openWait, &rows, &fault, &freshError)) {
        db_ = std::move(fresh);
        values_.insert(rows.begin(), rows.end());
        return true;
    }
    logTag("settings", "cannot create settings store: %s (%s); settings stay in memory", path_.c_str(),
           (freshError.empty() ? error : freshError).c_str());
    return false;
}

bool Settings::reconnect(int lockWaitMs) {
    std::map<std::string, Value> rows;
    std::string error;
    int fault = 0;
    auto db = connect(lockWaitMs, &rows, &fault, &error);
    if (!db) {
        // Still locked or failing: try again next time. Anything else ends the tries.
        const Fault f = static_cast<Fault>(fault);
        if (f != Fault::Busy && f != Fault::Transient) {
            db_->retry = false;
            logTag("settings", "settings store cannot be used: %s (%s); changes this session are not saved",
                   path_.c_str(), error.empty() ? "read-only" : error.c_str());
            db_->toldNoFile = true;
        }
        return false;
    }
    // What this session wrote wins over what the file held; what it only defaulted, and
    // everything else, is read from the file.
    for (auto& [key, v] : rows) {
        const auto it = dirty_.find(key);
        if (it != dirty_.end() && !it->second.isDefault) continue;
        values_[key] = v;
        if (it != dirty_.end()) dirty_.erase(it);
    }
    db_ = std::move(db);
    logTag("settings", "settings store is usable again: %s; writing this session's changes", path_.c_str());
    return true;
}

void Settings::close() {
    settle();
    if (db_ && (db_->handle || db_->retry)) {
        if (db_->handle) waitForLocks(db_.get(), lockWaitMs_ > 0 ? lockWaitMs_ : kOpenLockWaitMs);
        if (!flush(lockWaitMs_ > 0 ? lockWaitMs_ : kOpenLockWaitMs)) {
            // The last chance is gone: what the player did this session is lost, and says so.
            // First-run values are not: the next run writes them again.
            std::string lost;
            for (const auto& [key, w] : dirty_) {
                if (!w.isDefault) lost += (lost.empty() ? "" : ", ") + key;
            }
            if (!lost.empty())
                logTag("settings", "settings store could not be written before the end: %s; not saved: %s",
                       path_.c_str(), lost.c_str());
        }
    }
    db_.reset();
}

//------------------------------------------------------------------------------------------------
// Reads and writes
//------------------------------------------------------------------------------------------------

std::vector<Settings::Entry> Settings::entries() const {
    settle();
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back({key, v.isBool, v.value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    settle();
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.value != 0;
}

int Settings::getInt(const std::string& key, int fallback) const {
    settle();
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.value;
}

void Settings::setBool(const std::string& key, bool value) { write(key, Value{true, value ? 1 : 0}, false); }

void Settings::setInt(const std::string& key, int value) { write(key, Value{false, value}, false); }

void Settings::setDefaultBool(const std::string& key, bool value) { write(key, Value{true, value ? 1 : 0}, true); }

void Settings::setDefaultInt(const std::string& key, int value) { write(key, Value{false, value}, true); }

void Settings::keepTrue(const std::string& key) {
    settle();
    keptTrue_.insert(key);
}

void Settings::write(const std::string& key, Value v, bool isDefault) {
    settle();
    if (isTracing()) {
        // Built in steps: GCC 12 at -O3 warns (-Wrestrict) about " " + std::to_string(...) here.
        std::string event = "store " + key + ' ';
        event += v.isBool ? (v.value ? "true" : "false") : std::to_string(v.value);
        trace(event);
    }
    const auto held = values_.find(key);
    // A default gives way to any value the store has; so does a false to a true kept.
    if (held != values_.end() && isDefault) return;
    if (held != values_.end() && v.isBool && !v.value && held->second.isBool && held->second.value &&
        keptTrue_.count(key)) {
        logTag("settings", "%s stays true: it is never taken back", key.c_str());
        return;
    }
    values_[key] = v;
    dirty_[key] = Write{v, isDefault};
}

bool Settings::flush() {
    settle();
    return flush(kRetryLockWaitMs);
}

bool Settings::flush(int retryLockWaitMs) {
    trace("flush");
    if (dirty_.empty()) return true;
    if (!db_) db_ = std::make_unique<Db>();  // never opened: a store in memory
    if (!db_->handle && db_->retry) reconnect(lockWaitMs_ > 0 ? lockWaitMs_ : retryLockWaitMs);
    if (!db_->handle) {
        if (db_->retry) return false;  // said when the file was left alone
        // Said once per store; the game flushes after every write.
        if (!db_->toldNoFile) {
            db_->toldNoFile = true;
            logTag("settings", "settings store has no file (%s); changes are not saved",
                   path_.empty() ? "not opened" : path_.c_str());
        }
        return false;
    }
    sqlite3* h = db_->handle;
    std::string error;
    if (!execute(h, "BEGIN IMMEDIATE", &error)) {
        logTag("settings", "settings store flush failed: %s (%s)", path_.c_str(), error.c_str());
        return false;
    }
    bool ok = true;
    // Rows that did not give way to this flush's write: the store takes what they hold.
    std::vector<std::pair<std::string, Value>> keptRows;
    for (const auto& [key, w] : dirty_) {
        const Value& v = w.value;
        const int mode = w.isDefault ? kOnlyIfAbsent
                         : v.isBool && !v.value && keptTrue_.count(key) ? kUnlessTrue
                                                                       : kReplace;
        sqlite3_stmt* s = db_->upsert;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, v.isBool ? kKindBool : kKindInt);
        sqlite3_bind_int(s, 3, v.value);
        sqlite3_bind_int(s, 4, mode);
        if (sqlite3_step(s) != SQLITE_DONE) {
            error = errorOf(h);
            ok = false;
            break;
        }
        if (mode == kReplace || sqlite3_changes(h) > 0) continue;
        sqlite3_stmt* r = db_->readRow;
        sqlite3_reset(r);
        sqlite3_bind_text(r, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int step = sqlite3_step(r);
        if (step == SQLITE_ROW) {
            // A row we cannot read stays as it is; the store keeps its own value then.
            if (const auto held = rowValue(r, 0)) keptRows.emplace_back(key, Value{held->first, held->second});
        } else if (step != SQLITE_DONE) {
            error = errorOf(h);
            ok = false;
            break;
        }
    }
    sqlite3_reset(db_->upsert);
    sqlite3_reset(db_->readRow);
    if (ok && !execute(h, "COMMIT", &error)) ok = false;
    if (!ok) {
        std::string ignored;
        if (!sqlite3_get_autocommit(h)) execute(h, "ROLLBACK", &ignored);
        logTag("settings", "settings store flush failed: %s (%s)", path_.c_str(), error.c_str());
        return false;
    }
    for (auto& [key, v] : keptRows) values_[key] = v;
    dirty_.clear();
    return true;
}

}  // namespace eng
