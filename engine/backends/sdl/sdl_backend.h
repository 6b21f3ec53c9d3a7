// sdl_backend.h — the SDL2 backend as a program uses it: init, new frame, render, shutdown.
//
// A desktop program:
//   eng::sdlInit({.headless = false});
//   eng::startEngine(setup, eng::sdlCreateRenderer(), eng::sdlCreateAudio(mute));
//   app.didFinishLaunching();              // the app's View::createWithName makes the window
//   while (eng::sdlPumpEvents()) {         // new frame: window and input events
//       eng::sdlRenderFrame(interval);     // the director's frame: update, draw, present
//       eng::sdlWaitForFrame(interval);    // keeps 60 fps on screen
//   }
//   eng::stopEngine();                     // drops the renderer and the audio first
//   eng::sdlShutdown();
//
// Implements
//   [x] window and input (sdl_window), renderer (sdl_renderer; its textures and pictures in
//       sdl_textures, atlas and sdl_decode_queue, capture in sdl_capture, frames in flight in
//       sdl_pacing), text (sdl_text), audio (sdl_audio), PNG files (sdl_png)
//   [x] frame pacing on the performance counter (sleeps, then yields for the last millisecond)
//   [x] what a program asks of the running renderer and audio without knowing their types: the
//       SDL renderer for drawing of its own (and textures made on it), the drivers' names, the
//       queued frames, the last frame's quads
// Lacks
//   [ ] a main loop of its own (the program owns it)
//   [ ] the game's resource lookup (the engine resolves names to full paths)
//   [ ] the C library's allocator settings (a program that draws with a software GL driver
//       chooses them itself)
#pragma once

#include <memory>
#include <string>

#include "eng/backend.h"
#include "sdl_renderer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

struct SdlOptions {
    // Draw off screen (SDL's offscreen video driver, or a plain surface) instead of in a window.
    bool headless = false;
    // Window size in pixels; 0 picks 576 x 768 windowed (fitted to the desktop), 768 x 1024 headless.
    int width = 0;
    int height = 0;
    std::string title = "Moonlit Style Show";
    bool fullscreen = false;
    sdl::RendererKind renderer = sdl::RendererKind::Auto;
    // Wait for the display's refresh when presenting (windowed only).
    bool vsync = true;
    // SDL video driver used headless; when it cannot start, drawing goes to a plain surface.
    std::string headlessDriver = "offscreen";
};

// Starts SDL and installs the View factory (the window is made when the app asks for its view).
bool sdlInit(const SdlOptions& options);
// Destroys the window and stops SDL's video. Stop the engine first, it owns the backends.
void sdlShutdown();
// The render backend for startEngine(), drawing into the window of sdlInit's options.
std::unique_ptr<RenderBackend> sdlCreateRenderer();
// The audio backend for startEngine(); muted (or without a device) it runs on SDL's dummy driver.
std::unique_ptr<AudioBackend> sdlCreateAudio(bool mute);
// True when the renderer works (made on first use): false when not even the software one could
// be made for the window.
bool sdlCanDraw();
// New frame: handles window and input events. False once the window was closed.
bool sdlPumpEvents();
// Runs one director frame of dt seconds (input, update, draw, present).
void sdlRenderFrame(double dt);
// Sleeps out what is left of `interval` since the last call; returns the seconds since then.
double sdlWaitForFrame(double interval);

// The running engine's SDL renderer, for a program drawing over the game (null when the engine
// does not draw with this backend, or no renderer could be made).
SDL_Renderer* sdlNativeRenderer();
// Such a program calls this after making a texture on that renderer itself (see
// SdlRenderer::textureMadeOutside).
void sdlTextureMadeOutside(SDL_Texture* made);
// The audio driver the running engine plays on ("" without a device or without this backend).
std::string sdlAudioDriverName();
// Waits until every frame handed to the GPU is drawn (for timing from outside).
void sdlFinishFrames();
// Writes the last frame's triangles and picture files to `path`; false when it cannot.
bool sdlSaveFrameQuads(const std::string& path);
// The same text, in memory ("" without this backend).
std::string sdlFrameQuads();
// The last frame drawn, as a screenshot of width x height would save it, read back into `image`.
bool sdlReadScreenshot(int width, int height, sdl::Image* image);

}  // namespace eng
