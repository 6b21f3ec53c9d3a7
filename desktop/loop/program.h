// program.h — the desktop program from its options to its exit status.
//
// In order: the script read, the folders checked, the terminal, log, trace and recording opened,
// the engine started on SDL2 with the desktop host standing in for the phone's, the game played
// (a script on fixed frames, or live in a window), then everything stopped in the reverse order,
// the store flushed and the files closed. Exit status: 0, 1 when the run failed (a script command,
// a window that cannot be opened or drawn, whatever the reason, a file that could not be written
// whole), 2 for a command line that cannot run (--headless without --script among them), 128 +
// the signal that stopped the run.
#pragma once

struct Options;

int runProgram(const Options& options);
