// phone_main.cpp — SDL_main and what it runs (see phone_main.h).
#include "phone_main.h"

#include <SDL.h>

#include "GameApp.h"
#include "eng/director.h"
#include "eng/log.h"
#include "sdl_files.h"
#include "system_log.h"

platform::LoopSetup phoneSetup() {
    platform::LoopSetup setup;
    setup.writableDir = eng::sdl::platformWritableDir();
    setup.seed = SDL_GetPerformanceCounter();
    setup.sdl.fullscreen = true;
    setup.sdl.vsync = true;
    return setup;
}

int runPhone(const platform::LoopSetup& setup) {
    // The game is drawn upright only; the system turns nothing.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    auto* app = dynamic_cast<GameApp*>(eng::Application::get());
    if (!app) app = createGameApp();
    platform::FrameLoop loop;
    const bool started = loop.start(setup, *app);
    if (started) {
        while (loop.frame()) loop.waitForNextFrame();
    }
    loop.stop();
    return started ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) int SDL_main(int /*argc*/, char* /*argv*/[]) {
    useSystemLog();
    return runPhone(phoneSetup());
}
