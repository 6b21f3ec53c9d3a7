// recorder.h — writes what the game was given as a script that --script plays back.
//
// The game runs on whole fixed frames, live or scripted, and gets at most one input a frame
// (touch, key or reward) with background and foreground between frames. A script's input
// commands each run one frame after the input, so the recording is: `frames N` for the frames
// that ran without input, then the input; background and foreground take no frame of their own.
// Played back with the same seed, language, banner and a data folder in the same state, the
// game sees the same input on the same frames: the same trace, line for line. Window resizes are
// left out: touches are written in design points, and the game never sees the window's size.
// Scripts have one finger; touches of other fingers are written as comments.
#pragma once

#include <string>

#include "files/live_file.h"
#include "loop/game_input.h"

class Recorder : public InputWatcher {
public:
    Recorder() = default;
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the file and writes `header` (comment lines) first, line by line as the input
    // comes, with the output rules of the trace (files/live_file.h): `warn` says the first write
    // that failed. False with *error when it cannot be opened.
    bool open(const std::string& path, const std::string& header, std::string* error,
              LiveFile::Warn warn = nullptr, const LiveFile::Stopped& stopped = nullptr);
    bool isOpen() const { return out_.isOpen(); }

    // The game was just given this input (before the frame that takes it).
    void input(const InputEvent& event) override;
    // A game frame ran.
    void frame() override;
    // Writes the frames still counted and closes the file. False when a write failed (said
    // then) or the close did (*error).
    bool close(std::string* error = nullptr);

    // The script command for an input ("down 384 512", "key back", "background", ...).
    static std::string command(const InputEvent& event);

private:
    void writeFrames();
    void writeLine(const std::string& line);

    LiveFile out_;
    long idleFrames_ = 0;
    bool inputWaiting_ = false;  // an input was written; the next frame is its own
};
