// script_driver.h — runs a script's commands on the real game, frame by frame: fixed 1/60 s
// frames, the script's input handed over as the live loop hands it, and the script's outputs
// (screenshots, dumps, quads, clock) written beside the run.
#pragma once

#include <string>

#include "cli/script.h"

class GameInput;

class ScriptRun : public ScriptDriver {
public:
    explicit ScriptRun(GameInput& input) : input_(input) {}

    void runFrames(long frames) override;
    void touchDown(float x, float y) override;
    void touchMove(float x, float y) override;
    void touchUp(float x, float y) override;
    void keyReleased(int code) override;
    void reward() override;
    void background() override;
    void foreground() override;
    bool screenshot(const std::string& file, std::string* error) override;
    bool dump(const std::string& file, std::string* error) override;
    bool clock(const std::string& file, std::string* error) override;
    bool quads(const std::string& file, std::string* error) override;
    bool stopped() const override;

private:
    GameInput& input_;
};
