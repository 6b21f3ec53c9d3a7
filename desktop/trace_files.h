// trace_files.h — the --log and --trace files.
//
// The log file gets every debug line of the game exactly as written, one per line. The trace
// file gets one event per line, "T EVENT ARGS...", T being the game time in seconds with three
// decimals; debug lines appear in it as "log TEXT".
#pragma once

#include <cstdio>
#include <string>

class TraceFiles {
public:
    TraceFiles() = default;
    ~TraceFiles();
    TraceFiles(const TraceFiles&) = delete;
    TraceFiles& operator=(const TraceFiles&) = delete;

    // Opens the files (an empty name: none) and installs the engine's log and trace sinks.
    // False with *error when a file cannot be created.
    bool open(const std::string& logFile, const std::string& traceFile, bool echoToStderr,
              std::string* error);
    // Removes the sinks and closes the files.
    void close();

private:
    void writeTrace(const std::string& event);

    std::FILE* log_ = nullptr;
    std::FILE* trace_ = nullptr;
};
