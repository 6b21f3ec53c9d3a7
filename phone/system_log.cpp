// system_log.cpp — the game's log lines in the phone's platform log (see system_log.h).
#include "system_log.h"

#include <string>

#ifdef __ANDROID__
#include <android/log.h>
static_assert(kSystemLogDebug == ANDROID_LOG_DEBUG && kSystemLogInfo == ANDROID_LOG_INFO);
#endif

eng::LogSink systemLogSink(SystemLogWriter write) {
    return [write](const std::string& tag, const std::string& line) {
        const bool debugLine = tag == "game" || tag == "main";
        write(debugLine ? kSystemLogDebug : kSystemLogInfo, tag.c_str(), line.c_str());
    };
}

void useSystemLog() {
#ifdef __ANDROID__
    eng::setLogSink(systemLogSink(&__android_log_write));
#endif
}
