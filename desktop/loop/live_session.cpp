#include "loop/live_session.h"

#include <SDL2/SDL.h>

#include "eng/director.h"
#include "loop/game_input.h"
#include "loop/touch_router.h"
#include "host/host_cards.h"
#include "tools/devtools.h"
#include "sdl_backend.h"
#include "sdl_window.h"
#include "loop/stop_signals.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The window's input as the game knows it, touches converted once from window pixels to design
// points; false for a touch that comes before the game has a view.
bool toGameInput(const eng::sdl::WindowInput& in, InputEvent* out) {
    using K = eng::sdl::WindowInput::Kind;
    InputEvent e{InputEvent::Kind::Key, {}, in.key, in.id};
    switch (in.kind) {
        case K::TouchDown: e.kind = InputEvent::Kind::Down; break;
        case K::TouchMove: e.kind = InputEvent::Kind::Move; break;
        case K::TouchUp: e.kind = InputEvent::Kind::Up; break;
        case K::KeyReleased: e.kind = InputEvent::Kind::Key; break;
        case K::Background: e.kind = InputEvent::Kind::Background; break;
        case K::Foreground: e.kind = InputEvent::Kind::Foreground; break;
    }
    if (in.kind == K::TouchDown || in.kind == K::TouchMove || in.kind == K::TouchUp) {
        eng::Director* d = eng::Director::get();
        if (!d || !d->getView()) return false;
        e.design = d->getView()->convertToDesign(in.view);
    }
    *out = e;
    return true;
}

double millisecondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

void runLive(const LiveSession& s, DevTools& inspector) {
    eng::Director* director = eng::Director::get();
    TouchRouter router(*s.input, s.cards);
    eng::sdl::setInputSink([&router](const eng::sdl::WindowInput& in) {
        if (InputEvent e; toGameInput(in, &e)) router.route(e);
    });

    eng::sdlWaitForFrame(kFrame);
    while (!*s.quit && !eng::sdl::quitRequested() && !stop_signals::received()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
                if (!e.key.repeat) {
                    inspector.toggle();
                    director->requestRedraw();  // the game under it, shown or uncovered
                }
                continue;
            }
            if (inspector.handleEvent(e)) continue;
            // Enter presses a card's default button; the game has no such key.
            const bool enter = e.type == SDL_KEYUP && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER);
            if (enter && s.cards && s.cards->handleKey(HostCards::Key::Enter)) continue;
            eng::sdl::handleEvent(e);
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        if (s.cards) s.cards->update(kFrame);
        const int frames = inspector.speed().framesForNextShownFrame();
        for (int i = 0; i < frames; ++i) {
            s.input->beforeFrame();
            if (director->isAnimating()) {
                director->updateFrame(kFrame);
                // Only the last game frame is shown; pictures the game asked to save are still
                // written on the frame they would be in a replay.
                if (i + 1 < frames) director->skipFrame();
            }
            s.input->afterFrame();
        }
        // The inspector's window changes every frame (its frame times, the node under the mouse).
        if (inspector.isOpen()) director->requestRedraw();
        if (director->isAnimating()) {
            if (director->frameChanged()) {
                director->drawScene();
                if (s.cards) director->drawOver(s.cards->root());
                inspector.draw();
                // The work of the frame; presenting is mostly waiting for the display.
                inspector.frameTimes().add(static_cast<float>(millisecondsSince(start)));
                director->presentFrame();
            } else {
                // Nothing drawn changed, the cards over the game included: the window keeps its
                // picture.
                director->skipFrame();
            }
        }
        eng::sdlWaitForFrame(kFrame);
    }
    eng::sdl::setInputSink(nullptr);
}
