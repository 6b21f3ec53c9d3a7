// services.cpp — what log.h, audio.h, random.h and engine.h declare: log, trace, files, device
// language, random source, audio and engine start/stop.
//
// Notes
//   The engine's singletons (director, texture cache, settings store, audio) live from
//   startEngine to stopEngine; tests start and stop the engine many times in one process.
//   Outside that span Settings::get() and Audio::get() still answer (a store in memory, audio
//   without a device), so a stray call never crashes.
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "eng/audio.h"
#include "eng/backend.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/ref.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
struct EngineState {
    EngineSetup setup;
    std::unique_ptr<RenderBackend> render;
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<Director> director;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Audio> audioApi;
    std::mt19937_64 rng{1};
    std::set<std::string> failures;
    uint64_t generation = 0;
    // Read from any thread (a host reporting a reward from its own).
    std::atomic<bool> running{false};
    // Held while the director is made or goes, so another thread's post never meets it half made.
    std::mutex posting;
    bool takesPosts = false;
};

EngineState& state() {
    // Never destroyed, nor are the sinks below: a process ending through exit() (a display
    // driver calling it, say) must not run the engine's teardown against half-destroyed statics.
    static auto* s = new EngineState;
    return *s;
}

LogSink& logSink() {
    static auto* sink = new LogSink;
    return *sink;
}

TraceSink& traceSink() {
    static auto* sink = new TraceSink;
    return *sink;
}

std::string formatLine(const char* format, va_list args) {
    // Screens log every frame; most lines fit a small buffer, formatted in one pass.
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string line(static_cast<size_t>(n), '\0');
    std::vsnprintf(line.data(), line.size() + 1, format, args);
    return line;
}

// Where the calling thread's lines are held back, if anywhere (HoldLogLines).
thread_local std::vector<internal::HeldLine>* heldLines = nullptr;

void emit(const std::string& tag, const std::string& line) {
    if (heldLines) {
        heldLines->push_back({tag, line});
        return;
    }
    if (logSink())
        logSink()(tag, line);
    else
        std::fprintf(stderr, "%s: %s\n", tag.c_str(), line.c_str());
}

std::string formatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

float clampVolume(float v) { return v != v ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

//------------------------------------------------------------------------------------------------
// Log and trace
//------------------------------------------------------------------------------------------------
void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    emit("game", line);
}

void logTag(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    emit(tag ? tag : "", line);
}

void setLogSink(LogSink sink) { logSink() = std::move(sink); }

void setTraceSink(TraceSink sink) { traceSink() = std::move(sink); }

void trace(const std::string& event) {
    if (traceSink()) traceSink()(event);
}

bool isTracing() { return static_cast<bool>(traceSink()); }

//------------------------------------------------------------------------------------------------
// Files and device
//------------------------------------------------------------------------------------------------
std::string resourcePath(const std::string& name) {
    const std::string& dir = state().setup.resourceDir;
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

const std::string& resourceDir() { return state().setup.resourceDir; }

const std::string& writableDir() { return state().setup.writableDir; }

const std::string& deviceLanguage() { return state().setup.language; }

//------------------------------------------------------------------------------------------------
// Random source
//------------------------------------------------------------------------------------------------
int randomInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo)) + 1;
    // Rejection keeps every value equally likely and the stream the same on every platform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = state().rng();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

float randomFloat() { return static_cast<float>(state().rng() >> 40) * (1.0f / 16777216.0f); }

uint64_t randomSeed() { return state().setup.seed; }

//------------------------------------------------------------------------------------------------
// Audio
//------------------------------------------------------------------------------------------------
Audio* Audio::get() {
    static Audio idle;
    return state().audioApi ? state().audioApi.get() : &idle;
}

void Audio::playMusic(const std::string& file, bool loop) {
    trace("music " + file);
    if (AudioBackend* a = audioBackend()) a->playMusic(resourcePath(file), loop);
}

void Audio::resumeMusic() {
    trace("music-resume");
    if (AudioBackend* a = audioBackend()) a->resumeMusic();
}

void Audio::pauseMusic() {
    trace("music-pause");
    if (AudioBackend* a = audioBackend()) a->pauseMusic();
}

void Audio::setMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    trace("music-volume " + formatNumber(musicVolume_));
    if (AudioBackend* a = audioBackend()) a->setMusicVolume(musicVolume_);
}

uint32_t Audio::playEffect(const std::string& file, bool loop) {
    trace((loop ? "sound-loop " : "sound ") + file);
    AudioBackend* a = audioBackend();
    return a ? a->playEffect(resourcePath(file), loop) : 0;
}

void Audio::stopEffect(uint32_t id) {
    if (AudioBackend* a = audioBackend()) a->stopEffect(id);
}

