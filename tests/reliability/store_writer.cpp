// store_writer.cpp — a child process that plays the game's store writes until it is killed.
//
//   store_writer DIR SEED
// Launches the real game on the null backend with DIR as its writable folder, then grants
// rewards (through the host callback) and picks languages in a seeded random order, with a few
// frames in between. It reports on standard output, one line per write() so a reader never sees
// half a line:
//   W KEY VALUE   a write the game is about to make durable (VALUE: true, false or a number)
//   F             every W line so far is durable: the flushes that made them returned true
// The store-durability test kills it with SIGKILL at random moments and checks the store
// against these lines.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "GameApp.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "test_reset.h"

namespace {

// One whole line in one write(), so a kill never leaves half of it in the pipe.
void report(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) std::_Exit(3);  // the reader is gone
        done += static_cast<size_t>(n);
    }
}

// Reports the pending writes as durable once a flush with nothing left over returns true.
void confirm() {
    if (eng::Settings::get()->flush()) report("F");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer DIR SEED\n");
        return 2;
    }
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));

    eng::testing::HarnessOptions options;
    options.writableDir = argv[1];
    eng::testing::Harness h(options);
    // Every store write shows up as "store KEY VALUE" before its flush.
    eng::setTraceSink([](const std::string& event) {
        if (event.rfind("store ", 0) == 0) report("W " + event.substr(6));
    });
    eng::setLogSink([](const std::string&, const std::string&) {});

    resetGameForTest();
    GameApp app;
    app.didFinishLaunching();
    confirm();

    // Bounded, in case the parent never comes to kill us.
    for (int op = 0; op < 1000000; ++op) {
        switch (rng() % 3) {
        case 0: {
            // A watched video: one to three categories were asked for in this run.
            const int n = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < n; ++i) *kItemCategories[rng() % kItemCategoryCount].rewardFlag = 1;
            callCppMethod();
            for (const ItemCategory& c : kItemCategories) *c.rewardFlag = 0;
            confirm();
            break;
        }
        case 1:
            // The language popup's choice, as it stores it.
            set_language->setInt("set_language", 1 + static_cast<int>(rng() % 11));
            set_language->flush();
            confirm();
            break;
        default:
            h.frame(1 + static_cast<int>(rng() % 4));
            break;
        }
    }
    return 0;
}
