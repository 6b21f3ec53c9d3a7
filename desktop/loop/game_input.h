// game_input.h — the one way the desktop hands input to the game, live or scripted.
//
// Live, the window's input is queued here and handed over one event a game frame, so that a
// recording of it plays back on the very same frames (a script gives at most one a frame).
// Moves of a touch that pile up while the game is behind are merged into the last one. Background
// and foreground go over between frames, before that frame's input.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "eng/math.h"

struct InputEvent {
    enum class Kind { Down, Move, Up, Key, Reward, Background, Foreground };
    Kind kind;
    eng::Vec2 design;  // touches: design point, origin bottom-left
    int key = 0;       // released key code
    int id = 0;        // touches: the finger (0 the mouse or the first finger)

    // Background and foreground take no frame; the others are the frame's one input.
    bool takesFrame() const { return kind != Kind::Background && kind != Kind::Foreground; }
};

// What follows the input as the game gets it, frame by frame (the recorder writes it down).
class InputWatcher {
public:
    virtual ~InputWatcher() = default;
    // The game was just given this input (before the frame that takes it).
    virtual void input(const InputEvent& event) = 0;
    // A game frame ran.
    virtual void frame() = 0;
};

class GameInput {
public:
    using Deliver = std::function<void(const InputEvent&)>;

    // `deliver` hands an event to the game; `watcher` (may be null) sees each one first.
    GameInput(Deliver deliver, InputWatcher* watcher);

    // Live input, handed over by beforeFrame().
    void queue(const InputEvent& event);
    // Before a game frame: background and foreground at the head of the queue, then at most one
    // input.
    void beforeFrame();
    // After a game frame ran.
    void afterFrame();
    // Hands an event over at once (scripts run their own frames).
    void deliverNow(const InputEvent& event);

    size_t queued() const { return queue_.size(); }

private:
    Deliver deliver_;
    InputWatcher* watcher_;
    std::deque<InputEvent> queue_;
};
