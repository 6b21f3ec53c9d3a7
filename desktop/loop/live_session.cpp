#include "loop/live_session.h"

#include <SDL2/SDL.h>

#include <map>

#include "eng/director.h"
#include "loop/game_input.h"
#include "host/host_cards.h"
#include "tools/inspector.h"
#include "sdl_backend.h"
#include "sdl_window.h"
#include "loop/stop_signals.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Who a touch belongs to from its down to its up: a card that comes up meanwhile does not take
// the rest of a touch the game began, and the game never sees the end of one a card began.
enum class Owner { None, Game, Cards };

class Router {
public:
    Router(GameInput& input, HostCards* cards) : input_(input), cards_(cards) {}

    void operator()(const eng::sdl::WindowInput& in) {
        using K = eng::sdl::WindowInput::Kind;
        eng::Director* d = eng::Director::get();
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
            if (!d || !d->getView()) return;
            e.design = d->getView()->convertToDesign(in.view);
            if (in.kind == K::TouchDown) owners_[in.id] = cards_ && cards_->isModal() ? Owner::Cards : Owner::Game;
            const auto it = owners_.find(in.id);
            const Owner owner = it == owners_.end() ? Owner::None : it->second;
            if (in.kind == K::TouchUp && it != owners_.end()) owners_.erase(it);
            if (owner == Owner::Cards) {
                cards_->handleTouch(in.kind == K::TouchDown ? 0 : in.kind == K::TouchMove ? 1 : 2, e.design);
                return;
            }
            if (owner == Owner::None) return;  // a move or up without its down
        }
        input_.queue(e);
    }

private:
    GameInput& input_;
    HostCards* cards_;
    std::map<int, Owner> owners_;  // touches that are down, by id
};

double millisecondsSince(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

void runLive(const LiveSession& s, Inspector& inspector) {
    eng::Director* director = eng::Director::get();
    Router router(*s.input, s.cards);
    eng::sdl::setInputSink([&router](const eng::sdl::WindowInput& in) { router(in); });

    eng::sdlWaitForFrame(kFrame);
    while (!*s.quit && !eng::sdl::quitRequested() && !stop_signals::received()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1) {
                if (!e.key.repeat) inspector.toggle();
                continue;
            }
            if (inspector.handleEvent(e)) continue;
            eng::sdl::handleEvent(e);
        }
        const Uint64 start = SDL_GetPerformanceCounter();
        if (s.cards) s.cards->update(kFrame);
        const int frames = inspector.speed().framesForNextShownFrame();
        for (int i = 0; i < frames; ++i) {
            s.input->beforeFrame();
            if (director->isAnimating()) {
                director->updateFrame(kFrame);
                // Every game frame is drawn, as a script run draws it: pictures the game asked to
                // save are written on the frame they would be in a replay.
                if (i + 1 < frames) director->drawScene();
            }
            s.input->afterFrame();
        }
        if (director->isAnimating()) {
            director->drawScene();
            if (s.cards) director->drawOver(s.cards->root());
            inspector.draw();
            // The work of the frame; presenting is mostly waiting for the display.
            inspector.frameTimes().add(static_cast<float>(millisecondsSince(start)));
            director->presentFrame();
        }
        eng::sdlWaitForFrame(kFrame);
    }
    eng::sdl::setInputSink(nullptr);
}
