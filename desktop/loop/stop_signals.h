// stop_signals.h — SIGTERM, SIGINT and SIGHUP end a run at the next frame.
//
// The handler only notes the signal; the main loop and the script runner look at it between
// frames, the settings store between its tries for a lock, and the run ends the ordinary way
// (the store flushed, trace and log closed) with 128 + the signal's number.
#pragma once

namespace stop_signals {

// Installs the handlers (SDL is told to leave these signals alone).
void install();
// The signal that asked to stop, or 0. Safe to ask from any thread.
int received();
// The exit status for a run that a signal ended: 128 + its number (0 when none came).
int exitStatus();

}  // namespace stop_signals
