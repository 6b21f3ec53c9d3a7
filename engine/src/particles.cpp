// particles.cpp — particle systems: loading descriptions, emitting, simulating and drawing.
//
// Notes
//   Particles are kept in world (design) coordinates: each remembers the emitter's world position
//   at its birth and its offset from there, so moving the emitter later leaves it alone. Sizes
//   are in design units times the emitter's world scale at drawing time.
//   Gravity mode integrates a velocity under gravity plus radial and tangential acceleration
//   (measured from the birth point); radius mode turns each particle round its birth point while
//   its radius goes from maxRadius to minRadius over its life.
//   The pool holds maxParticles and is allocated once; live particles are the first count_,
//   and a dead one is replaced by the last live one. A system without a texture (none named, or
//   the picture is missing) draws solid-colour squares so the effect still shows.
//   Descriptions are read and parsed once per file; a file that failed stays failed this run.
#include "eng/particles.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/random.h"
#include "eng/sprite.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Types and state
//------------------------------------------------------------------------------------------------

struct ParticleSystem::Particle {
    Vec2 origin;  // emitter's world position at birth
    Vec2 pos;     // offset from origin
    Vec2 velocity;
    float radialAccel, tangentialAccel;
    float angle, degreesPerSecond, radius, deltaRadius;  // radius mode (angle in radians)
    ParticleColor color, deltaColor;
    float size, deltaSize;
    float rotation, deltaRotation;
    float life;
};

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// The director's list ignores a second add and a remove of what it does not hold.
void registerSystem(ParticleSystem* s) { internal::addParticleSystem(s); }

