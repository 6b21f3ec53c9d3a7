// random.h — the engine's seeded random source (the game and the particles draw from separate
// streams; the seed is EngineSetup's).
#pragma once

#include <cstdint>

namespace eng {

// A uniformly distributed integer in [lo, hi].
int randomInt(int lo, int hi);
// A float in [0, 1).
float randomFloat();
uint64_t randomSeed();

}  // namespace eng
