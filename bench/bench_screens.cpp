// bench_screens.cpp — what one frame of every screen costs, in its busiest state.
//
// update/<screen>: steps 1-3 of a frame (input, actions, timers and per-frame polls, particles,
//   scene switch) on the null backend, one core. Target: at most 100 us.
// draw/<screen>: steps 4-5 (scene walk, draw list, geometry calls, present) on the SDL backend
//   headless, timed against the very same quads handed straight to SDL_RenderGeometry, one call
//   per command with the same textures and blend modes, alternately in one run so both see the
//   same machine state. Targets: engine_over_raw at most 1.10, engine_ms under 16.7. Both sides
//   end with a one-pixel read-back so the GPU (Mesa's software rasteriser here) has really
//   finished the frame. The update between two drawn frames runs untimed, so the scene moves as
//   it does in play.
// start/first_frame: the engine started on the SDL renderer and the loading screen's first frame
//   drawn, in the process, with the pictures decoded by then.
// Counters also give draw calls and quads per frame and the texture memory the cache holds.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "navigation.h"
#include "screen_states.h"

namespace {

using bench_screens::Backend;
using bench_screens::kFrame;
using bench_screens::Rig;
using bench_screens::ScreenState;
using Clock = std::chrono::steady_clock;

using bench_screens::finishDrawing;
using bench_screens::kDrawFrames;
using bench_screens::kWarmFrames;

double secondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Counters every screen benchmark reports about the state. The null backend counts the draw
// list's commands; the SDL backend its geometry calls, fewer where pictures share an atlas page.
void stateCounters(benchmark::State& state, Backend backend) {
    eng::Director* d = eng::Director::get();
    state.counters[backend == Backend::Sdl ? "draw_calls" : "draw_commands"] = d->lastDrawCalls();
    state.counters["quads"] = static_cast<double>(d->lastQuadCount());
    state.counters["texture_mb"] = static_cast<double>(eng::TextureCache::get()->bytesInUse()) / (1024.0 * 1024.0);
    state.counters["textures"] = static_cast<double>(eng::TextureCache::get()->textureCount());
    state.counters["particles"] = [] {
        int n = 0;
        for (eng::ParticleSystem* p : Rig::particleSystems()) n += p->getParticleCount();
        return n;
    }();
}

// The state as the report names it.
std::string describe(const ScreenState* screen) {
    return std::string(screen->stress ? "[stress] " : "") + screen->busiest;
}

void runUpdate(benchmark::State& state, const ScreenState* screen) {
    Rig rig(Backend::Null);
    if (const std::string why = screen->enter(rig); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    state.SetLabel(describe(screen));
    eng::Director* d = eng::Director::get();
    for (auto _ : state) {
        if (rig.perFrame) rig.perFrame();
        const auto t0 = Clock::now();
        d->updateFrame(kFrame);
        const auto t1 = Clock::now();
        d->drawFrame();
        state.SetIterationTime(secondsBetween(t0, t1));
    }
    stateCounters(state, Backend::Null);
}

// The quads of one engine draw list as a plain SDL program would draw them: per run of one
// texture and blend mode its own SDL_Vertex array (four corners a quad, texture coordinates on
// the texture the renderer holds the picture in) and index array, one SDL_RenderGeometry call.
struct RawFrame {
    struct Call {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        int firstVertex, vertexCount, firstIndex, indexCount;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Call> calls;

    void build(const eng::DrawList& list, eng::sdl::SdlRenderer& renderer) {
        vertices.clear();
        indices.clear();
        calls.clear();
        const auto& v = list.vertices();
        const auto& idx = list.indices();
        for (const eng::DrawCommand& cmd : list.commands()) {
            SDL_Texture* texture = nullptr;
            int blend = 0;
            float uv[4];
            if (!renderer.nativeTexture(cmd.texture, cmd.blend, &texture, &blend, uv)) continue;
            const auto mode = static_cast<SDL_BlendMode>(blend);
            if (calls.empty() || calls.back().texture != texture || calls.back().blend != mode || !texture) {
                calls.push_back({texture, mode, static_cast<int>(vertices.size()), 0, static_cast<int>(indices.size()), 0});
            }
            Call& call = calls.back();
            // Each quad of the command again as four corners and its two triangles.
            for (uint32_t q = cmd.firstIndex; q + 6 <= cmd.firstIndex + cmd.indexCount; q += 6) {
                const int base = static_cast<int>(vertices.size()) - call.firstVertex;
                const int corner0 = idx[q] + static_cast<int>(cmd.firstVertex);
                eng::DrawVertex quad[4];
                if (!renderer.quadOnTexture(cmd.texture, texture, &v[static_cast<size_t>(corner0)], quad)) continue;
                for (const eng::DrawVertex& d : quad) vertices.push_back({{d.x, d.y}, {d.r, d.g, d.b, d.a}, {d.u, d.v}});
                for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
            }
            call.vertexCount = static_cast<int>(vertices.size()) - call.firstVertex;
            call.indexCount = static_cast<int>(indices.size()) - call.firstIndex;
        }
    }

    void draw(SDL_Renderer* r) const {
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Call& c : calls) {
            if (c.texture) {
                SDL_SetTextureBlendMode(c.texture, c.blend);
            } else {
                SDL_SetRenderDrawBlendMode(r, c.blend);
            }
            SDL_RenderGeometry(r, c.texture, vertices.data() + c.firstVertex, c.vertexCount,
                               indices.data() + c.firstIndex, c.indexCount);
        }
        SDL_RenderPresent(r);
    }
};

// "opengl: llvmpipe (LLVM 15.0.6, 256 bits)": SDL's driver and, on OpenGL, the GL renderer.
std::string rendererName(eng::sdl::SdlRenderer& renderer) {
    std::string name = renderer.driverName();
    using GetString = const unsigned char*(APIENTRY*)(unsigned);
    if (name == "opengl") {
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
            if (const unsigned char* gl = get(GL_RENDERER)) name += ": " + std::string(reinterpret_cast<const char*>(gl));
        }
    }
    return name;
}

void runDraw(benchmark::State& state, const ScreenState* screen) {
    Rig rig(Backend::Sdl);
    if (!rig.ok()) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    if (const std::string why = screen->enter(rig); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    eng::Director* d = eng::Director::get();
    SDL_Renderer* native = rig.sdl()->nativeRenderer();
    RawFrame raw;
    // Both sides draw a few frames before anything counts, so the first measured one finds the
    // driver in its steady state.
    for (int i = 0; i < kWarmFrames; ++i) {
        if (rig.perFrame) rig.perFrame();
        d->runFrame(kFrame);
        finishDrawing(native);
        if (const eng::DrawList* list = rig.lastWindowList()) raw.build(*list, *rig.sdl());
        raw.draw(native);
        finishDrawing(native);
    }
    double engineTime = 0, rawTime = 0;
    int worstCalls = 0;
    for (auto _ : state) {
        if (rig.perFrame) rig.perFrame();
        d->updateFrame(kFrame);

        auto t0 = Clock::now();
        d->drawFrame();
        finishDrawing(native);
        const double engine = secondsBetween(t0, Clock::now());

        // The director's own list, read between frames.
        if (const eng::DrawList* list = rig.lastWindowList()) raw.build(*list, *rig.sdl());
        t0 = Clock::now();
        raw.draw(native);
        finishDrawing(native);
        const double rawSeconds = secondsBetween(t0, Clock::now());

        engineTime += engine;
        rawTime += rawSeconds;
        worstCalls = std::max(worstCalls, d->lastDrawCalls());
        state.SetIterationTime(engine);
    }
    const double n = static_cast<double>(state.iterations());
    stateCounters(state, Backend::Sdl);
    state.counters["engine_ms"] = engineTime / n * 1e3;
    state.counters["raw_ms"] = rawTime / n * 1e3;
    state.counters["engine_over_raw"] = rawTime > 0 ? engineTime / rawTime : 0;
    state.counters["draw_calls_max"] = worstCalls;
    state.counters["gpu_texture_mb"] = static_cast<double>(rig.sdl()->textureBytes()) / (1024.0 * 1024.0);
    state.counters["atlas_pages"] = static_cast<double>(rig.sdl()->atlasPages());
    state.SetLabel(rendererName(*rig.sdl()));
}

// The game's launch as far as its first frame, in the process: the engine started on the SDL
// renderer (the window is made once per process), the loading screen built and drawn.
void runFirstFrame(benchmark::State& state) {
    double startSeconds = 0, frameSeconds = 0;
    size_t decoded = 0, bytes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Rig rig(Backend::Sdl);
        if (!rig.ok()) {
            state.SkipWithError("no SDL renderer");
            return;
        }
        const auto t1 = Clock::now();
        rig.run(Loading_Screen::createScene());
        finishDrawing(rig.sdl()->nativeRenderer());
        const auto t2 = Clock::now();
        startSeconds += secondsBetween(t0, t1);
        frameSeconds += secondsBetween(t1, t2);
        decoded = eng::TextureCache::get()->textureCount();
        bytes = eng::TextureCache::get()->bytesInUse();
        state.SetIterationTime(secondsBetween(t0, t2));
    }
    const double n = static_cast<double>(state.iterations());
    size_t pictures = 0;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(MOONLIT_RESOURCE_DIR, ec))
        pictures += f.path().extension() == ".png";
    state.counters["engine_start_ms"] = startSeconds / n * 1e3;
    state.counters["first_frame_ms"] = frameSeconds / n * 1e3;
    state.counters["pictures_decoded"] = static_cast<double>(decoded);
    state.counters["pictures_total"] = static_cast<double>(pictures);
    state.counters["texture_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The frame a screen first shows in, from the level screen (the hub every stage is reached
// from and returned to): the new screen built, its pictures decoded (those the level screen does
// not share), the switch, and the pictures only the old screen showed dropped. What a player
// waits for before the new screen's first frame is drawn; the draw is left out.
// switch_ahead/ does what the level screen does first: for a stage, it plays the second
// between the tap and the switch while the stage's pictures load ahead; for a screen it opens at
// once (the main menu, the games link), its first second and a half, in which it loads them
// itself. The worst of those frames (update, decoding included) is ahead_frame_ms.
struct SwitchTarget {
    const char* name;
    ScreenId screen;
    bool atOnce;  // opened at once by the arrow or the home button
};
const SwitchTarget kSwitchTargets[] = {
    {"main_menu", ScreenId::Menu, true}, {"games_link", ScreenId::GamesLink, true}, {"spa", ScreenId::Spa, false},
    {"makeup", ScreenId::Makeup, false}, {"dressup", ScreenId::Dressup, false},     {"photo", ScreenId::Photo, false},
};
constexpr int kAheadFrames = 60;  // the level screen's second between a stage tap and its switch
constexpr int kLevelUpFrames = 90;  // the level screen's first 1.5 s

void runSwitch(benchmark::State& state, const SwitchTarget* target, bool ahead) {
    Rig rig(Backend::Sdl);
    if (!rig.ok()) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    eng::Director* d = eng::Director::get();
    double worst = 0, worstAhead = 0;
    size_t decoded = 0;
    for (auto _ : state) {
        rig.run(level_screen::createScene());
        rig.frames(2);
        if (ahead) {
            if (!target->atOnce) {
                // As a stage tap does, the level screen's own loading of the screens it opens at
                // once is called off first.
                if (auto* level = dynamic_cast<level_screen*>(d->getRunningScene()->getChildren().front()))
                    level->unschedule(&level_screen::loadQuickScreensAhead);
                loadScreenAhead(target->screen);
            }
            for (int i = 0; i < (target->atOnce ? kLevelUpFrames : kAheadFrames); ++i) {
                const auto t0 = Clock::now();
                d->updateFrame(kFrame);
                worstAhead = std::max(worstAhead, secondsBetween(t0, Clock::now()));
                d->drawFrame();
            }
        }
        const size_t before = eng::TextureCache::get()->textureCount();
        const auto t0 = Clock::now();
        d->replaceScene(createScreenScene(target->screen));
        d->updateFrame(kFrame);
        const double seconds = secondsBetween(t0, Clock::now());
        decoded = eng::TextureCache::get()->textureCount() - std::min(before, eng::TextureCache::get()->textureCount());
        d->drawFrame();
        finishDrawing(rig.sdl()->nativeRenderer());
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1e3;
    if (ahead) state.counters["ahead_frame_ms"] = worstAhead * 1e3;
    state.counters["textures"] = static_cast<double>(eng::TextureCache::get()->textureCount());
    state.counters["texture_mb"] =
        static_cast<double>(eng::TextureCache::get()->bytesInUse()) / (1024.0 * 1024.0);
    state.counters["gpu_texture_mb"] = static_cast<double>(rig.sdl()->textureBytes()) / (1024.0 * 1024.0);
    state.counters["pictures_more"] = static_cast<double>(decoded);
}

}  // namespace

int main(int argc, char** argv) {
    for (const ScreenState& s : bench_screens::kScreens) {
        benchmark::RegisterBenchmark((std::string("update/") + s.name).c_str(), runUpdate, &s)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(1.0);
    }
    for (const ScreenState& s : bench_screens::kScreens) {
        benchmark::RegisterBenchmark((std::string("draw/") + s.name).c_str(), runDraw, &s)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kDrawFrames);
    }
    for (const bool ahead : {false, true}) {
        for (const auto& t : kSwitchTargets) {
            benchmark::RegisterBenchmark((std::string(ahead ? "switch_ahead/" : "switch/") + t.name).c_str(),
                                         runSwitch, &t, ahead)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    }
    benchmark::RegisterBenchmark("start/first_frame", runFirstFrame)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
