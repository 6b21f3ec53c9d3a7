// settings.h — the settings store: typed values by key, kept in a SQLite file.
//
// Reads are served from memory; flush makes every earlier write durable (SQLite, WAL journal,
// synchronous writes, one transaction per flush). A damaged store file is moved aside with a log
// line and the store starts empty; a locked one or one the disk cannot serve now is left alone,
// the session runs in memory and later flushes try the file again. The engine's start opens the
// store on a thread of its own; the first call waits for it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Settings {
public:
    static Settings* get();

    // A never-written bool reads false, int reads 0 (or the given default).
    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    // First-run values: one holds only where the store has no value for its key, and the flush
    // writes it only where the file has no row for it (a row there wins and is read back). A run
    // that could not read the file at start so never writes its defaults over what was saved.
    void setDefaultBool(const std::string& key, bool value);
    void setDefaultInt(const std::string& key, int value);
    // A bool key whose true no false replaces, in memory or in the file (another run's true
    // included): an unlock is never taken back.
    void keepTrue(const std::string& key);
    // Makes every earlier write durable. False when the disk refused (logged).
    bool flush();

    // Every key held now, sorted by name, with its kind and value (for tools that show them).
    struct Entry {
        std::string key;
        bool isBool;
        int value;
    };
    std::vector<Entry> entries() const;
    // Writes not yet flushed.
    size_t pendingWrites() const;

    // Opens (or creates) the store file; a damaged file is moved aside and the store starts empty.
    // False when the store works in memory for now (logged, with the reason).
    bool open(const std::string& path);
    // The same on a thread of its own, so the caller can get on with other work; every other
    // call, from the thread that asked, waits for it first. Its log lines are said then, on
    // that thread.
    void openInBackground(const std::string& path);
    void close();
    const std::string& path() const;
    // How long a lock held by another connection is waited for, everywhere (0: the defaults,
    // seconds at open and close, a second in play). For tests.
    void setLockWait(int milliseconds);
    // Asked while the store waits for a lock (the open, its tries again, the last flush); once
    // it answers true no wait lasts beyond half a second after that. Set before the open; it is
    // asked on the open's thread too.
    void setStopQuery(std::function<bool()> stopRequested);
    // The longest store path the file layer accepts.
    static size_t longestPath();

    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    struct Value {
        bool isBool;
        int value;
    };
    struct Write {
        Value value;
        bool isDefault;  // a first-run value: the file's row wins
    };
    struct Db;
    struct Opening;
    std::unique_ptr<Db> connect(int lockWaitMs, std::map<std::string, Value>* rows, int* fault,
                                std::string* error);
    bool openFile();
    // Waits for an open still running in the background, then says what it logged.
    void settle() const;
    bool reconnect(int lockWaitMs);
    bool flush(int retryLockWaitMs);
    void write(const std::string& key, Value v, bool isDefault);
    // Makes db's waits for a lock last `milliseconds`, or until waitsEnd().
    void waitForLocks(Db* db, int milliseconds) const;
    // When every wait for a lock ends because a stop was asked for (never, before one is).
    std::chrono::steady_clock::time_point waitsEnd() const;
    int lockWaitMs_ = 0;
    std::function<bool()> stopRequested_;
    mutable std::atomic<int64_t> stopSeen_{0};  // steady clock ticks when the stop was first seen
    std::unordered_map<std::string, Value> values_;  // read every frame: hashed, not ordered
    std::map<std::string, Write> dirty_;
    std::set<std::string> keptTrue_;
    std::unique_ptr<Db> db_;
    std::string path_;
    mutable std::unique_ptr<Opening> opening_;  // an open running in the background
};

}  // namespace eng
