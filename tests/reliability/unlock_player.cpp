// unlock_player.cpp — one run of the game, told step by step what to do, for the locked-start
// tests.
//
//   unlock_player DIR LOCK_WAIT_MS
// Plays the real game on the null backend with its store at DIR/settings.sqlite, which it opens
// as the program does but waits only LOCK_WAIT_MS for a lock. It reads commands from standard
// input, one a line, and answers each with one line on standard output once it is done:
//   open           opens the store: "file" (it read the file) or "memory"
//   launch         the game's launch (its first-run defaults among it): "launched"
//   unlock N       a watched video for category N (0-13): "flushed" or "kept" (in memory)
//   frames N       N frames: "ran"
//   quit           the store closed with its last flush: "closed", then it exits 0
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "GameApp.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "test_reset.h"

namespace {

void answer(const std::string& line) {
    std::cout << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: unlock_player DIR LOCK_WAIT_MS\n");
        return 2;
    }
    const std::string store = std::string(argv[1]) + "/settings.sqlite";
    eng::testing::Harness h;
    eng::setLogSink([](const std::string&, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    resetGameForTest();
    setMainThreadHere();
    setHostLookup(std::make_shared<HostRegistry>());
    GameApp app;
    for (std::string command; std::cin >> command;) {
        if (command == "open") {
            eng::Settings::get()->setLockWait(std::atoi(argv[2]));
            answer(eng::Settings::get()->open(store) ? "file" : "memory");
        } else if (command == "launch") {
            app.didFinishLaunching();
            answer("launched");
        } else if (command == "unlock") {
            int n = 0;
            std::cin >> n;
            if (n < 0 || n >= kItemCategoryCount) return 2;
            *kItemCategories[n].rewardFlag = 1;
            callCppMethod();  // writes true, flushes
            *kItemCategories[n].rewardFlag = 0;
            answer(eng::Settings::get()->pendingWrites() == 0 ? "flushed" : "kept");
        } else if (command == "frames") {
            int n = 0;
            std::cin >> n;
            h.frame(n);
            answer("ran");
        } else if (command == "quit") {
            eng::Settings::get()->close();
            answer("closed");
            setHostLookup(nullptr);
            return 0;
        } else {
            return 2;
        }
    }
    return 1;
}
