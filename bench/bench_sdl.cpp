// bench_sdl.cpp — frames drawn headless on the SDL backend.
//
// One frame of a 150-sprite scene drawn by the engine (update, scene walk, draw list, geometry
// calls, present) against the same 150 quads handed straight to SDL_RenderGeometry, measured
// alternately in one run so both see the same machine state; the engine frame must stay within
// 1.10 x the raw one (counter "engine_over_raw"). A 1,000-particle system must be one draw call
// (counter "draw_calls"). Every frame ends with a one-pixel read-back so the GPU (Mesa's software
// rasteriser here) has really finished it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particle_config.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "loop/allocator.h"
#include "sdl_audio.h"
#include "sdl_backend.h"
#include "sdl_png.h"
#include "sdl_renderer.h"

namespace {

constexpr int kSprites = 150;
constexpr double kFrame = 1.0 / 60.0;

// The engine on the SDL backends, headless 768 x 1024, with a 64 x 96 picture in its resources.
struct Bench {
    std::string resources;
    eng::sdl::SdlRenderer* renderer = nullptr;

    Bench() {
        char pattern[] = "/tmp/bench_sdl_XXXXXX";
        resources = mkdtemp(pattern) ? pattern : "/tmp";
        tuneAllocatorForSoftwareDrawing();
        eng::SdlOptions options;
        options.headless = true;
        eng::sdlInit(options);
        eng::sdl::Image card;
        card.width = 64;
        card.height = 96;
        card.rgba.resize(64 * 96 * 4);
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = card.at(x, y);
                p[0] = 40;
                p[1] = static_cast<uint8_t>(60 + 160 * y / 95);
                p[2] = 220;
                p[3] = (x < 4 || x > 59) ? 128 : 255;  // soft edges, so blending does real work
            }
        }
        eng::sdl::savePng(resources + "/card.png", card);

        eng::setLogSink([](const std::string&, const std::string&) {});
        eng::EngineSetup setup;
        setup.resourceDir = resources;
        setup.writableDir = resources + "/writable";
        auto render = std::make_unique<eng::sdl::SdlRenderer>(eng::sdl::RendererKind::Auto, false);
        renderer = render.get();
        eng::startEngine(setup, std::move(render), std::make_unique<eng::sdl::SdlAudio>(true));
        eng::View* view = eng::View::createWithName("bench");
        view->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
        eng::Director::get()->setView(view);
        // Every frame timed here is drawn, changed or not.
        eng::Director::get()->setSkipUnchangedFrames(false);
        renderer->ready();
    }
    ~Bench() {
        eng::stopEngine();
        eng::sdlShutdown();
        std::error_code ec;
        std::filesystem::remove_all(resources, ec);
    }

    // Waits until the frame is really drawn.
    void finish() {
        Uint32 px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer->nativeRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        benchmark::DoNotOptimize(px);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

eng::Scene* spriteScene() {
    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < kSprites; ++i) {
        eng::Sprite* s = eng::Sprite::create("card.png");
        s->setPosition(static_cast<float>(40 + (i % 10) * 76), static_cast<float>(50 + (i / 10) * 64));
        s->setRotation(static_cast<float>((i * 37) % 360));
        s->setScale(0.8f + 0.05f * static_cast<float>(i % 8), 0.9f);
        scene->addChild(s);
    }
    return scene;
}

// The quads the engine draws for the scene's sprites, in window pixels, for SDL_RenderGeometry.
void rawQuads(eng::Scene* scene, std::vector<SDL_Vertex>* vertices, std::vector<int>* indices) {
    const eng::View* view = eng::Director::get()->getView();
    for (eng::Node* n : scene->getChildren()) {
        const eng::Affine world = n->getNodeToWorldTransform();
        const eng::Size s = n->getContentSize();
        const eng::Vec2 corners[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
        const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const int base = static_cast<int>(vertices->size());
        for (int i = 0; i < 4; ++i) {
            const eng::Vec2 p = view->convertToView(world.apply(corners[i]));
            vertices->push_back({{p.x, p.y}, {255, 255, 255, 255}, {uvs[i][0], uvs[i][1]}});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) indices->push_back(base + i);
    }
}

// Puts a scene on screen, replacing the one a previous benchmark left.
void show(eng::Scene* scene) {
    eng::Director* d = eng::Director::get();
    if (d->getRunningScene()) {
        d->replaceScene(scene);
    } else {
        d->runWithScene(scene);
    }
    d->runFrame(kFrame);
}

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void BM_Frame150Sprites_EngineVsRaw(benchmark::State& state) {
    Bench& b = bench();
    eng::Scene* scene = spriteScene();
    show(scene);

    SDL_Renderer* sdl = b.renderer->nativeRenderer();
    SDL_Texture* texture = IMG_LoadTexture(sdl, (b.resources + "/card.png").c_str());
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    rawQuads(scene, &vertices, &indices);

    double engineTime = 0, rawTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        eng::Director::get()->runFrame(kFrame);
        b.finish();
        const double engineFrame = secondsSince(t0);
        engineTime += engineFrame;
        state.SetIterationTime(engineFrame);  // the time column is the engine's frame alone

        t0 = std::chrono::steady_clock::now();
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        SDL_RenderPresent(sdl);
        b.finish();
        rawTime += secondsSince(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineTime / n * 1e6;
    state.counters["raw_us"] = rawTime / n * 1e6;
    state.counters["engine_over_raw"] = rawTime > 0 ? engineTime / rawTime : 0;
    state.counters["draw_calls"] = eng::Director::get()->lastDrawCalls();
    state.counters["quads"] = static_cast<double>(eng::Director::get()->lastQuadCount());
    SDL_DestroyTexture(texture);
}
BENCHMARK(BM_Frame150Sprites_EngineVsRaw)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

void BM_Frame1000Particles(benchmark::State& state) {
    Bench& b = bench();
    eng::ParticleConfig c;
    c.maxParticles = 1000;
    c.lifespan = 2.0f;
    c.speed = 120;
    c.angleVariance = 180;
    c.startSize = 16;
    c.finishSize = 4;
    c.startColor = {1.0f, 0.8f, 0.3f, 1.0f};
    c.finishColor = {1.0f, 0.2f, 0.5f, 0.0f};
    c.blendSource = 770;
    c.blendDestination = 1;
    c.textureFileName = "card.png";
    eng::ParticleSystem* system = eng::ParticleSystem::createWithConfig(c, "thousand");
    system->setPosition(384, 512);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(system);
    show(scene);
    for (int i = 0; i < 150; ++i) eng::Director::get()->runFrame(kFrame);  // fill up

    for (auto _ : state) {
        eng::Director::get()->runFrame(kFrame);
        b.finish();
    }
    state.counters["particles"] = system->getParticleCount();
    state.counters["draw_calls"] = eng::Director::get()->lastDrawCalls();
}
BENCHMARK(BM_Frame1000Particles)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
