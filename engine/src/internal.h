// internal.h — what the engine's own modules share and the game never sees.
//
// The director owns the frame state (scheduler, running actions, particle list, pending saves);
// nodes reach it through the functions below so that node.h stays free of that machinery.
// Each function works on the running engine's director and does nothing without one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/particle_config.h"

namespace eng {
class Action;
class AudioBackend;
class FileSource;
class Node;
class ParticleSystem;
class RenderBackend;
class Texture;
}  // namespace eng

namespace eng::internal {

class Scheduler;
class ActionRunner;
class TargetSaves;

// Something drawn changed: the running director draws the next frame (see Director::requestRedraw).
void drawnChanged();

// The running director's modules (null without a running engine).
Scheduler* scheduler();
ActionRunner* actionRunner();
TargetSaves* targetSaves();

// Drawn alpha of a node: its own opacity times what cascading ancestors hand down (0..1),
// times the alpha of its colour.
inline uint8_t drawAlpha(uint8_t opacity, float parentOpacity, uint8_t colorAlpha = 255) {
    const float a = static_cast<float>(opacity) * parentOpacity * static_cast<float>(colorAlpha) / 255.0f;
    return static_cast<uint8_t>(std::clamp(a + 0.5f, 0.0f, 255.0f));
}

// Particle systems that still need updating; the director advances them after actions and timers.
void addParticleSystem(ParticleSystem* system);
void removeParticleSystem(ParticleSystem* system);

// Next creation number of a particle system (seeds its random stream together with the engine seed).
uint64_t nextParticleSeed();

// A particle description file as read once in this engine run: its settings, or why not.
struct ParticleFile {
    std::optional<ParticleConfig> config;
    std::string error;
};
// The running engine's descriptions by full path (null without a running engine).
std::unordered_map<std::string, ParticleFile>* particleFiles();

//------------------------------------------------------------------------------------------------
// Scheduler (scheduler.cpp)
//------------------------------------------------------------------------------------------------
// Adds a callback for `node`. once: runs after `delay` seconds; otherwise every frame (interval 0)
// or every `interval` seconds. Ignored when the node already has a pending schedule with `key`.
void addSchedule(Node* node, std::function<void(float)> fn, const std::string& key, bool once,
                 double delay, double interval);
void removeSchedule(const Node* node, const std::string& key);
void removeAllSchedules(const Node* node);
bool hasSchedule(const Node* node, const std::string& key);

//------------------------------------------------------------------------------------------------
// Running actions (action_runner.cpp)
//------------------------------------------------------------------------------------------------
// Takes ownership of `action`; it starts at its first step.
void addAction(Node* node, Action* action);
void removeAction(const Node* node, Action* action);
void removeAllActions(const Node* node);
void removeActionsByTag(const Node* node, int tag);
size_t actionCount(const Node* node);

// Everything the director and the dispatcher hold for a node that is being destroyed.
void forgetNode(Node* node);

//------------------------------------------------------------------------------------------------
// Render-target saves (render_targets.cpp)
//------------------------------------------------------------------------------------------------
// Queues writing `texture` (a render target) to `fileName` in the writable directory at the next
// drawing pass. The texture is retained until then.
void queueTargetSave(Texture* texture, const std::string& fileName);
// After a failed save of `path`: logs one line with the reason, and removes the older picture
// under that name (or empties it where the folder cannot be changed).
void discardUnsavedPicture(const std::string& path, const std::string& error);

//------------------------------------------------------------------------------------------------
// Services (services.cpp)
//------------------------------------------------------------------------------------------------
// True the first time `what` is reported since the engine started (one log line per failure).
bool firstFailure(const std::string& what);
// The running engine's file source (null: plain files).
const std::shared_ptr<FileSource>& fileSource();
// Bumped by every startEngine, so objects that outlive an engine can tell its backend is gone.
uint64_t engineGeneration();

// A log line held back instead of sent: its tag and text.
struct HeldLine {
    std::string tag;
    std::string line;
};
// While one lives, the log lines of the thread that made it are appended to `lines` instead of
// going to the sink, so work done on a helper thread can say its lines later on the main thread.
class HoldLogLines {
public:
    explicit HoldLogLines(std::vector<HeldLine>* lines);
    ~HoldLogLines();
    HoldLogLines(const HoldLogLines&) = delete;
    HoldLogLines& operator=(const HoldLogLines&) = delete;

private:
    std::vector<HeldLine>* previous_;
};
// Sends held lines to the sink, in the order they were said, and empties the list.
void sayHeldLines(std::vector<HeldLine>* lines);

//------------------------------------------------------------------------------------------------
// Texture cache lifetime (sprite.cpp)
//------------------------------------------------------------------------------------------------
void createTextureCache();
void destroyTextureCache();

}  // namespace eng::internal
