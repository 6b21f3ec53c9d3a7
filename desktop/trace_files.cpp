#include "trace_files.h"

#include "eng/director.h"
#include "eng/services.h"

TraceFiles::~TraceFiles() { close(); }

bool TraceFiles::open(const std::string& logFile, const std::string& traceFile, bool echoToStderr,
                      std::string* error) {
    if (!logFile.empty() && !(log_ = std::fopen(logFile.c_str(), "w"))) {
        *error = "cannot write log file " + logFile;
        return false;
    }
    if (!traceFile.empty() && !(trace_ = std::fopen(traceFile.c_str(), "w"))) {
        *error = "cannot write trace file " + traceFile;
        return false;
    }
    eng::setLogSink([this, echoToStderr](const std::string& tag, const std::string& line) {
        if (log_) {
            std::fputs(line.c_str(), log_);
            std::fputc('\n', log_);
            std::fflush(log_);
        }
        if (trace_) writeTrace("log " + line);
        if (echoToStderr) std::fprintf(stderr, "%s: %s\n", tag.c_str(), line.c_str());
    });
    if (trace_) eng::setTraceSink([this](const std::string& event) { writeTrace(event); });
    return true;
}

void TraceFiles::writeTrace(const std::string& event) {
    if (!trace_) return;
    const eng::Director* d = eng::isEngineRunning() ? eng::Director::get() : nullptr;
    std::fprintf(trace_, "%.3f %s\n", d ? d->getTotalTime() : 0.0, event.c_str());
    std::fflush(trace_);
}

void TraceFiles::close() {
    eng::setLogSink(nullptr);
    eng::setTraceSink(nullptr);
    if (log_) std::fclose(log_);
    if (trace_) std::fclose(trace_);
    log_ = trace_ = nullptr;
}
