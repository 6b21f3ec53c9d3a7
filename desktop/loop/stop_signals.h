// stop_signals.h — SIGTERM, SIGINT and SIGHUP end a run at the next frame; SIGPIPE is ignored.
//
// The handler only notes the signal; the main loop and the script runner look at it between
// frames, the settings store between its tries for a lock, and the run ends the ordinary way
// (the store flushed, trace and log closed) with 128 + the signal's number. A pipe whose reader
// went away is a write error of the output writing to it, said once and ending in exit status 1.
#pragma once

namespace stop_signals {

// Installs the handlers (SDL is told to leave these signals alone).
void install();
// The signal that asked to stop, or 0. Safe to ask from any thread.
int received();
// The exit status for a run that a signal ended: 128 + its number (0 when none came).
int exitStatus();

}  // namespace stop_signals