void unregisterSystem(ParticleSystem* s) { internal::removeParticleSystem(s); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

BlendMode blendOf(int source, int destination) {
    if (source == kBlendSourceAlpha && destination == kBlendOne) return BlendMode::Additive;
    if (source == kBlendOne && destination == kBlendOneMinusSourceAlpha) return BlendMode::Premultiplied;
    return BlendMode::Alpha;
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Creation
//------------------------------------------------------------------------------------------------

namespace {

// The parsed description `plistFile`, read once per file and engine run (a screen may ask for
// the same burst on every tap); without a running engine it is read into `once`, for this call
// alone. Null when it cannot be used; `say` logs why, once per file and run.
using ParticleFiles = std::unordered_map<std::string, internal::ParticleFile>;
const ParticleConfig* configOf(const std::string& plistFile, ParticleFiles& once, bool say) {
    const std::string path = resourcePath(plistFile);
    auto* files = internal::particleFiles();
    if (!files) files = &once;
    auto it = files->find(path);
    if (it == files->end()) {
        internal::ParticleFile entry;
        std::string text, why;
        if (!readResource(path, &text, &why))
            entry.error = "cannot read " + path + ": " + why;
        else
            entry.config = parseParticleConfig(text, &entry.error);
        it = files->emplace(path, std::move(entry)).first;
    }
    if (!it->second.config) {
        if (say && internal::firstFailure("particles:" + path))
            logTag("particles", "cannot load particles: %s (%s)", plistFile.c_str(), it->second.error.c_str());
        return nullptr;
    }
    return &*it->second.config;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleFiles once;
    const ParticleConfig* config = configOf(plistFile, once, true);
    return config ? createWithConfig(*config, plistFile) : nullptr;
}

std::string ParticleSystem::pictureOf(const std::string& plistFile) {
    ParticleFiles once;
    const ParticleConfig* config = configOf(plistFile, once, false);
    return config ? config->textureFileName : std::string();
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config,
                                                 const std::string& name) {
    auto* s = new ParticleSystem();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->config_ = config;
    s->config_.maxParticles = std::clamp(config.maxParticles, 0, kMaxParticles);
    if (!(s->config_.lifespan > 0.0f)) s->config_.lifespan = 1.0f;
    if (!(s->config_.duration >= 0.0f)) s->config_.duration = -1.0f;
    s->file_ = name.empty() ? "-" : name;
    s->particles_ = new std::vector<Particle>(static_cast<size_t>(s->config_.maxParticles));

    const uint64_t engineSeed = randomSeed();
    const uint64_t systemSeed = internal::nextParticleSeed();
    std::seed_seq seq{static_cast<uint32_t>(engineSeed), static_cast<uint32_t>(engineSeed >> 32),
                      static_cast<uint32_t>(systemSeed), static_cast<uint32_t>(systemSeed >> 32)};
    s->rng_.seed(seq);

    if (!s->config_.textureFileName.empty()) {
        s->texture_ = TextureCache::get()->addImage(s->config_.textureFileName);
        if (s->texture_) s->texture_->retain();
    }
    s->autorelease();
    return s;
}

ParticleSystem::~ParticleSystem() {
    unregisterSystem(this);
    if (texture_) texture_->release();
    delete particles_;
}

//------------------------------------------------------------------------------------------------
// Control
//------------------------------------------------------------------------------------------------

void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    if (count_ > 0) internal::drawnChanged();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
    if (isRunning()) registerSystem(this);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (!isFinished()) registerSystem(this);
}

void ParticleSystem::onExit() {
    unregisterSystem(this);
    Node::onExit();
}

//------------------------------------------------------------------------------------------------
// Simulation
//------------------------------------------------------------------------------------------------

void ParticleSystem::emit() {
    if (count_ >= config_.maxParticles) return;
    // Uniform in [-1, 1), drawn from this system's own stream.
    auto spread = [this]() { return static_cast<float>(rng_() * (2.0 / 4294967296.0) - 1.0); };
    const ParticleConfig& c = config_;
    Particle& p = (*particles_)[static_cast<size_t>(count_++)];

    p.life = std::max(0.0f, c.lifespan + c.lifespanVariance * spread());
    const float invLife = p.life > 0.0f ? 1.0f / p.life : 0.0f;
    p.origin = convertToWorldSpace(Vec2(0, 0));
    // One draw after the other: two calls in one argument list run in an order C++ leaves
    // open (GCC on x86-64 takes them right to left, on ARM left to right).
    const float offsetX = c.sourceVarianceX * spread();
    const float offsetY = c.sourceVarianceY * spread();
    p.pos = Vec2(offsetX, offsetY);

    ParticleColor start, end;
    for (auto ch : {&ParticleColor::r, &ParticleColor::g, &ParticleColor::b, &ParticleColor::a}) {
        start.*ch = clamp01(c.startColor.*ch + c.startColorVariance.*ch * spread());
        end.*ch = clamp01(c.finishColor.*ch + c.finishColorVariance.*ch * spread());
        p.color.*ch = start.*ch;
        p.deltaColor.*ch = (end.*ch - start.*ch) * invLife;
    }

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * spread());
    if (c.finishSize < 0.0f) {
        p.deltaSize = 0;  // -1: keep the start size
    } else {
        const float endSize = std::max(0.0f, c.finishSize + c.finishSizeVariance * spread());
        p.deltaSize = (endSize - p.size) * invLife;
    }

    p.rotation = c.rotationStart + c.rotationStartVariance * spread();
    const float endRotation = c.rotationEnd + c.rotationEndVariance * spread();
    p.deltaRotation = (endRotation - p.rotation) * invLife;

    const float angle = (c.angle + c.angleVariance * spread()) * kDegToRad;
    if (c.emitterType == 0) {
        const float speed = c.speed + c.speedVariance * spread();
        p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = c.radialAccel + c.radialAccelVariance * spread();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVariance * spread();
    } else {
        p.radius = c.maxRadius + c.maxRadiusVariance * spread();
        const float endRadius = c.minRadius + c.minRadiusVariance * spread();
        p.deltaRadius = (endRadius - p.radius) * invLife;
        p.angle = angle;
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * spread()) * kDegToRad;
        p.pos = Vec2(-std::cos(angle) * p.radius, -std::sin(angle) * p.radius);
    }
}

