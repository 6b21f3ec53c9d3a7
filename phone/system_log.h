// system_log.h — the game's log lines in the phone's platform log.
//
// On the phone every line goes to __android_log_write under the tag it was logged with ("game"
// for the game's debug lines, "main" for the start hook's, the engine's and backends' own for
// theirs): the game's lines and the start hook's as debug, the rest as information.
#pragma once

#include "eng/log.h"

// The platform log's writer (__android_log_write has this shape), given to tests in its stead.
using SystemLogWriter = int (*)(int priority, const char* tag, const char* text);
// The platform log's priorities.
inline constexpr int kSystemLogDebug = 3;
inline constexpr int kSystemLogInfo = 4;

// A log sink that hands every line to `write` as it is, one call a line.
eng::LogSink systemLogSink(SystemLogWriter write);

// On the phone, points the engine's log at the platform log; elsewhere leaves it as it is (the
// program's own sink, or standard error).
void useSystemLog();
