// audio_test.cpp — the SDL2_mixer backend on SDL's dummy driver: every call works, files are
// decoded, volumes apply at once, also to what is playing.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "eng/log.h"
#include "sdl_support.h"

namespace {

using eng::sdl::SdlAudio;

// Members initialise in declaration order, so dir must stay above wav and mp3, whose initialisers
// call dir.file().
struct Audio : ::testing::Test {
    sdltest::TempDir dir;
    std::string wav = dir.file("tone.wav");
    std::string mp3 = dir.file("quiet.mp3");
    // One "tag: text" entry per log call. Tests search it by substring to prove that a message
    // came exactly once.
    std::vector<std::string> logs;

    void SetUp() override {
        sdltest::writeToneWav(wav, 3.0);
        sdltest::writeSilentMp3(mp3, 3.0);
        // The sink captures this, so TearDown has to clear it before the fixture is destroyed, or
        // a later log call would write into a dead vector.
        eng::setLogSink([this](const std::string& tag, const std::string& line) { logs.push_back(tag + ": " + line); });
    }
    void TearDown() override { eng::setLogSink(nullptr); }
};

TEST_F(Audio, WithoutADeviceTheDummyDriverIsOpenedAndSaidOnce) {
    // An audio driver that cannot open stands for a machine without a sound device.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-device", SDL_HINT_OVERRIDE);
    {
        SdlAudio audio(false);
        EXPECT_TRUE(audio.isOpen());
        EXPECT_TRUE(audio.usesDummyDriver());
        EXPECT_NE(audio.playEffect(wav, false), 0u);
    }
    {
        // The first object is gone by the end of its block, so this one has to open a device by
        // itself. It falls back again, yet must not log the fallback a second time.
        SdlAudio again(false);
        EXPECT_TRUE(again.usesDummyDriver());
    }
    // Hints are process-wide and this one was set with override priority. Left in place, it would
    // make later tests in the same run look for the missing driver too.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    int said = 0;
    // The comparison adds 0 or 1, so this counts log lines, not occurrences within a line.
    for (const std::string& l : logs) said += l.find("dummy") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(Audio, MusicLoopsPausesResumesAndTakesItsVolumeAtOnce) {
    SdlAudio audio(true);
    ASSERT_TRUE(audio.usesDummyDriver());
    audio.setMusicVolume(0.5f);
    audio.playMusic(mp3, true);
    EXPECT_TRUE(audio.isMusicPlaying());
    // SDL_mixer keeps volumes as whole steps from 0 to 128, so a fraction may be off by up to one
    // step; 0.5 is step 64.
    EXPECT_NEAR(audio.mixerMusicVolume(), 0.5f, 1.0f / 128);
    audio.pauseMusic();
    EXPECT_TRUE(audio.isMusicPaused());
    audio.setMusicVolume(0.25f);  // while paused, and kept when resumed
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_NEAR(audio.mixerMusicVolume(), 0.25f, 1.0f / 128);
    audio.playMusic(mp3, false);  // same file again: restarted, not decoded anew
    EXPECT_TRUE(audio.isMusicPlaying());

    // Volumes outside 0..1 are clamped; nonsense is silence.
    const struct {
        float asked, applied;
    } volumes[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {1.0f, 1.0f}};
    // NaN fails every ordered comparison, so a plain min/max clamp may let it through. The closing
    // 1.0 shows that sound comes back after the silent cases.
    for (const auto& v : volumes) {
        audio.setMusicVolume(v.asked);
        EXPECT_NEAR(audio.mixerMusicVolume(), v.applied, 1.0f / 128) << v.asked;
    }

    // Music is still playing from above: a request for a missing file must end with nothing
    // playing, and asking twice must log the failure once.
    audio.playMusic(dir.file("missing.mp3"), true);
    audio.playMusic(dir.file("missing.mp3"), true);
    EXPECT_FALSE(audio.isMusicPlaying());
    int said = 0;
    for (const std::string& l : logs) said += l.find("missing.mp3") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(Audio, EffectsAreCachedPerFileAndStopOneOrAll) {
    SdlAudio audio(true);
    const uint32_t once = audio.playEffect(wav, false);
    const uint32_t loop = audio.playEffect(mp3, true);
    // The same file as the first effect: each playback gets an id of its own, while the cache
    // counts files, hence two entries for three playbacks.
    const uint32_t again = audio.playEffect(wav, true);
    ASSERT_NE(once, 0u);
    ASSERT_NE(loop, 0u);
    ASSERT_NE(again, 0u);
    EXPECT_NE(once, again);
    EXPECT_EQ(audio.cachedEffects(), 2u);
    EXPECT_TRUE(audio.isEffectPlaying(loop));
    EXPECT_TRUE(audio.isEffectPlaying(again));

    audio.stopEffect(loop);
    EXPECT_FALSE(audio.isEffectPlaying(loop));
    EXPECT_TRUE(audio.isEffectPlaying(again));
    audio.stopEffect(loop);  // twice, and unknown ids, are harmless
    audio.stopEffect(0);
    audio.stopEffect(12345);

    audio.stopAllEffects();
    // This also covers the first, unlooped effect, whose three-second tone may still be running
    // here.
    EXPECT_EQ(audio.playingEffects(), 0);
    EXPECT_FALSE(audio.isEffectPlaying(again));

    // Zero is the id of a failed playback, and a file that fails to load adds no cache entry.
    EXPECT_EQ(audio.playEffect(dir.file("missing.wav"), false), 0u);
    EXPECT_EQ(audio.playEffect(dir.file("missing.wav"), false), 0u);
    EXPECT_EQ(audio.cachedEffects(), 2u);
}

TEST_F(Audio, EffectsAreKeptForTheScreenAfterTheOneTheyPlayedOnAndWhilePlaying) {
    SdlAudio audio(true);
    const uint32_t tap = audio.playEffect(wav, false);
    const uint32_t water = audio.playEffect(mp3, true);
    ASSERT_NE(tap, 0u);
    ASSERT_NE(water, 0u);
    audio.screenChanged();
    EXPECT_EQ(audio.cachedEffects(), 2u) << "the screen just left played both";
    // Stopped by hand because the tone lasts three seconds; still playing, it would be kept for
    // that reason alone.
    audio.stopEffect(tap);
    audio.screenChanged();
    EXPECT_EQ(audio.cachedEffects(), 1u) << "the tap goes; the water still runs";
    EXPECT_TRUE(audio.isEffectPlaying(water));
    // Played again, the tap is decoded again and plays.
    const uint32_t again = audio.playEffect(wav, false);
    EXPECT_TRUE(audio.isEffectPlaying(again));
    EXPECT_EQ(audio.cachedEffects(), 2u);
    // Both are silent now, so only the last use counts: the tap was played since the previous
    // screen change and outlives one more, the water was not and goes first.
    audio.stopAllEffects();
    audio.screenChanged();
    EXPECT_EQ(audio.cachedEffects(), 1u) << "the water, stopped, goes";
    audio.screenChanged();
    EXPECT_EQ(audio.cachedEffects(), 0u);
}

TEST_F(Audio, EffectsVolumeAppliesToPlayingAndLaterEffects) {
    SdlAudio audio(true);
    const uint32_t playing = audio.playEffect(wav, true);
    ASSERT_NE(playing, 0u);
    EXPECT_NEAR(audio.effectVolume(playing), 1.0f, 1.0f / 128);
    audio.setEffectsVolume(0.25f);
    EXPECT_NEAR(audio.effectVolume(playing), 0.25f, 1.0f / 128);
    const uint32_t later = audio.playEffect(mp3, true);
    EXPECT_NEAR(audio.effectVolume(later), 0.25f, 1.0f / 128);
    audio.setEffectsVolume(0.0f);
    // Zero is an exact step, so no tolerance is needed.
    EXPECT_EQ(audio.effectVolume(playing), 0.0f);
    EXPECT_TRUE(audio.isEffectPlaying(playing));  // muted, still running
}

TEST_F(Audio, BusyChannelsGrowInsteadOfDroppingSounds) {
    SdlAudio audio(true);
    audio.setEffectsVolume(0.5f);
    std::vector<uint32_t> ids;
    // Looping keeps all forty busy at once, well beyond the eight channels SDL_mixer starts with,
    // so none can be reused.
    for (int i = 0; i < 40; ++i) ids.push_back(audio.playEffect(wav, true));
    for (uint32_t id : ids) {
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(audio.isEffectPlaying(id));
        // Channels added along the way must also take the volume set before they existed.
        EXPECT_NEAR(audio.effectVolume(id), 0.5f, 1.0f / 128);
    }
    EXPECT_EQ(audio.playingEffects(), 40);
}

}  // namespace
