/*
 * Queues input and passes it to the callback, recording each event just before its delivery. Calls
 * to beforeFrame and afterFrame must bracket each game frame to keep the recording in step.
 */
#include "game_input.h"

#include "recorder.h"

GameInput::GameInput(Deliver deliver, Recorder* recorder) : deliver_(std::move(deliver)), recorder_(recorder) {}

void GameInput::queue(const InputEvent& event) {
    // Only the newest entry is merged, so a move never jumps over another event.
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
    if (recorder_) recorder_->frame();
}

void GameInput::deliverNow(const InputEvent& event) {
    if (recorder_) recorder_->input(event);
    deliver_(event);
}
