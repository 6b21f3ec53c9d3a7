// sdl_backend.cpp — init, new frame, render, shutdown (see sdl_backend.h).
#include "sdl_backend.h"

#include <SDL2/SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "eng/director.h"
#include "eng/services.h"
#include "sdl_audio.h"
#include "sdl_window.h"

namespace eng {

namespace {

SdlOptions gOptions;
#if defined(__GLIBC__)
constexpr int kMmapThreshold = 1 << 20;
// Free memory at the top of the heap kept for the next frames instead of given back.
constexpr int kTrimThreshold = 16 << 20;
#endif
Uint64 gLastFrame = 0;

}  // namespace

bool sdlInit(const SdlOptions& options) {
#if defined(__GLIBC__)
    // Mesa's software rasteriser keeps textures in malloc'd blocks. glibc raises its mmap
    // threshold each time a big block is freed, so later pictures land in the heap, which never
    // shrinks: pictures dropped on a screen change kept their memory (20 MB over the scripted
    // run). A fixed threshold keeps big blocks mapped and gives them back when freed.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    // Fixing the threshold also fixes the heap's trim threshold at 128 KiB, and Mesa frees and
    // takes back its 64 KiB blocks for every batch of frames: the heap shrank and grew every few
    // frames, each shrink stopping all the rasteriser's threads (a TLB shootdown), about a tenth
    // of a headless frame. Freed small blocks now stay for the next frames, up to 16 MiB.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // Pictures are decoded on worker threads, each of which would get an arena of its own; a
    // decoded picture is freed on this thread after upload, into its worker's arena, where the
    // memory stayed (12 MB at the scripted run's peak). The workers take few, big blocks, so
    // one arena costs them nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
    gOptions = options;
    gLastFrame = 0;
    sdl::WindowConfig config;
    config.headless = options.headless;
    config.width = options.width;
    config.height = options.height;
    config.title = options.title;
    config.fullscreen = options.fullscreen;
    config.openGL = options.renderer != sdl::RendererKind::Software;
    config.headlessDriver = options.headlessDriver;
    return sdl::initWindow(config);
}

void sdlShutdown() { sdl::shutdownWindow(); }

std::unique_ptr<RenderBackend> sdlCreateRenderer() {
    return std::make_unique<sdl::SdlRenderer>(gOptions.renderer, gOptions.vsync && !gOptions.headless);
}

std::unique_ptr<AudioBackend> sdlCreateAudio(bool mute) { return std::make_unique<sdl::SdlAudio>(mute); }

bool sdlCanDraw() {
    auto* renderer = dynamic_cast<sdl::SdlRenderer*>(renderBackend());
    return renderer && renderer->ready();
}

bool sdlPumpEvents() { return sdl::pumpEvents(); }

void sdlRenderFrame(double dt) { Director::get()->runFrame(dt); }

double sdlWaitForFrame(double interval) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 now = SDL_GetPerformanceCounter();
    if (gLastFrame == 0) {
        gLastFrame = now;
        return interval;
    }
    const Uint64 target = gLastFrame + static_cast<Uint64>(interval * frequency);
    while (now < target) {
        const double left = static_cast<double>(target - now) / frequency;
        // Sleep while more than a millisecond is left, then only yield, so we do not oversleep.
        SDL_Delay(left > 0.002 ? static_cast<Uint32>((left - 0.001) * 1000.0) : 0);
        now = SDL_GetPerformanceCounter();
    }
    const double elapsed = static_cast<double>(now - gLastFrame) / frequency;
    // Behind by more than a frame (a stall): start over instead of rushing to catch up.
    gLastFrame = now - target > static_cast<Uint64>(interval * frequency) ? now : target;
    return elapsed;
}

}  // namespace eng
