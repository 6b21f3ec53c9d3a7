// log.h — debug lines and the trace.
//
// Log: each debug line goes to the sink exactly as written, one line each.
// Trace: engine-level events ("sound click.mp3", "store temp 1", "flush", "gate off", ...) go to
// an optional sink, for the desktop program's trace file and for tests.
#pragma once

#include <functional>
#include <string>

namespace eng {

// A debug line, printf style, tag "game".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A debug line with its own tag.
void logTag(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Where lines go (default: standard error as "tag: line").
using LogSink = std::function<void(const std::string& tag, const std::string& line)>;
void setLogSink(LogSink sink);

// --- trace ---------------------------------------------------------------------------------------
using TraceSink = std::function<void(const std::string& event)>;
void setTraceSink(TraceSink sink);
// Sends one event line ("EVENT ARGS...") to the sink, if any.
void trace(const std::string& event);
bool isTracing();

}  // namespace eng
