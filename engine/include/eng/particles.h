// particles.h — particle systems read from plist description files (particle_config.h reads them).
//
// Notes
//   Descriptions use the common particle-designer key set (emitter type 0 gravity / 1 radius,
//   duration (-1 forever), maxParticles, particleLifespan(+Variance), start/finish colours with
//   variances, start/finish sizes (+variances; -1 keeps the start size), rotationStart/End,
//   angle, speed, gravityx/y, radial/tangential acceleration, sourcePositionVariancex/y,
//   maxRadius/minRadius/rotatePerSecond (+variances), blendFuncSource/Destination, textureFileName).
//   Emission rate is maxParticles / particleLifespan. maxParticles is capped at kMaxParticles.
//   A file that cannot be read or parsed yields no system (null) and one log line.
//   Particles are emitted into world space: moving the emitter does not drag live particles.
//   The simulation is deterministic: each system draws from its own random stream seeded from
//   the engine seed and the system's creation number. A finished system (duration over, no live
//   particle) is not updated and draws nothing. All particles of a system are one draw command.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eng/node.h"
#include "eng/particle_config.h"

namespace eng {

class Texture;

class ParticleSystem : public Node {
public:
    // From a resource description file (parsed once per file); null when it cannot be used.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, const std::string& name);
    // The picture a description file draws with, read as create() reads it; "" when the file
    // cannot be used (create() says why) or names none.
    static std::string pictureOf(const std::string& plistFile);

    const char* kind() const override { return "Particles"; }
    std::string dumpName() const override { return file_; }

    const ParticleConfig& config() const { return config_; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    // Emitting, or still has live particles.
    bool isActive() const { return active_; }
    bool isFinished() const { return !active_ && count_ == 0; }
    // Stops emitting; live particles play out.
    void stopSystem();
    // Starts again from no particles.
    void resetSystem();
    // When on, the system removes itself from its parent once finished.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    int getParticleCount() const { return count_; }
    int getTotalParticles() const { return config_.maxParticles; }

    // Advances the simulation (the director calls it every frame for unfinished systems).
    void update(float dt);
    void draw(DrawList& list, const Affine& worldTransform, float parentOpacity) override;
    void onEnter() override;
    void onExit() override;

protected:
    ParticleSystem() = default;
    ~ParticleSystem() override;

private:
    struct Particle;
    void emit();

    ParticleConfig config_;
    std::string file_;
    Texture* texture_ = nullptr;
    std::vector<Particle>* particles_ = nullptr;  // pool of maxParticles, first count_ live
    int count_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
    std::mt19937 rng_;
};

}  // namespace eng
