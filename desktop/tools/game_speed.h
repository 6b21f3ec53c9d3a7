// game_speed.h — how many fixed game frames each shown frame runs: paused, one step, a quarter,
// normal or four times the speed. Game time only ever moves by whole 1/60 s frames, so a
// session played at any speed records and replays the same as one played at normal speed.
#pragma once

class GameSpeed {
public:
    static constexpr double kChoices[] = {0.25, 1.0, 4.0};

    void setSpeed(double speed);  // one of kChoices; anything else is ignored
    double speed() const { return speed_; }
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // While paused: the next shown frame runs exactly one game frame.
    void step();

    // Game frames to run for the frame about to be shown (0 while paused without a step).
    int framesForNextShownFrame();

private:
    double speed_ = 1.0;
    double owed_ = 0;  // frames earned but not yet run, below one
    bool paused_ = false;
    bool stepAsked_ = false;
};
