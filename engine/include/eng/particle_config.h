// particle_config.h — a particle description file, parsed: the settings a particle system
// (particles.h) runs on, without the system itself.
#pragma once

#include <optional>
#include <string>

namespace eng {

// Upper bound on maxParticles, so a broken or hostile file cannot make us allocate without end.
inline constexpr int kMaxParticles = 10000;

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// Blend factors as particle files write them: the OpenGL constants' values.
inline constexpr int kBlendOne = 1;                    // GL_ONE
inline constexpr int kBlendSourceAlpha = 770;          // GL_SRC_ALPHA
inline constexpr int kBlendOneMinusSourceAlpha = 771;  // GL_ONE_MINUS_SRC_ALPHA

// A parsed description file.
struct ParticleConfig {
    int emitterType = 0;  // 0 gravity, 1 radius
    float duration = -1.0f;
    int maxParticles = 0;
    float lifespan = 1.0f, lifespanVariance = 0.0f;
    // Colours default to opaque white; their variances to none.
    ParticleColor startColor, startColorVariance{0, 0, 0, 0}, finishColor, finishColorVariance{0, 0, 0, 0};
    float startSize = 0, startSizeVariance = 0, finishSize = -1, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAccel = 0, radialAccelVariance = 0, tangentialAccel = 0, tangentialAccelVariance = 0;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int blendSource = kBlendSourceAlpha, blendDestination = kBlendOneMinusSourceAlpha;
    std::string textureFileName;
};

// Parses plist text; empty (and *error set) when it is not a usable description.
std::optional<ParticleConfig> parseParticleConfig(const std::string& xmlText, std::string* error);

}  // namespace eng
