// trace_files.h — the --log and --trace files.
//
// The log file gets every debug line of the game exactly as written, one per line. The trace
// file gets one event per line, "T EVENT ARGS...", T being the game time in seconds with three
// decimals; debug lines appear in it as "log TEXT", except the SDL backend's (they are about the
// machine, and would make a replay elsewhere differ).
// A file is written under a temporary name and renamed when the run ends, so a run cut off (or a
// disk that filled up) leaves no half file under the name asked for; a pipe or a terminal (say
// /dev/stderr) is written as it goes.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "eng/whole_file.h"

class TraceFiles {
public:
    TraceFiles() = default;
    ~TraceFiles();
    TraceFiles(const TraceFiles&) = delete;
    TraceFiles& operator=(const TraceFiles&) = delete;

    // What else sees each log line (the terminal), and each trace line as written ("T EVENT").
    using Echo = std::function<void(const std::string& tag, const std::string& line)>;
    using Tap = std::function<void(const std::string& line)>;

    // Opens the files (an empty name: none) and installs the engine's log and trace sinks; with a
    // tap the trace is kept even without a file. False with *error when a file cannot be created.
    bool open(const std::string& logFile, const std::string& traceFile, Echo echo, std::string* error,
              Tap tap = nullptr);
    // A line of the program's own for the log file only (the trace is the game's).
    void logLine(const std::string& line);
    // Removes the sinks and closes the files. False with *error when a file could not be written
    // whole; nothing is left under its name then.
    bool close(std::string* error);

private:
    // One of the two files.
    struct Output {
        std::string name;
        eng::WholeFile atomic;
        std::FILE* stream = nullptr;  // a pipe or device, written directly
        int failed = 0;               // errno of the first write that failed

        std::FILE* file() const { return stream ? stream : atomic.file(); }
        bool open(const std::string& path, std::string* error);
        void write(const std::string& text);
        bool close(std::string* error);
    };
    void writeTrace(const std::string& event);

    Tap tap_;
    Output log_, trace_;
};
