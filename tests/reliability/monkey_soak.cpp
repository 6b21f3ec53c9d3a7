// monkey_soak.cpp — the random player on the real game for a long time.
//
//   monkey_soak [--frames N] [--seed S] [--assets DIR] [--checkpoint N] [--max-growth F]
//               [--report-every N] [--expect-every-screen] [--end-with-exit] [--trace FILE]
// Plays N frames (default 100,000) on the null backend with a host that offers every method.
// Prints the peak resident memory and the peak heap in use at the checkpoint (default 100,000
// frames, or N when smaller), every --report-every frames and at the end, then the screens seen
// and the actions taken. Fails (status 1) when the peak resident memory grew by more than F (a
// fraction) from checkpoint to end, or with --expect-every-screen when a screen of the game was
// never shown or a spa step never reached (12: the spa finished).
// With --end-with-exit it ends through exit() with the game still running, as a display driver
// ending the process would. With --trace every input the player gives is written to FILE, a line
// each with its frame: two machines' traces of one seed differ first where their games part.
//
// Under AddressSanitizer the heap in use is the sanitizer's count of live bytes. Its allocator
// keeps freed memory in a quarantine and in per-size pools, so resident memory there says more
// about the sanitizer than about the game; judge memory on the plain build. Built with the sanitizers, a crash, a leak at exit or undefined
// behaviour fails it too.
#include <malloc.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define MOONLIT_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOONLIT_SOAK_ASAN 1
#endif
#endif
#ifndef MOONLIT_SOAK_ASAN
#define MOONLIT_SOAK_ASAN 0
#endif
#if MOONLIT_SOAK_ASAN
// The sanitizer runtime's count of live heap bytes (declared here: gcc ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameApp.h"
#include "eng/director.h"
#include "eng/node.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "monkey.h"
#include "spa_steps.h"
#include "test_reset.h"

