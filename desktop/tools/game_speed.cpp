/*
 * Turns the chosen speed into a whole number of game frames per call, carrying the unused fraction
 * over to the next.
 */
#include "tools/game_speed.h"

void GameSpeed::setSpeed(double speed) {
    for (double c : kChoices)
        if (c == speed) {
            speed_ = speed;
            owed_ = 0;
        }
}

void GameSpeed::setPaused(bool paused) {
    paused_ = paused;
    stepAsked_ = false;
    owed_ = 0;
}

void GameSpeed::step() {
    if (paused_) stepAsked_ = true;
}

int GameSpeed::framesForNextShownFrame() {
    if (paused_) {
        const bool step = stepAsked_;
        stepAsked_ = false;
        return step ? 1 : 0;
    }
    // At 0.25 four calls give 0, 0, 0, 1; at 4 each gives 4.
    owed_ += speed_;
    const int frames = static_cast<int>(owed_);
    owed_ -= frames;
    return frames;
}
