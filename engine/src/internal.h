// internal.h — what the engine's own modules share and the game never sees.
#pragma once

#include <cstdint>
#include <string>

namespace eng {
class ParticleSystem;
class RenderBackend;
class AudioBackend;
}  // namespace eng

namespace eng::internal {

// Particle systems that still need updating; the director advances them after actions and timers.
void addParticleSystem(ParticleSystem* system);
void removeParticleSystem(ParticleSystem* system);

// Next creation number of a particle system (seeds its random stream together with the engine seed).
uint64_t nextParticleSeed();

}  // namespace eng::internal
