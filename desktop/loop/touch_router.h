// touch_router.h — who gets the live window's input: the host's cards or the game.
//
// A touch belongs, from its down to its up, to whoever was in front when it went down: a card
// that comes up meanwhile does not take the rest of a touch the game began, and the game never
// sees the end of one a card began. A key while a card is up is the card's (the back key its
// "no" or "close"); background and foreground always go to the game.
#pragma once

#include <map>

#include "loop/game_input.h"

class HostCards;

class TouchRouter {
public:
    // `cards` may be null (no cards: everything is the game's).
    TouchRouter(GameInput& input, HostCards* cards) : input_(input), cards_(cards) {}

    // One input of the window, touches already in design points.
    void route(const InputEvent& event);

private:
    enum class Owner { Game, Cards };

    GameInput& input_;
    HostCards* cards_;
    std::map<int, Owner> owners_;  // touches that are down, by id
};
