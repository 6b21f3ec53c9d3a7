// live_session.h — the interactive main loop: a window at 60 frames a second.
//
// Each window event is offered to the inspector first, then the backend turns it into game input,
// which the host's cards see before the game (a card up takes the touches it begins). The game
// runs whole fixed 1/60 s frames, as many per shown frame as the inspector's speed asks, and gets
// its input one event a frame (see game_input.h), so what is recorded replays exactly. A shown
// frame in which nothing drawn changed (the game, the cards, the inspector) is not drawn again:
// the window keeps its picture, and is drawn again when exposed, resized or restored.
#pragma once

class GameApp;
class GameInput;
class HostCards;
class DevTools;

struct LiveSession {
    GameApp* app = nullptr;
    GameInput* input = nullptr;
    HostCards* cards = nullptr;             // null: no cards
    const bool* quit = nullptr;             // set by the host's quit dialog
};

// Runs until the window closes or *quit is set.
void runLive(const LiveSession& session, DevTools& inspector);
