/*
 * Routes the engine's log lines and trace events to files, and to an echo and a tap when given. A
 * log line goes to the log file, then into the trace unless it carries the backend's tag, then to
 * the echo; trace events go straight to writeTrace, which stamps them with game time. The
 * installed sinks capture this object, so close must remove them before it goes away.
 */
#include "trace_files.h"

#include "eng/director.h"
#include "eng/services.h"

namespace {

const char* const kMachineTag = "sdl";

}  // namespace

TraceFiles::~TraceFiles() { close(); }

bool TraceFiles::open(const std::string& logFile, const std::string& traceFile, Echo echo, std::string* error,
                      Tap tap) {
    tap_ = std::move(tap);
    if (!logFile.empty() && !(log_ = std::fopen(logFile.c_str(), "w"))) {
        *error = "cannot write log file " + logFile;
        return false;
    }
    if (!traceFile.empty() && !(trace_ = std::fopen(traceFile.c_str(), "w"))) {
        *error = "cannot write trace file " + traceFile;
        return false;
    }
    eng::setLogSink([this, echo = std::move(echo)](const std::string& tag, const std::string& line) {
        logLine(line);
        // The backend's lines describe this machine (its display, its sound card), not the game: a
        // replay elsewhere must give the same trace.
        if ((trace_ || tap_) && tag != kMachineTag) writeTrace("log " + line);
        if (echo) echo(tag, line);
    });
    if (trace_ || tap_) eng::setTraceSink([this](const std::string& event) { writeTrace(event); });
    return true;
}

void TraceFiles::logLine(const std::string& line) {
    if (!log_) return;
    std::fputs(line.c_str(), log_);
    std::fputc('\n', log_);
    // Flushed line by line, so a crash does not lose lines still held in the stdio buffer.
    std::fflush(log_);
}

void TraceFiles::writeTrace(const std::string& event) {
    // Lines can arrive while the engine is not running; they are stamped 0.000.
    const eng::Director* d = eng::isEngineRunning() ? eng::Director::get() : nullptr;
    const double t = d ? d->getTotalTime() : 0.0;
    if (trace_) {
        std::fprintf(trace_, "%.3f %s\n", t, event.c_str());
        std::fflush(trace_);
    }
    if (tap_) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", t);
        tap_(stamp + event);
    }
}

void TraceFiles::close() {
    // The sinks go first, so that no later line reaches a closed file.
    eng::setLogSink(nullptr);
    eng::setTraceSink(nullptr);
    tap_ = nullptr;
    if (log_) std::fclose(log_);
    if (trace_) std::fclose(trace_);
    log_ = trace_ = nullptr;
}
