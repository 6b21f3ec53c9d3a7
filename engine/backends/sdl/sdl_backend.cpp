// sdl_backend.cpp — init, new frame, render, shutdown (see sdl_backend.h).
#include "sdl_backend.h"

#include <SDL.h>

#include "eng/director.h"
#include "eng/engine.h"
#include "sdl_audio.h"
#include "sdl_window.h"

namespace eng {

namespace {

// Ties the SDL window, renderer and audio to the engine through free functions. sdlInit stores the
// options and opens the window; sdlCreateRenderer reads those options later, so it has to follow.
// The per-frame calls pump events, run the director and pace the loop against gLastFrame. The
// remaining functions look up the engine's current backend and return an empty result or do
// nothing when it is not the SDL one.
SdlOptions gOptions;
Uint64 gLastFrame = 0;

}  // namespace

bool sdlInit(const SdlOptions& options) {
    gOptions = options;
    // Zero marks that no frame has been timed yet, so the first wait returns at once.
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
    // Headless turns vsync off whatever the options ask.
    return std::make_unique<sdl::SdlRenderer>(gOptions.renderer, gOptions.vsync && !gOptions.headless);
}

std::unique_ptr<AudioBackend> sdlCreateAudio(bool mute) { return std::make_unique<sdl::SdlAudio>(mute); }

namespace {

// The cast gives null when the engine runs another kind of renderer, so callers test the result.
sdl::SdlRenderer* runningRenderer() { return dynamic_cast<sdl::SdlRenderer*>(renderBackend()); }

}  // namespace

bool sdlCanDraw() {
    auto* renderer = runningRenderer();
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
        // With 10 ms left it sleeps 9; from 2 ms down it passes 0 and polls the counter.
        const double left = static_cast<double>(target - now) / frequency;
        // Sleep while more than a millisecond is left, then only yield, so we do not oversleep.
        SDL_Delay(left > 0.002 ? static_cast<Uint32>((left - 0.001) * 1000.0) : 0);
        now = SDL_GetPerformanceCounter();
    }
    // The loop ends only once now has reached target, so the unsigned now - target below cannot
    // wrap. At a 16.7 ms interval, returning at 17 ms keeps 16.7 as the base and the next wait is
    // shorter by the difference; returning at 40 ms is 23.3 late, more than one interval, so the
    // base becomes now.
    const double elapsed = static_cast<double>(now - gLastFrame) / frequency;
    // Behind by more than a frame (a stall): start over instead of rushing to catch up.
    gLastFrame = now - target > static_cast<Uint64>(interval * frequency) ? now : target;
    return elapsed;
}

// sdlCanDraw has already established that a renderer exists, so the second lookup can be used
// directly.
SDL_Renderer* sdlNativeRenderer() { return sdlCanDraw() ? runningRenderer()->nativeRenderer() : nullptr; }

void sdlTextureMadeOutside(SDL_Texture* made) {
    if (auto* renderer = runningRenderer()) renderer->textureMadeOutside(made);
}

std::string sdlAudioDriverName() {
    auto* audio = dynamic_cast<sdl::SdlAudio*>(audioBackend());
    return audio ? audio->driverName() : std::string();
}

void sdlFinishFrames() {
    if (auto* renderer = runningRenderer()) renderer->finishFrames();
}

bool sdlSaveFrameQuads(const std::string& path) {
    auto* renderer = runningRenderer();
    return renderer && renderer->saveFrameQuads(path);
}

std::string sdlFrameQuads() {
    auto* renderer = runningRenderer();
    return renderer ? renderer->frameQuads() : std::string();
}

bool sdlReadScreenshot(int width, int height, sdl::Image* image) {
    auto* renderer = runningRenderer();
    return renderer && renderer->readScreenshot(width, height, image);
}

}  // namespace eng
