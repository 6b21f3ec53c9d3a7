// engine.h — starting and stopping the engine, and what a run was started with: its folders,
// the device language and the backends.
//
// The engine's singletons (director, texture cache, settings store, audio) live from startEngine
// to stopEngine; tests start and stop the engine many times in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

// Full path of a resource name (resource folder + "/" + name).
std::string resourcePath(const std::string& name);
const std::string& resourceDir();
// The app's writable directory (ends without a slash).
const std::string& writableDir();
// Device language as an ISO 639-1 code ("en", "ja", ...).
const std::string& deviceLanguage();

class FileSource;

struct EngineSetup {
    std::string resourceDir;
    std::string writableDir;
    // Where resource files are read from (eng/files.h); null: plain files.
    std::shared_ptr<FileSource> files;
    std::string language = "en";
    uint64_t seed = 1;
    std::string settingsFile = "settings.sqlite";  // inside writableDir
    // Whether the program was asked to stop: the store's waits for a lock end soon after it says
    // so (eng/settings.h). Asked on the store's opening thread too. Null: never.
    std::function<bool()> stopRequested;
};

class RenderBackend;
class AudioBackend;

// Starts the engine's singletons on the given backends (owned by the engine from then on).
void startEngine(const EngineSetup& setup, std::unique_ptr<RenderBackend> render,
                 std::unique_ptr<AudioBackend> audio);
// Ends the running scene, drains the release pool, closes the store, drops the backends.
void stopEngine();
bool isEngineRunning();
// Runs fn at the start of the next frame on the engine's thread. Safe from any thread at any
// time, also while the engine starts or stops: false (fn dropped) when no engine runs.
bool postToEngineThread(std::function<void()> fn);
// Memory is short: pictures no node uses and sound effects not playing go now.
void releaseUnusedMemory();
RenderBackend* renderBackend();
AudioBackend* audioBackend();

}  // namespace eng