void ParticleSystem::update(float dt) {
    if (isFinished()) {
        unregisterSystem(this);
        return;
    }
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    const ParticleConfig& c = config_;
    const int live = count_;

    if (active_) {
        const float interval = c.maxParticles > 0 ? c.lifespan / static_cast<float>(c.maxParticles) : 0;
        if (interval > 0.0f && count_ < c.maxParticles) {
            emitCounter_ += dt;
            while (count_ < c.maxParticles && emitCounter_ > interval) {
                emit();
                emitCounter_ -= interval;
            }
            // A full pool does not bank emissions for later.
            if (count_ >= c.maxParticles) emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        if (c.duration >= 0.0f && elapsed_ > c.duration) stopSystem();
    }

    std::vector<Particle>& pool = *particles_;
    const Vec2 gravity(c.gravityX, c.gravityY);
    int i = 0;
    while (i < count_) {
        Particle& p = pool[static_cast<size_t>(i)];
        p.life -= dt;
        if (p.life <= 0.0f) {
            if (i != count_ - 1) p = pool[static_cast<size_t>(count_ - 1)];
            --count_;
            continue;
        }
        if (c.emitterType == 0) {
            Vec2 radial;
            const float len2 = p.pos.x * p.pos.x + p.pos.y * p.pos.y;
            if (len2 > 0.0f) radial = p.pos * (1.0f / std::sqrt(len2));
            const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
            const Vec2 accel = radial * p.radialAccel + tangential + gravity;
            p.velocity = p.velocity + accel * dt;
            p.pos = p.pos + p.velocity * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Live particles moved, aged or went: the frame is drawn again. An emitter with none
    // changes nothing on the screen.
    if (live > 0 || count_ > 0) internal::drawnChanged();

    if (isFinished()) {
        unregisterSystem(this);
        // Last thing: the parent may hold the only reference to this system.
        if (autoRemove_ && getParent()) removeFromParent(true);
    }
}

//------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------

void ParticleSystem::draw(DrawList& list, const Affine& worldTransform, float parentOpacity) {
    if (count_ == 0) return;
    const float opacity = clamp01(static_cast<float>(getOpacity()) / 255.0f * parentOpacity);
    const float scale = std::sqrt(std::fabs(worldTransform.determinant()));
    const uint32_t texture = texture_ ? texture_->backendId() : 0;
    const BlendMode blend = blendOf(config_.blendSource, config_.blendDestination);
    const bool premultiply = blend == BlendMode::Premultiplied;
    static constexpr Vec2 kUvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

    const std::vector<Particle>& pool = *particles_;
    for (int i = 0; i < count_; ++i) {
        const Particle& p = pool[static_cast<size_t>(i)];
        const float half = p.size * scale * 0.5f;
        const Vec2 centre = p.origin + p.pos;
        // Clockwise on screen with y up, as nodes turn.
        float cs = half, sn = 0.0f;
        if (p.rotation != 0.0f) {
            const float r = -p.rotation * kDegToRad;
            cs = std::cos(r) * half;
            sn = std::sin(r) * half;
        }
        const Vec2 corners[4] = {
            {centre.x - cs + sn, centre.y - sn - cs},
            {centre.x + cs + sn, centre.y + sn - cs},
            {centre.x + cs - sn, centre.y + sn + cs},
            {centre.x - cs - sn, centre.y - sn + cs},
        };
        const float a = clamp01(p.color.a) * opacity;
        const float k = premultiply ? a : 1.0f;
        const Color4B color{toByte(p.color.r * k), toByte(p.color.g * k), toByte(p.color.b * k),
                            toByte(a)};
        list.addQuad(texture, blend, corners, kUvs, color);
    }
}

}  // namespace eng
