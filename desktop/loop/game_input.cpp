/*
 * Queued and scripted events both leave through deliverNow(), which tells the watcher before the
 * game, so both see the same order.
 */
#include "loop/game_input.h"

GameInput::GameInput(Deliver deliver, InputWatcher* watcher) : deliver_(std::move(deliver)), watcher_(watcher) {}

void GameInput::queue(const InputEvent& event) {
    // Only the tail is compared, so order holds: moves of fingers 0, 1, 0 stay three events.
    if (event.kind == InputEvent::Kind::Move && !queue_.empty() && queue_.back().kind == InputEvent::Kind::Move &&
        queue_.back().id == event.id) {
        queue_.back().design = event.design;
        return;
    }
    queue_.push_back(event);
}

void GameInput::beforeFrame() {
    while (!queue_.empty()) {
        const InputEvent e = queue_.front();
        queue_.pop_front();
        deliverNow(e);
        if (e.takesFrame()) break;
    }
}

void GameInput::afterFrame() {
    if (watcher_) watcher_->frame();
}

void GameInput::deliverNow(const InputEvent& event) {
    if (watcher_) watcher_->input(event);
    deliver_(event);
}
