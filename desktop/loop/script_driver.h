// script_driver.h — runs a script's commands on the real game, frame by frame: fixed 1/60 s
// frames, the script's input handed over as the live loop hands it, and the script's outputs
// (screenshots, dumps, quads, clock) written beside the run.
#pragma once

#include <string>

#include "cli/script.h"

class GameInput;
class LiveFile;

// What a script run writes after every frame, besides what its commands ask for.
struct FrameOutputs {
    // A line a frame: the frame's number, a hash of its picture (as a screenshot at the
    // window's size would save it), "drawn" or "skipped", and the screen. A frame that is not
    // drawn shows the picture before it, so a run with every frame drawn gives the same hashes.
    LiveFile* hashes = nullptr;
    // The triangles of every frame drawn, in the text of the `quads` command, one frame after
    // another: a plain SDL program replays them (bench/raw/raw_sdl_frame --replay).
    LiveFile* quads = nullptr;
};

class ScriptRun : public ScriptDriver {
public:
    explicit ScriptRun(GameInput& input, FrameOutputs outputs = {}) : input_(input), outputs_(outputs) {}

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
    void hashFrame(bool drawn);

    GameInput& input_;
    FrameOutputs outputs_;
};