namespace {

// Every screen and popup of the game, by class name.
const char* const kScreens[] = {
    "Loading_Screen",      "HelloWorld",           "LanguageSelection",      "level_screen",
    "Rate_Us_Popup_screen", "GamesLink_Screen",    "spa_screen_playarea",    "Makeup_screen_playarea",
    "Dressup_playarea",    "photo_view_playarea",  "Setting_Playarea",
};

long peakResidentKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Bytes the program has allocated and not freed, in KiB.
long heapInUseKb() {
#if MOONLIT_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

double growth(long from, long to) { return 100.0 * static_cast<double>(to - from) / static_cast<double>(from); }

bool number(const char* text, unsigned long long* out) {
    char* end = nullptr;
    *out = std::strtoull(text, &end, 10);
    return end && *end == '\0' && *text != '-';
}

int usage() {
    std::fprintf(stderr,
                 "usage: monkey_soak [--frames N] [--seed S] [--assets DIR] [--checkpoint N] "
                 "[--max-growth F] [--report-every N] [--expect-every-screen] [--end-with-exit] [--trace FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long frames = 100000, seed = 1, checkpoint = 100000, reportEvery = 0;
    double maxGrowth = -1;
    bool expectEveryScreen = false;
    bool endWithExit = false;
    std::string assets, tracePath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--frames" && hasValue) {
            if (!number(argv[++i], &frames)) return usage();
        } else if (a == "--seed" && hasValue) {
            if (!number(argv[++i], &seed)) return usage();
        } else if (a == "--checkpoint" && hasValue) {
            if (!number(argv[++i], &checkpoint)) return usage();
        } else if (a == "--assets" && hasValue) {
            assets = argv[++i];
        } else if (a == "--max-growth" && hasValue) {
            maxGrowth = std::atof(argv[++i]);
        } else if (a == "--report-every" && hasValue) {
            if (!number(argv[++i], &reportEvery)) return usage();
        } else if (a == "--trace" && hasValue) {
            tracePath = argv[++i];
        } else if (a == "--end-with-exit") {
            endWithExit = true;
        } else if (a == "--expect-every-screen") {
            expectEveryScreen = true;
        } else {
            return usage();
        }
    }
    if (checkpoint > frames) checkpoint = frames;

    int status = 0;
    long peakAtCheckpoint = 0, peakAtEnd = 0, heapAtCheckpoint = 0, heapAtEnd = 0;
    {
        eng::testing::HarnessOptions options;
        options.resourceDir = assets;
        options.seed = seed;
        eng::testing::Harness h(options);
        resetGameForTest();
        setMainThreadHere();
        auto host = std::make_shared<monkey::AnyHost>();
        setHostLookup(host);
        GameApp app;
        app.didFinishLaunching();

        monkey::Monkey player(h, app, seed);
        // The trace goes out after every action, so a long run keeps none of it in memory.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
        std::vector<std::string> traced;
        if (!tracePath.empty()) {
            trace.reset(std::fopen(tracePath.c_str(), "w"));
            if (!trace) {
                std::fprintf(stderr, "monkey_soak: cannot write %s: %s\n", tracePath.c_str(), std::strerror(errno));
                return 2;
            }
            player.traceTo(&traced);
        }
        // The peak of the heap in use, looked at after every action of the player.
        long peakHeap = 0;
        auto playTo = [&](unsigned long long target) {
            while (player.frames() < target) {
                player.step();
                for (const std::string& line : traced) std::fprintf(trace.get(), "%s\n", line.c_str());
                traced.clear();
                peakHeap = std::max(peakHeap, heapInUseKb());
            }
        };
        auto report = [&](const char* extra) {
            std::printf("soak: after %llu frames: peak resident memory %ld KiB, peak heap in use %ld KiB%s\n",
                        static_cast<unsigned long long>(player.frames()), peakResidentKb(), peakHeap, extra);
            std::fflush(stdout);
        };
        playTo(checkpoint);
        peakAtCheckpoint = peakResidentKb();
        heapAtCheckpoint = peakHeap;
        report("");
        for (unsigned long long next = checkpoint + reportEvery; reportEvery > 0 && next < frames; next += reportEvery) {
            playTo(next);
            report("");
        }
        playTo(frames);
        peakAtEnd = peakResidentKb();
        heapAtEnd = peakHeap;
        char change[96];
        std::snprintf(change, sizeof change, " (%+.1f%% and %+.1f%% since frame %llu)", growth(peakAtCheckpoint, peakAtEnd),
                      growth(heapAtCheckpoint, heapAtEnd), checkpoint);
        report(change);
        std::printf("soak: seed %llu, %llu frames drawn, %llu host calls\n", seed,
                    static_cast<unsigned long long>(eng::Director::get()->getFrameCount()),
                    static_cast<unsigned long long>(host->calls()));
        std::printf("soak: actions");
        for (const auto& [action, count] : player.actions())
            std::printf(" %s %llu", action.c_str(), static_cast<unsigned long long>(count));
        std::printf("\n");
        for (const auto& [screen, frame] : player.screensSeen()) {
            const auto on = player.framesOnScreen().find(screen);
            std::printf("soak: screen %s first at frame %llu, %llu frames on top\n", screen.c_str(),
                        static_cast<unsigned long long>(frame),
                        static_cast<unsigned long long>(on == player.framesOnScreen().end() ? 0 : on->second));
        }
        std::printf("soak: spa steps reached");
        for (const auto& [step, count] : player.spaSteps())
            std::printf(" %d:%llu", step, static_cast<unsigned long long>(count));
        std::printf("\nsoak: %zu different sounds played\n", player.sounds().size());
        if (trace && (std::fflush(trace.get()) != 0 || std::ferror(trace.get()))) {
            std::printf("soak: FAILED: the trace %s was not written whole\n", tracePath.c_str());
            status = 1;
        }
        if (expectEveryScreen) {
            for (const char* screen : kScreens) {
                if (!player.screensSeen().count(screen)) {
                    std::printf("soak: FAILED: screen %s never shown\n", screen);
                    status = 1;
                }
            }
            for (int step = 1; step <= kSpaStepCount + 1; ++step) {
                if (!player.spaSteps().count(step)) {
                    std::printf("soak: FAILED: spa step %d never reached\n", step);
                    status = 1;
                }
            }
        }
        if (endWithExit) {
            // As a display driver ending the process would: exit() in the middle of a frame, the
            // engine running and objects waiting in the release pool, so only static teardown
            // runs (it must not touch what is already gone).
            for (int i = 0; i < 8; ++i) eng::Node::create();
            std::printf("soak: ending with exit() while the game runs\n");
            std::fflush(stdout);
            trace.reset();
            std::exit(status);
        }
        setHostLookup(nullptr);
    }
    if (maxGrowth >= 0 && peakAtEnd > peakAtCheckpoint * (1.0 + maxGrowth)) {
        std::printf("soak: FAILED: peak resident memory grew by more than %.0f%%\n", 100 * maxGrowth);
        status = 1;
    }
    if (status == 0) std::printf("soak: passed\n");
    return status;
}
