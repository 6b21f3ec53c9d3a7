// trace_files.h — the --log and --trace files.
//
// The log file gets every debug line of the game exactly as written, one per line. The trace
// file gets one event per line, "T EVENT ARGS...", T being the game time in seconds with three
// decimals; debug lines appear in it as "log TEXT", except the SDL backend's (they are about the
// machine, and would make a replay elsewhere differ).
// Both are written straight to their names as the run goes, a line at a time (files/live_file.h):
// they are there, up to their last line, however the run ends, and `tail -f` follows them.
#pragma once

#include <functional>
#include <string>

#include "files/live_file.h"

class TraceFiles {
public:
    TraceFiles() = default;
    ~TraceFiles();
    TraceFiles(const TraceFiles&) = delete;
    TraceFiles& operator=(const TraceFiles&) = delete;

    // What else sees each log line (the terminal), and each trace line as written ("T EVENT").
    using Echo = std::function<void(const std::string& tag, const std::string& line)>;
    using Tap = std::function<void(const std::string& line)>;

    struct Setup {
        std::string logFile, traceFile;  // an empty name: none
        Echo echo;
        Tap tap;                   // with one the trace is kept even without a file
        LiveFile::Warn warn;       // says the first write that failed of each file, at once
        LiveFile::Stopped stopped;  // ends the wait for a FIFO's reader
    };

    // Opens the files and installs the engine's log and trace sinks. False with *error when a
    // file cannot be opened.
    bool open(const Setup& setup, std::string* error);
    // A line of the program's own for the log file only (the trace is the game's).
    void logLine(const std::string& line);
    // Removes the sinks and closes the files. False when a write failed (said when it did) or a
    // file could not be closed (*error).
    bool close(std::string* error);

private:
    void writeTrace(const std::string& event);

    Tap tap_;
    LiveFile log_, trace_;
    // The game time of the last trace line: what the engine still does after the game's clock
    // stopped (the store's last flush) is stamped with it, not 0.000.
    double lastTime_ = 0;
};
