// frame_loop.h — the game on the SDL backend, one frame per call, for a device's platform.
//
// A phone's main calls it in a loop of its own; a browser calls frame() from its animation-frame
// callback, since it must not block:
//   FrameLoop loop;
//   if (loop.start(setup, app))
//       while (loop.frame()) loop.waitForNextFrame();
//   loop.stop();
//
// Game time goes in whole 1/60 s frames, as many as the clock owes since the last call (one of
// them once three quarters of it are owed, at most four after a stall, the rest let go), so a
// timer ends on its frame on a display of any rate. Only what changed is drawn: a call that owes
// no frame, or whose frames changed nothing drawn, draws nothing and the last picture stays,
// unless a redraw was asked for (see redraw()).
//
// The app's events, as SDL reports them on a phone:
//   SDL_APP_WILLENTERBACKGROUND (or a minimised window): the app's didEnterBackground (it stops
//     the frames, and so the animation clock), audio paused, the settings store flushed;
//   SDL_APP_DIDENTERFOREGROUND (or a restored window): the app's willEnterForeground, audio goes
//     on, the clock starts again from that moment, the frame is drawn again;
//   SDL_APP_TERMINATING and SDL_QUIT: frame() returns false, and stop() stops the engine (the
//   store is closed);
//   SDL_APP_LOWMEMORY: pictures no node uses and sound effects not playing are let go;
//   SDL_RENDER_DEVICE_RESET (the GL context was lost): the renderer and every texture are made
//     again (pictures, atlas pages, text, render targets; the photo from its saved file), and
//     the frame is drawn again; SDL_RENDER_TARGETS_RESET: the render targets are filled again.
// The game hears of each background and foreground once, however many of these SDL sends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdl_backend.h"

namespace eng {
class Application;
}

namespace platform {

struct LoopSetup {
    // Folder of the built resources; empty: resource names are opened as they are (a phone's
    // package assets, a browser's preloaded files).
    std::string resourceDir;
    // The app's own folder (settings store, saved photo); empty: the store stays in memory.
    std::string writableDir;
    // ISO 639-1 code; empty: the device's first preferred language, "en" when it names none.
    std::string language;
    uint64_t seed = 1;
    eng::SdlOptions sdl;
    // Seconds on a steady clock; null: SDL's performance counter. Tests give a virtual one.
    std::function<double()> clock;
};

class FrameLoop {
public:
    FrameLoop();
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Starts SDL and the engine on the SDL backend, and the app's launch (its first scene).
    // False (logged) when no display or renderer could be made; stop() then cleans up.
    bool start(const LoopSetup& setup, eng::Application& app);
    // One frame: the pending events, the game frames owed, drawing. False once the app is to
    // end (quit, terminated, or never started).
    bool frame();
    // Sleeps out what is left of the frame since the last call (a phone whose display does not
    // pace its presents; a browser never calls it). Nothing with a clock of the caller's.
    void waitForNextFrame();
    // Stops the engine (store closed) and SDL. Safe to call twice, and without a start.
    void stop();

    // Draws the frame at the next call even if no game frame is owed and nothing drawn changed:
    // the picture was lost (a lost device, the app back from the background).
    void redraw();
    bool inBackground() const;
    // Game frames run so far.
    uint64_t gameFrames() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

// The first language the device prefers (SDL's preferred locales), "en" when it names none.
std::string deviceLanguage();

}  // namespace platform
