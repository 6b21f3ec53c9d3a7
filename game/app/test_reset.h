// test_reset.h — puts the whole game back as at a process start, for tests and benchmarks that
// run many games in one process.
#pragma once

// Every global of every floor at its initial value: core's shared state and the bridge's.
void resetGameForTest();
