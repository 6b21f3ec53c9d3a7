// particle_fuzz.cpp — particle description files: the parser, then the system it describes.
//
// A description that parses runs for two seconds of frames and is drawn, so values the parser
// lets through (huge sizes, speeds, variances) are tried by the simulation too. Systems are
// capped at a few hundred particles to keep executions quick; the cap itself is a parser rule
// tested elsewhere.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/particles.h"
#include "null_backend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](const std::string&, const std::string&) {});
    eng::EngineSetup setup;  // no resource or writable folder: nothing on disk is touched
    eng::startEngine(setup, std::make_unique<eng::NullRenderBackend>(), std::make_unique<eng::NullAudioBackend>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<eng::ParticleConfig> config = eng::parseParticleConfig(text, &error);
    if (!config) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (config->maxParticles > 300) config->maxParticles = 300;
    config->textureFileName.clear();  // picture loading has a target of its own
    eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(*config, "fuzz");
    if (!system) return 0;
    system->retain();
    eng::DrawList list;
    for (int frame = 0; frame < 120; ++frame) {
        system->update(1.0f / 60.0f);
        if (frame % 30 == 0) {
            list.reset(768, 1024, eng::Affine::identity());
            system->draw(list, eng::Affine::identity(), 1.0f);
        }
    }
    system->release();
    eng::drainReleasePool();
    return 0;
}
