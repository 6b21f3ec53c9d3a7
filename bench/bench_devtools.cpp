// bench_devtools.cpp — what the F1 inspector costs a shown frame, on every screen in its busiest
// state.
//
// frame/<screen>/closed: the game's draw (steps 4-5) with the inspector made but closed, as the
//   desktop program runs it: nothing is built or drawn for it. Should match draw/<screen> of
//   bench_screens (within noise).
// frame/<screen>/open: the same with the inspector open on its scene tab, every tree level
//   opened, so each node of the screen is a row: building the window, drawing it on the SDL
//   renderer and presenting. Target: under 16.7 ms.
// Both end with a one-pixel read-back so the GPU (Mesa's software rasteriser here) has finished.
// Counters: inspector_ms (the inspector's own share), nodes (rows listed).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "tools/devtools.h"
#include "tools/devtools_model.h"
#include "screen_states.h"
#include "sdl_window.h"

namespace {

using bench_screens::Backend;
using bench_screens::kFrame;
using bench_screens::Rig;
using bench_screens::ScreenState;
using Clock = std::chrono::steady_clock;

using bench_screens::finishDrawing;
using bench_screens::kDrawFrames;
using bench_screens::kWarmFrames;

void runFrame(benchmark::State& state, const ScreenState* screen, bool open) {
    Rig rig(Backend::Sdl);
    if (!rig.ok() || !eng::sdl::window()) {
        state.SkipWithError("no SDL window and renderer");
        return;
    }
    if (const std::string why = screen->enter(rig); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    SDL_Renderer* native = rig.sdl()->nativeRenderer();
    auto inspector = std::make_unique<DevTools>(eng::sdl::window(), native);
    inspector->setOpenDepth(1000);
    if (open) inspector->toggle();
    if (open && !inspector->isOpen()) {
        state.SkipWithError("the inspector could not start");
        return;
    }
    eng::Director* d = eng::Director::get();
    auto shownFrame = [&] {
        d->drawScene();
        inspector->draw();
        d->presentFrame();
        finishDrawing(native);
    };
    for (int i = 0; i < kWarmFrames; ++i) {
        if (rig.perFrame) rig.perFrame();
        d->updateFrame(kFrame);
        shownFrame();
    }
    double inspectorMs = 0, worst = 0;
    for (auto _ : state) {
        if (rig.perFrame) rig.perFrame();
        d->updateFrame(kFrame);
        const auto t0 = Clock::now();
        shownFrame();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        worst = std::max(worst, s);
        inspectorMs += inspector->lastDrawMs();
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["inspector_ms"] = open ? inspectorMs / n : 0.0;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["nodes"] = static_cast<double>(nodeRows(d->getRunningScene()).size());
    state.SetLabel(screen->busiest);
    inspector.reset();  // before the renderer goes with the rig
}

}  // namespace

int main(int argc, char** argv) {
    for (const ScreenState& s : bench_screens::kScreens) {
        for (bool open : {false, true}) {
            const std::string name = std::string("frame/") + s.name + (open ? "/open" : "/closed");
            benchmark::RegisterBenchmark(name.c_str(), [&s, open](benchmark::State& st) { runFrame(st, &s, open); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kDrawFrames);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
