// The game's window on a real X display (Xvfb, started around this program by xvfb-run): a
// frame in which nothing changed is not drawn again, so what the window shows must come back
// when the display has lost it. Covered and uncovered, unmapped and mapped again (minimised and
// restored, as a window manager does it), resized: the next frame draws it, and the frames
// after it are not drawn again. Frames run on the platform loop with a clock of whole frames;
// the window is read back from the X server, which is what a player sees.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "eng/application.h"
#include "eng/director.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "frame_loop.h"
#include "sdl_backend.h"
#include "sdl_window.h"
#include "x_display.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;

// A screen that stands still: coloured blocks and a picture, none of them moving.
class StillApp : public eng::Application {
public:
    bool didFinishLaunching() override {
        eng::Director* d = eng::Director::get();
        eng::View* view = eng::View::createWithName("window test");
        view->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
        d->setView(view);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::ColorLayer::create({40, 90, 160, 255}));
        eng::ColorLayer* block = eng::ColorLayer::create({230, 200, 40, 255}, 300, 200);
        block->setPosition(100, 600);
        scene->addChild(block);
        eng::Sprite* picture = eng::Sprite::create("Applier_lumorix.png");
        picture->setPosition(500, 300);
        scene->addChild(picture);
        d->runWithScene(scene);
        return true;
    }
    void didEnterBackground() override { eng::Director::get()->stopAnimation(); }
    void willEnterForeground() override { eng::Director::get()->startAnimation(); }
};

using xtest::Shown;

class WindowRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x_.isOpen()) GTEST_SKIP() << "no X display (run under xvfb-run)";
        platform::LoopSetup setup;
        setup.resourceDir = MOONLIT_RESOURCE_DIR;
        setup.writableDir = data_.string();
        setup.language = "en";
        setup.sdl.headless = false;
        setup.sdl.width = kWidth;
        setup.sdl.height = kHeight;
        setup.sdl.vsync = false;
        setup.clock = [this] { return now_ += 1.0 / 60.0; };
        std::filesystem::create_directories(data_);
        ASSERT_TRUE(loop_.start(setup, app_));
        ASSERT_TRUE(xtest::xWindowOf(eng::sdl::window(), &game_, &window_)) << "SDL is not on X11";
        frames(10);  // shown, and settled
    }
    void TearDown() override {
        loop_.stop();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    // Frames of the platform loop, once the game's X connection has every event the server made
    // for what this test asked of it so far.
    void frames(int n) {
        x_.sync(game_);
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop_.frame());
    }
    static uint64_t drawn() {
        uint64_t n = 0;
        for (const auto& row : eng::Director::get()->screenFrames()) n += row.drawn;
        return n;
    }
    // Frames drawn over the next `n` frames.
    uint64_t drawnOver(int n) {
        const uint64_t before = drawn();
        frames(n);
        return drawn() - before;
    }
    Shown shown() { return x_.shown(window_); }

    xtest::XDisplay x_;
    std::filesystem::path data_ =
        std::filesystem::temp_directory_path() / ("moonlit-window-" + std::to_string(::getpid()));
    double now_ = 0;
    StillApp app_;
    platform::FrameLoop loop_;
    void* game_ = nullptr;  // the game's own connection to the server
    unsigned long window_ = 0;
};

TEST_F(WindowRedraw, AStillScreenIsShownAndNotDrawnAgain) {
    const Shown still = shown();
    ASSERT_EQ(still.width, kWidth);
    EXPECT_GT(still.shareOf(40, 90, 160), 0.5);  // the background fills most of it
    EXPECT_EQ(drawnOver(30), 0u);
    EXPECT_EQ(shown(), still);
}

TEST_F(WindowRedraw, UncoveredItIsDrawnAgainAtOnce) {
    const Shown still = shown();
    x_.cover(window_);
    EXPECT_EQ(drawnOver(5), 0u);  // nothing of it shows
    x_.uncover();
    // The display did not keep what was under the cover: the game has to draw it again.
    EXPECT_GT(shown().shareOf(255, 0, 255), 0.9);
    EXPECT_EQ(drawnOver(1), 1u);
    EXPECT_EQ(shown(), still);
    EXPECT_EQ(drawnOver(30), 0u);
}

TEST_F(WindowRedraw, RestoredItIsDrawnAgainAtOnce) {
    const Shown still = shown();
    // Minimised: a window manager unmaps the window; the game goes to the background.
    x_.unmap(window_);
    frames(5);
    EXPECT_TRUE(loop_.inBackground());
    x_.map(window_);
    frames(1);
    EXPECT_FALSE(loop_.inBackground());
    EXPECT_EQ(shown(), still);
    EXPECT_EQ(drawnOver(30), 0u);
}

TEST_F(WindowRedraw, ResizedItIsDrawnAtItsNewSizeAtOnce) {
    SDL_SetWindowSize(eng::sdl::window(), 300, 200);
    EXPECT_EQ(drawnOver(1), 1u);
    const Shown wide = shown();
    ASSERT_EQ(wide.width, 300);
    ASSERT_EQ(wide.height, 200);
    // The design space is stretched over the whole window: the background's colour fills it
    // as it did before.
    EXPECT_GT(wide.shareOf(40, 90, 160), 0.5);
    EXPECT_EQ(eng::Director::get()->getView()->getFrameSize(), eng::Size(300, 200));
    EXPECT_EQ(drawnOver(30), 0u);
    EXPECT_EQ(shown(), wide);
}

}  // namespace
