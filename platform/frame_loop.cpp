// frame_loop.cpp — the game on the SDL backend, one frame per call (see frame_loop.h).
#include "frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "GameApp.h"
#include "eng/director.h"
#include "eng/audio.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "sdl_files.h"
#include "sdl_png.h"
#include "sdl_renderer.h"
#include "sdl_window.h"

namespace platform {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// A frame runs once this much of it is owed, so a display at 60 Hz whose presents jitter gets one
// frame a call, not none then two.
constexpr double kFrameEarly = 0.25;
// Frames one call runs at most: after a stall (a screen built, the app starting) the rest of the
// time owed is let go rather than rushed through.
constexpr int kMostFramesACall = 4;

double counterSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Full paths of resource names.
std::vector<std::string> resourcePaths(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(eng::resourcePath(name));
    return paths;
}

}  // namespace

struct FrameLoop::State {
    bool sdlStarted = false;
    bool engineStarted = false;
    bool ending = false;      // terminated: frame() says so
    bool background = false;
    bool restartClock = true;  // the next frame runs one game frame and counts from there
    double last = 0;
    double owed = 0;
    uint64_t frames = 0;
    eng::Application* app = nullptr;
    std::function<double()> clock;
    bool ownClock = false;  // a clock of the caller's: nothing sleeps on the real one
    // The later pictures of the first screen, decoded while it plays.
    std::unique_ptr<eng::sdl::DecodeAhead> decodeAhead;

    void onInput(const eng::sdl::WindowInput& in);
    void onEvent(const SDL_Event& e);
    void runOwedFrames();
};

FrameLoop::FrameLoop() : s_(std::make_unique<State>()) {}

FrameLoop::~FrameLoop() { stop(); }

bool FrameLoop::start(const LoopSetup& setup, eng::Application& app) {
    stop();
    s_ = std::make_unique<State>();
    s_->app = &app;
    s_->ownClock = static_cast<bool>(setup.clock);
    s_->clock = setup.clock ? setup.clock : counterSeconds;
    if (!eng::sdlInit(setup.sdl)) {
        eng::logTag("platform", "cannot start the display");
        return false;
    }
    s_->sdlStarted = true;

    eng::EngineSetup engine;
    engine.resourceDir = setup.resourceDir;
    engine.writableDir = setup.writableDir;
    engine.files = eng::sdl::fileSource();
    engine.language = setup.language.empty() ? deviceLanguage() : setup.language;
    engine.seed = setup.seed;
    eng::startEngine(engine, eng::sdlCreateRenderer(), eng::sdlCreateAudio(setup.sdl.headless));
    s_->engineStarted = true;
    eng::sdl::setInputSink([state = s_.get()](const eng::sdl::WindowInput& in) { state->onInput(in); });

    // The first screen's pictures are decoded while the launch starts the display and its driver.
    {
        eng::sdl::DecodeAhead first(resourcePaths(firstScenePictures()));
        app.didFinishLaunching();
    }
    s_->decodeAhead = std::make_unique<eng::sdl::DecodeAhead>(resourcePaths(firstSceneLaterPictures()));
    if (!eng::sdlCanDraw()) {
        eng::logTag("platform", "cannot draw: no renderer could be made");
        return false;
    }
    return true;
}

bool FrameLoop::frame() {
    State& s = *s_;
    if (!s.engineStarted) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) s.onEvent(e);
    if (s.ending || eng::sdl::quitRequested()) return false;
    s.runOwedFrames();
    return true;
}

void FrameLoop::State::runOwedFrames() {
    const double now = clock();
    if (background) {
        restartClock = true;
        return;
    }
    int run = 1;
    if (restartClock) {
        restartClock = false;
        owed = 0;
    } else {
        owed += now - last;
        run = static_cast<int>(std::floor(owed / kFrame + kFrameEarly));
        if (run > kMostFramesACall) {
            run = kMostFramesACall;
            owed = 0;
        } else {
            owed -= run * kFrame;
        }
    }
    last = now;
    eng::Director* director = eng::Director::get();
    if (!director->isAnimating()) return;
    for (int i = 0; i < run; ++i) {
        director->updateFrame(kFrame);
        ++frames;
        // Only the last frame is shown; a picture the game asked to save is still written on its
        // frame.
        if (i + 1 < run) director->skipFrame();
    }
    // Drawn when something drawn changed (or a redraw was asked for); the last picture stays
    // otherwise.
    if (run > 0 || director->frameChanged()) director->drawFrame();
}

void FrameLoop::State::onEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_TERMINATING:
            ending = true;
            break;
        case SDL_APP_LOWMEMORY:
            eng::logTag("platform", "memory is low: letting go of unused pictures and sounds");
            eng::releaseUnusedMemory();
            break;
        // The picture is gone with the GL context (a phone's, on coming back): every texture is
        // made again, and the frame drawn again even if nothing moved.
        case SDL_RENDER_DEVICE_RESET:
            if (auto* renderer = dynamic_cast<eng::sdl::SdlRenderer*>(eng::renderBackend())) renderer->remakeLostDevice();
            eng::Director::get()->requestRedraw();
            break;
        case SDL_RENDER_TARGETS_RESET:
            if (auto* renderer = dynamic_cast<eng::sdl::SdlRenderer*>(eng::renderBackend())) renderer->refillLostTargets();
            eng::Director::get()->requestRedraw();
            break;
        default:
            eng::sdl::handleEvent(e);
            break;
    }
}

void FrameLoop::State::onInput(const eng::sdl::WindowInput& in) {
    using K = eng::sdl::WindowInput::Kind;
    if (in.kind == K::Background) {
        app->didEnterBackground();
        background = true;
        eng::Audio::get()->pauseAll();
        // The system may end a process in the background without a word.
        eng::Settings::get()->flush();
    } else if (in.kind == K::Foreground) {
        background = false;
        restartClock = true;
        eng::Director::get()->requestRedraw();
        eng::Audio::get()->resumeAll();
        app->willEnterForeground();
    } else {
        eng::sdl::deliverToEngine(in);
    }
}

void FrameLoop::waitForNextFrame() {
    if (!s_->ownClock) eng::sdlWaitForFrame(kFrame);
}

void FrameLoop::stop() {
    if (!s_) return;
    State& s = *s_;
    s.decodeAhead.reset();
    if (s.engineStarted) {
        eng::sdl::setInputSink(nullptr);
        eng::stopEngine();
        s.engineStarted = false;
    }
    if (s.sdlStarted) {
        eng::sdlShutdown();
        s.sdlStarted = false;
    }
}

void FrameLoop::redraw() {
    if (eng::Director* d = eng::Director::get()) d->requestRedraw();
}

bool FrameLoop::inBackground() const { return s_->background; }

uint64_t FrameLoop::gameFrames() const { return s_->frames; }

std::string deviceLanguage() {
    std::string language = "en";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        const char* first = locales[0].language;
        if (first && std::strlen(first) == 2 && std::isalpha(static_cast<unsigned char>(first[0])) &&
            std::isalpha(static_cast<unsigned char>(first[1]))) {
            language = {static_cast<char>(std::tolower(static_cast<unsigned char>(first[0]))),
                        static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])))};
        }
        SDL_free(locales);
    }
    return language;
}

}  // namespace platform
