// services.h — settings store, audio, log, files, device language, random source, trace.
// (Resource reads go through eng/files.h.)
//
// Notes
//   Settings store: reads are served from memory; flush makes every earlier write durable
//   (SQLite, WAL journal, synchronous writes, one transaction per flush). A damaged store file is
//   moved aside with a log line and the store starts empty; a locked one or one the disk cannot
//   serve now is left alone, the session runs in memory and later flushes try the file again.
//   The engine's start opens the store on a thread of its own; the first call waits for it.
//   Audio volumes apply at once, also to sounds already playing.
//   Log: each debug line goes to the sink exactly as written, one line each.
//   Trace: engine-level events ("sound click.mp3", "store temp 1", "flush", "gate off", ...) go to
//   an optional sink, for the desktop program's trace file and for tests.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

//------------------------------------------------------------------------------------------------
// Settings store
//------------------------------------------------------------------------------------------------
class Settings {
public:
    static Settings* get();

    // A never-written bool reads false, int reads 0 (or the given default).
    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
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
    struct Db;
    struct Opening;
    std::unique_ptr<Db> connect(int lockWaitMs, std::map<std::string, Value>* rows, int* fault,
                                std::string* error);
    bool openFile();
    // Waits for an open still running in the background, then says what it logged.
    void settle() const;
    bool reconnect(int lockWaitMs);
    bool flush(int retryLockWaitMs);
    int lockWaitMs_ = 0;
    std::unordered_map<std::string, Value> values_;  // read every frame: hashed, not ordered
    std::map<std::string, Value> dirty_;
    std::unique_ptr<Db> db_;
    std::string path_;
    mutable std::unique_ptr<Opening> opening_;  // an open running in the background
};

//------------------------------------------------------------------------------------------------
// Audio (file names are resource names)
//------------------------------------------------------------------------------------------------
class Audio {
public:
    static Audio* get();
    void playMusic(const std::string& file, bool loop = true);
    void resumeMusic();
    void pauseMusic();
    void setMusicVolume(float v);
    float getMusicVolume() const { return musicVolume_; }
    uint32_t playEffect(const std::string& file, bool loop = false);
    void stopEffect(uint32_t id);
    void stopAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }

private:
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

//------------------------------------------------------------------------------------------------
// Log
//------------------------------------------------------------------------------------------------
// A debug line, printf style, tag "game".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A debug line with its own tag.
void logTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Where lines go (default: standard error as "tag: line").
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;
void setLogSink(LogSink sink);

//------------------------------------------------------------------------------------------------
// Trace
//------------------------------------------------------------------------------------------------
using TraceSink = std::function<void(const std::string& event)>;
void setTraceSink(TraceSink sink);
// Sends one event line ("EVENT ARGS...") to the sink, if any.
void trace(const std::string& event);
bool isTracing();

//------------------------------------------------------------------------------------------------
// Files and device
//------------------------------------------------------------------------------------------------
// Full path of a resource name (resource folder + "/" + name).
std::string resourcePath(const std::string& name);
const std::string& resourceDir();
// The app's writable directory (ends without a slash).
const std::string& writableDir();
// Device language as an ISO 639-1 code ("en", "ja", ...).
const std::string& deviceLanguage();

//------------------------------------------------------------------------------------------------
// Random source (seeded; the game and the particles draw from separate streams)
//------------------------------------------------------------------------------------------------
// A uniformly distributed integer in [lo, hi].
int randomInt(int lo, int hi);
// A float in [0, 1).
float randomFloat();
uint64_t randomSeed();

//------------------------------------------------------------------------------------------------
// Engine start and stop
//------------------------------------------------------------------------------------------------
class FileSource;

struct EngineSetup {
    std::string resourceDir;
    std::string writableDir;
    // Where resource files are read from (eng/files.h); null: plain files.
    std::shared_ptr<FileSource> files;
    std::string language = "en";
    uint64_t seed = 1;
    std::string settingsFile = "settings.sqlite";  // inside writableDir
};

class RenderBackend;
class AudioBackend;

// Starts the engine's singletons on the given backends (owned by the engine from then on).
void startEngine(const EngineSetup& setup, std::unique_ptr<RenderBackend> render,
                 std::unique_ptr<AudioBackend> audio);
// Ends the running scene, drains the release pool, closes the store, drops the backends.
void stopEngine();
bool isEngineRunning();
RenderBackend* renderBackend();
AudioBackend* audioBackend();

}  // namespace eng