void Audio::stopAllEffects() {
    trace("stop-sounds");
    if (AudioBackend* a = audioBackend()) a->stopAllEffects();
}

void Audio::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    trace("effects-volume " + formatNumber(effectsVolume_));
    if (AudioBackend* a = audioBackend()) a->setEffectsVolume(effectsVolume_);
}

void Audio::pauseAll() {
    trace("audio-pause");
    if (AudioBackend* a = audioBackend()) a->setPaused(true);
}

void Audio::resumeAll() {
    trace("audio-resume");
    if (AudioBackend* a = audioBackend()) a->setPaused(false);
}

//------------------------------------------------------------------------------------------------
// Settings store singleton (the store itself is settings.cpp)
//------------------------------------------------------------------------------------------------
Settings* Settings::get() {
    if (state().settings) return state().settings.get();
    static Settings detached;
    return &detached;
}

//------------------------------------------------------------------------------------------------
// Internal
//------------------------------------------------------------------------------------------------
bool internal::firstFailure(const std::string& what) { return state().failures.insert(what).second; }

const std::shared_ptr<FileSource>& internal::fileSource() { return state().setup.files; }

uint64_t internal::engineGeneration() { return state().generation; }

internal::HoldLogLines::HoldLogLines(std::vector<HeldLine>* lines) : previous_(heldLines) { heldLines = lines; }

internal::HoldLogLines::~HoldLogLines() { heldLines = previous_; }

void internal::sayHeldLines(std::vector<HeldLine>* lines) {
    for (const HeldLine& held : *lines) emit(held.tag, held.line);
    lines->clear();
}

//------------------------------------------------------------------------------------------------
// Engine start and stop
//------------------------------------------------------------------------------------------------
void startEngine(const EngineSetup& setup, std::unique_ptr<RenderBackend> render,
                 std::unique_ptr<AudioBackend> audio) {
    EngineState& s = state();
    if (s.running) {
        logTag("eng", "startEngine while running: stopping the old engine first");
        stopEngine();
    }
    s.setup = setup;
    while (s.setup.writableDir.size() > 1 && s.setup.writableDir.back() == '/') s.setup.writableDir.pop_back();
    s.rng.seed(setup.seed);
    s.failures.clear();
    ++s.generation;
    s.render = std::move(render);
    s.audio = std::move(audio);
    s.running = true;
    {
        std::lock_guard<std::mutex> lock(s.posting);
        s.director = std::make_unique<Director>();
        s.takesPosts = true;
    }
    internal::createTextureCache();
    s.audioApi = std::make_unique<Audio>();
    s.settings = std::make_unique<Settings>();
    s.settings->setStopQuery(s.setup.stopRequested);
    if (!s.setup.writableDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(s.setup.writableDir, ec);
        if (ec) logTag("eng", "cannot create writable folder %s: %s", s.setup.writableDir.c_str(), ec.message().c_str());
        // Opened (or made) while the display and its driver start; the first use waits for it.
        s.settings->openInBackground(s.setup.writableDir + "/" + s.setup.settingsFile);
    } else {
        logTag("eng", "no writable folder: the settings store stays in memory");
    }
}

void stopEngine() {
    EngineState& s = state();
    if (!s.running) return;
    {
        std::lock_guard<std::mutex> lock(s.posting);
        s.takesPosts = false;
    }
    s.director->end();
    internal::destroyTextureCache();
    drainReleasePool();
    {
        std::lock_guard<std::mutex> lock(s.posting);
        s.director.reset();
    }
    drainReleasePool();
    if (s.settings) s.settings->close();
    s.settings.reset();
    s.audioApi.reset();
    // An audio device's end waits for its mixing thread to wake (milliseconds); the renderer's
    // end, which touches nothing of the audio's, goes on meanwhile.
    std::thread audioEnd([audio = std::move(s.audio)]() mutable { audio.reset(); });
    s.render.reset();
    audioEnd.join();
    s.running = false;
}

bool isEngineRunning() { return state().running; }

bool postToEngineThread(std::function<void()> fn) {
    EngineState& s = state();
    std::lock_guard<std::mutex> lock(s.posting);
    if (!s.takesPosts || !s.director) return false;
    s.director->runOnMainThread(std::move(fn));
    return true;
}

void releaseUnusedMemory() {
    if (!state().running) return;
    trace("release-unused");
    if (TextureCache* cache = TextureCache::get()) cache->removeUnusedTextures();
    if (AudioBackend* a = audioBackend()) a->releaseIdleEffects();
}

RenderBackend* renderBackend() { return state().render.get(); }

AudioBackend* audioBackend() { return state().audio.get(); }

}  // namespace eng
