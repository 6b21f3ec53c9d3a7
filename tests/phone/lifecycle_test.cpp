// The app's lifecycle as SDL reports it on a phone, pushed onto SDL's queue: the game hears of
// each background and foreground once, frames and audio stop and go on, the store is flushed and
// closed, and low memory lets go of what nothing uses.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "eng/director.h"
#include "eng/audio.h"
#include "eng/engine.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "phone_support.h"
#include "sdl_audio.h"
#include "sdl_renderer.h"
#include "sdl_support.h"

namespace {

using phonetest::pushEvent;
using phonetest::Records;
using phonetest::VirtualClock;

void pushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

eng::sdl::SdlAudio& audio() { return dynamic_cast<eng::sdl::SdlAudio&>(*eng::audioBackend()); }
eng::sdl::SdlRenderer& renderer() { return dynamic_cast<eng::sdl::SdlRenderer&>(*eng::renderBackend()); }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loop.start(phonetest::loopSetup(data.path(), clock), app)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop.frame());
    }

    sdltest::TempDir data;
    Records records;
    VirtualClock clock;
    phonetest::CountingApp& app = phonetest::app();
    platform::FrameLoop loop;
};

TEST_F(Lifecycle, BackgroundStopsFramesAndAudioAndFlushesForegroundGoesOnOnce) {
    frames(10);
    eng::Director* director = eng::Director::get();
    const int backgrounds = app.backgrounds, foregrounds = app.foregrounds;
    eng::Settings::get()->setInt("phone_probe", 7);
    ASSERT_EQ(eng::Settings::get()->pendingWrites(), 1u);

    // What a phone sends going to the background.
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pushEvent(SDL_APP_WILLENTERBACKGROUND);
    pushEvent(SDL_APP_DIDENTERBACKGROUND);
    const uint32_t water = eng::Audio::get()->playEffect("click.mp3", true);
    ASSERT_NE(water, 0u);
    ASSERT_TRUE(audio().isMusicPlaying());
    const uint64_t gameFrames = loop.gameFrames();
    const double gameTime = director->getTotalTime();
    frames(30);  // half a second in the background
    EXPECT_EQ(app.backgrounds, backgrounds + 1);
    EXPECT_TRUE(loop.inBackground());
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(loop.gameFrames(), gameFrames);
    EXPECT_EQ(director->getTotalTime(), gameTime);
    EXPECT_TRUE(audio().isPaused());
    EXPECT_TRUE(audio().isMusicPaused());
    EXPECT_GE(Mix_Paused(-1), 1);
    EXPECT_EQ(Mix_Paused(-1), audio().playingEffects());
    EXPECT_EQ(eng::Settings::get()->pendingWrites(), 0u);

    // ... and coming back.
    pushEvent(SDL_APP_WILLENTERFOREGROUND);
    pushEvent(SDL_APP_DIDENTERFOREGROUND);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    frames(1);
    EXPECT_EQ(app.foregrounds, foregrounds + 1);
    EXPECT_EQ(app.backgrounds, backgrounds + 1);
    EXPECT_FALSE(loop.inBackground());
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(audio().isPaused());
    EXPECT_FALSE(audio().isMusicPaused());
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(audio().isEffectPlaying(water));
    // The clock starts again from there: one frame, not the half second spent away.
    EXPECT_EQ(loop.gameFrames(), gameFrames + 1);
    frames(2);
    EXPECT_EQ(loop.gameFrames(), gameFrames + 3);
    EXPECT_EQ(app.foregrounds, foregrounds + 1);
}

TEST_F(Lifecycle, TerminatingEndsTheLoopAndStoppingClosesTheStore) {
    frames(5);
    eng::Settings::get()->setInt("phone_probe", 9);
    pushEvent(SDL_APP_TERMINATING);
    EXPECT_FALSE(loop.frame());
    loop.stop();
    EXPECT_FALSE(eng::isEngineRunning());
    // The write made it into the file.
    eng::Settings reopened;
    ASSERT_TRUE(reopened.open(data.file("settings.sqlite")));
    EXPECT_EQ(reopened.getInt("phone_probe"), 9);
    reopened.close();
}

TEST_F(Lifecycle, QuitEndsTheLoop) {
    frames(2);
    pushEvent(SDL_QUIT);
    EXPECT_FALSE(loop.frame());
}

// Game time goes in whole frames, as many as the clock owes, whatever the display's rate.
TEST_F(Lifecycle, FramesFollowTheClockInWholeFrames) {
    frames(1);
    struct Case {
        double odd, even;  // seconds before odd and even calls
        int calls;
        uint64_t gameFrames;
    } cases[] = {
        {1.0 / 60, 1.0 / 60, 60, 60},    // a 60 Hz display
        {1.0 / 120, 1.0 / 120, 60, 30},  // 120 Hz: a frame every other call
        {1.0 / 30, 1.0 / 30, 30, 60},    // 30 Hz: two a call
        {0.8 / 60, 1.2 / 60, 60, 60},    // 60 Hz whose presents jitter: still one a call
        {2.0, 2.0, 3, 12},               // stalls: at most four a call, the rest let go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odd);
        const uint64_t before = loop.gameFrames();
        for (int i = 0; i < c.calls; ++i) {
            clock.shared->step = i % 2 ? c.even : c.odd;
            frames(1);
        }
        EXPECT_EQ(loop.gameFrames() - before, c.gameFrames);
    }
}

TEST_F(Lifecycle, LowMemoryLetsGoOfUnusedPicturesAndIdleEffectsAndTheScreenStays) {
    frames(60);
    // A picture nothing shows, and an effect that played and stopped.
    eng::TextureCache::get()->addImage("Dress_I Pad Size_lumorix.png");
    eng::TextureCache::get()->decodePendingImages();
    eng::Audio::get()->playEffect("click.mp3");
    eng::Audio::get()->stopAllEffects();
    frames(1);
    const size_t bytes = renderer().textureBytes();
    const size_t effects = audio().cachedEffects();
    ASSERT_GT(effects, 0u);
    sdltest::TempDir shots;
    ASSERT_TRUE(eng::Director::get()->saveScreenshot(shots.file("before.png"), 768, 1024));

    // The same moment drawn again after the event.
    clock.shared->step = 0;
    pushEvent(SDL_APP_LOWMEMORY);
    loop.redraw();
    frames(1);
    EXPECT_LT(renderer().textureBytes(), bytes);
    EXPECT_EQ(audio().cachedEffects(), 0u);
    EXPECT_EQ(records.countLogs("platform: memory is low: letting go of unused pictures and sounds"), 1);
    ASSERT_TRUE(eng::Director::get()->saveScreenshot(shots.file("after.png"), 768, 1024));
    eng::sdl::Image before, after;
    ASSERT_TRUE(eng::sdl::loadImage(shots.file("before.png"), &before));
    ASSERT_TRUE(eng::sdl::loadImage(shots.file("after.png"), &after));
    const sdltest::Difference d = sdltest::compareImages(before, after, 0);
    EXPECT_FALSE(d.sizeDiffers);
    EXPECT_EQ(d.pixelsOff, 0);
}

}  // namespace
