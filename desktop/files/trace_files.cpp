#include "files/trace_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"

namespace {

const char* const kMachineTag = "sdl";

// True for a pipe, terminal or other device: written as it goes, nothing to replace.
bool isStream(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

// "cannot write PATH: why" as "cannot write log file PATH: why".
std::string named(const std::string& what, const std::string& error) {
    const std::string prefix = "cannot write ";
    return error.rfind(prefix, 0) == 0 ? prefix + what + " " + error.substr(prefix.size()) : what + ": " + error;
}

}  // namespace

TraceFiles::~TraceFiles() {
    std::string ignored;
    close(&ignored);
}

bool TraceFiles::Output::open(const std::string& path, std::string* error) {
    name = path;
    failed = 0;
    if (isStream(path)) {
        stream = std::fopen(path.c_str(), "w");
        if (!stream) *error = "cannot write " + path + ": " + std::strerror(errno);
        return stream != nullptr;
    }
    if (atomic.open(path, error)) return true;
    *error = "cannot write " + path + ": " + *error;
    return false;
}

void TraceFiles::Output::write(const std::string& text) {
    std::FILE* f = file();
    if (!f || failed) return;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) failed = errno ? errno : EIO;
}

bool TraceFiles::Output::close(std::string* error) {
    if (name.empty()) return true;
    const std::string path = name;
    name.clear();
    if (stream) {
        const bool ok = std::fclose(stream) == 0 && !failed;
        stream = nullptr;
        if (!ok) *error = "cannot write " + path + ": " + std::strerror(failed ? failed : EIO);
        return ok;
    }
    if (failed) {
        atomic.discard();
        *error = "cannot write " + path + ": " + std::strerror(failed);
        return false;
    }
    if (atomic.commit(error)) return true;
    *error = "cannot write " + path + ": " + *error;
    return false;
}

bool TraceFiles::open(const std::string& logFile, const std::string& traceFile, Echo echo, std::string* error,
                      Tap tap) {
    tap_ = std::move(tap);
    if (!logFile.empty() && !log_.open(logFile, error)) {
        *error = named("log file", *error);
        return false;
    }
    if (!traceFile.empty() && !trace_.open(traceFile, error)) {
        *error = named("trace file", *error);
        log_.atomic.discard();
        return false;
    }
    const bool tracing = !traceFile.empty();
    eng::setLogSink([this, tracing, echo = std::move(echo)](const std::string& tag, const std::string& line) {
        logLine(line);
        // The backend's lines describe this machine (its display, its sound card), not the game: a
        // replay elsewhere must give the same trace.
        if ((tracing || tap_) && tag != kMachineTag) writeTrace("log " + line);
        if (echo) echo(tag, line);
    });
    if (tracing || tap_) eng::setTraceSink([this](const std::string& event) { writeTrace(event); });
    return true;
}

void TraceFiles::logLine(const std::string& line) { log_.write(line + "\n"); }

void TraceFiles::writeTrace(const std::string& event) {
    const eng::Director* d = eng::isEngineRunning() ? eng::Director::get() : nullptr;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.3f ", d ? d->getTotalTime() : 0.0);
    trace_.write(stamp + event + "\n");
    if (tap_) tap_(stamp + event);
}

bool TraceFiles::close(std::string* error) {
    eng::setLogSink(nullptr);
    eng::setTraceSink(nullptr);
    tap_ = nullptr;
    std::string logError, traceError;
    const bool logOk = log_.close(&logError);
    const bool traceOk = trace_.close(&traceError);
    if (!logOk) *error = named("log file", logError);
    if (!traceOk) *error = logOk ? named("trace file", traceError) : *error + "; " + named("trace file", traceError);
    return logOk && traceOk;
}
