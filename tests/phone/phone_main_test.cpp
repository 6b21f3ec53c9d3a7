// The phone's main as SDL's activity runs it: twice in one process (the system makes the activity
// anew without a new process), each run ended by SDL_QUIT after some frames.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "Loading_Screen.h"
#include "eng/director.h"
#include "eng/node.h"
#include "eng/engine.h"
#include "phone_main.h"
#include "phone_support.h"
#include "sdl_files.h"
#include "sdl_support.h"

namespace {

using phonetest::Records;
using phonetest::VirtualClock;

// The screen class running now, by its layer under the scene.
bool loadingScreenRuns() {
    eng::Scene* scene = eng::Director::get() ? eng::Director::get()->getRunningScene() : nullptr;
    if (!scene || scene->getChildren().empty()) return false;
    return dynamic_cast<Loading_Screen*>(scene->getChildren().front()) != nullptr;
}

TEST(PhoneMain, RunsTwiceInOneProcessOnTheOneApplicationObject) {
    constexpr int kFrames = 30;
    sdltest::TempDir data;
    Records records;
    eng::Application* before = eng::Application::get();
    eng::Application* made = nullptr;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        records.clear();
        VirtualClock clock;
        bool loading = false;
        clock.shared->onReading = [&](int reading) {
            if (reading == kFrames) {
                loading = loadingScreenRuns();
                phonetest::pushEvent(SDL_QUIT);
            }
        };
        EXPECT_EQ(runPhone(phonetest::loopSetup(data.path(), clock)), 0);
        EXPECT_TRUE(loading) << "the loading screen was not up after " << kFrames << " frames";
        // Read once a frame, and the frame after the quit was the last.
        EXPECT_EQ(clock.shared->readings, kFrames);
        EXPECT_FALSE(eng::isEngineRunning());
        if (run == 1) {
            made = eng::Application::get();
            ASSERT_NE(made, nullptr);
            if (before) {
                EXPECT_EQ(made, before);
            }
            // The start hook's line, only where this run made the object.
            EXPECT_EQ(records.countLogs("main: moonlit_style_show starting"), before ? 0 : 1);
            EXPECT_EQ(records.countTraces("store temp 1"), 1) << "a fresh folder gets the first-run defaults";
        } else {
            EXPECT_EQ(eng::Application::get(), made);
            EXPECT_EQ(records.countLogs("main: moonlit_style_show starting"), 0);
            // The first run's store was closed whole: this one finds its first-run marker.
            EXPECT_EQ(records.countTraces("store temp 1"), 0);
        }
    }
}

// What a phone starts with, as far as this machine can tell it.
TEST(PhoneMain, StartsFromThePlatformsFolderAndThePackagesAssetsInFullScreen) {
    const platform::LoopSetup setup = phoneSetup();
    EXPECT_EQ(setup.writableDir, eng::sdl::platformWritableDir());
    EXPECT_TRUE(setup.resourceDir.empty());
    EXPECT_TRUE(setup.sdl.fullscreen);
    EXPECT_FALSE(setup.sdl.headless);
    EXPECT_FALSE(setup.clock);
}

}  // namespace
