// main.cpp — moonlit_style_show: the game on the SDL2 backend with the desktop host.
//
// Interactive: a window at 60 frames per second, the host's cards over the game, F1 for the
// inspector (loop/live_session.cpp). With --script: fixed 1/60 s frames (no wall clock), the
// script's input, exit 0 at its end (1 when a command fails, with its line number). Either can be
// recorded (--record) as a script that replays the run. The rooms: cli/ (command line, script
// language), host/ (the stand-in for the phone's host and its cards), tools/ (inspector,
// recorder, console, scene dump), files/ (what the program writes), loop/ (the run itself).
#include <cstdio>
#include <string>
#include <vector>

#include "build_id.h"
#include "cli/options.h"
#include "loop/allocator.h"
#include "loop/program.h"

int main(int argc, char** argv) {
    tuneAllocatorForSoftwareDrawing();
    std::string error;
    const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "moonlit_style_show: %s\n%s", error.c_str(), usageSummary().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("moonlit_style_show %s (build %s)\n", MOONLIT_VERSION, MOONLIT_BUILD);
        return 0;
    }
    return runProgram(*options);
}
