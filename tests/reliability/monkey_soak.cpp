// monkey_soak.cpp — the random player on the real game for a long time.
//
//   monkey_soak [--frames N] [--seed S] [--assets DIR] [--checkpoint N] [--max-growth F]
//               [--expect-every-screen]
// Plays N frames (default 100,000) on the null backend with a host that offers every method.
// Prints the peak resident memory at the checkpoint (default 100,000 frames, or N when smaller)
// and at the end, the screens seen and the actions taken. Fails (status 1) when the peak grew by
// more than F (a fraction) from checkpoint to end, or with --expect-every-screen when a screen
// of the game was never shown or a spa step never reached (12: the spa finished). Built with the sanitizers, a crash, a leak at exit or undefined
// behaviour fails it too.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GameApp.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "monkey.h"
#include "spa_steps.h"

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

bool number(const char* text, unsigned long long* out) {
    char* end = nullptr;
    *out = std::strtoull(text, &end, 10);
    return end && *end == '\0' && *text != '-';
}

int usage() {
    std::fprintf(stderr,
                 "usage: monkey_soak [--frames N] [--seed S] [--assets DIR] [--checkpoint N] "
                 "[--max-growth F] [--expect-every-screen]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long frames = 100000, seed = 1, checkpoint = 100000;
    double maxGrowth = -1;
    bool expectEveryScreen = false;
    std::string assets;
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
        } else if (a == "--expect-every-screen") {
            expectEveryScreen = true;
        } else {
            return usage();
        }
    }
    if (checkpoint > frames) checkpoint = frames;

    int status = 0;
    long peakAtCheckpoint = 0, peakAtEnd = 0;
    {
        eng::testing::HarnessOptions options;
        options.resourceDir = assets;
        options.seed = seed;
        eng::testing::Harness h(options);
        resetGlobalsForTest();
        setMainThreadHere();
        auto host = std::make_shared<monkey::AnyHost>();
        setHostLookup(host);
        GameApp app;
        app.didFinishLaunching();

        monkey::Monkey player(h, app, seed);
        player.playUntil(checkpoint);
        peakAtCheckpoint = peakResidentKb();
        std::printf("soak: peak resident memory %ld KiB after %llu frames\n", peakAtCheckpoint,
                    static_cast<unsigned long long>(player.frames()));
        std::fflush(stdout);
        player.playUntil(frames);
        peakAtEnd = peakResidentKb();
        std::printf("soak: peak resident memory %ld KiB after %llu frames (%+.1f%%)\n", peakAtEnd,
                    static_cast<unsigned long long>(player.frames()),
                    100.0 * (peakAtEnd - peakAtCheckpoint) / static_cast<double>(peakAtCheckpoint));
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
        setHostLookup(nullptr);
    }
    if (maxGrowth >= 0 && peakAtEnd > peakAtCheckpoint * (1.0 + maxGrowth)) {
        std::printf("soak: FAILED: peak memory grew by more than %.0f%%\n", 100 * maxGrowth);
        status = 1;
    }
    if (status == 0) std::printf("soak: passed\n");
    return status;
}
