// deliver.h — an input handed to the game, the one way the desktop's loops and the browser page's
// do it: touches and keys to the director's queues, the reward and the app's background and
// foreground straight to the game.
#pragma once

#include "loop/game_input.h"

namespace eng {
class Application;
}

// Scripted points are design points already, live ones were converted once by the router.
void deliverToGame(eng::Application& app, const InputEvent& e);
