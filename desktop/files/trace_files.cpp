/*
 * Routes the engine's log and trace output to two live files, an echo and a tap. open() opens the
 * files first and installs the sinks last, so a failed open leaves no new sink behind. Log lines
 * reach the log file and, unless they carry the machine tag, the trace as well; close() undoes it
 * all and also serves the destructor.
 */
#include "files/trace_files.h"

#include <algorithm>
#include <cstdio>

#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"

namespace {

const char* const kMachineTag = "sdl";

}  // namespace

TraceFiles::~TraceFiles() {
    std::string ignored;
    close(&ignored);
}

bool TraceFiles::open(const Setup& setup, std::string* error) {
    tap_ = setup.tap;
    if (!setup.logFile.empty() && !log_.open("log file", setup.logFile, setup.warn, error, setup.stopped)) return false;
    if (!setup.traceFile.empty() && !trace_.open("trace file", setup.traceFile, setup.warn, error, setup.stopped)) {
        std::string ignored;
        log_.close(&ignored);
        return false;
    }
    const bool tracing = !setup.traceFile.empty();
    // The sink captures this, so it must be removed before the object goes away; close() does
    // that.
    eng::setLogSink([this, tracing, echo = setup.echo](const std::string& tag, const std::string& line) {
        logLine(line);
        // The backend's lines describe this machine (its display, its sound card), not the game: a
        // replay elsewhere must give the same trace.
        if ((tracing || tap_) && tag != kMachineTag) writeTrace("log " + line);
        if (echo) echo(tag, line);
    });
    if (tracing || tap_) eng::setTraceSink([this](const std::string& event) { writeTrace(event); });
    return true;
}

void TraceFiles::logLine(const std::string& line) { log_.writeLine(line); }

void TraceFiles::writeTrace(const std::string& event) {
    const eng::Director* d = eng::isEngineRunning() ? eng::Director::get() : nullptr;
    // The stamp never goes backwards: if the last one was 12.5 and the director now reports 0, or
    // is gone, the line still starts with "12.500".
    if (d) lastTime_ = std::max(lastTime_, d->getTotalTime());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", lastTime_);
    const std::string line = stamp + event;
    // With only a tap there is no open trace file; this write then returns false at once and the
    // tap still gets the line.
    trace_.writeLine(line);
    if (tap_) tap_(line);
}

bool TraceFiles::close(std::string* error) {
    // The sinks go first, so that no engine line arrives while the files are being closed.
    eng::setLogSink(nullptr);
    eng::setTraceSink(nullptr);
    tap_ = nullptr;
    std::string logError, traceError;
    const bool logOk = log_.close(&logError);
    // Closed whatever became of the log, so one failure does not leave the other file open; both
    // reasons are joined in *error.
    const bool traceOk = trace_.close(&traceError);
    *error = logError.empty() ? traceError : traceError.empty() ? logError : logError + "; " + traceError;
    return logOk && traceOk;
}
