// Engine services: audio forwarding and traces, log lines, files, random source, the store handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/random.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "engine_support.h"

namespace {

// Drives the engine's services through their public calls and checks what arrives at the far end:
// audio backend events, trace and log records, the settings file, and the global engine state.
// Tests on this fixture share its harness `h`, so those that compare whole record lists clear them
// first. The other tests build a Harness of their own, whose lifetime spans one engine run, or
// call startEngine and stopEngine with their own backends. Those backends belong to the engine and
// die with it, so they report through pointers to the test's locals.
class Services : public enginetest::EngineTest {};

// The trace and the backend event are listed apart because their words can differ: playEffect
// traces "sound" while the backend records "effect". Both lists are compared whole, so an extra
// entry fails just as a missing one does.
TEST_F(Services, AudioForwardsResourcePathsAndTracesEachCall) {
    struct Case {
        std::function<void()> call;
        std::string trace;
        std::string backendEvent;
    } cases[] = {
        {[] { eng::Audio::get()->playMusic("seaside.mp3"); }, "music seaside.mp3", "music seaside.mp3"},
        {[] { eng::Audio::get()->resumeMusic(); }, "music-resume", "music-resume"},
        {[] { eng::Audio::get()->setMusicVolume(0.5f); }, "music-volume 0.5", "music-volume 0.5"},
        {[] { eng::Audio::get()->playEffect("click.mp3"); }, "sound click.mp3", "effect click.mp3"},
        {[] { eng::Audio::get()->playEffect("shower.mp3", true); }, "sound-loop shower.mp3", "effect-loop shower.mp3"},
        {[] { eng::Audio::get()->stopAllEffects(); }, "stop-sounds", "stop-all"},
        {[] { eng::Audio::get()->setEffectsVolume(1.0f); }, "effects-volume 1", "effects-volume 1"},
        {[] { eng::Audio::get()->setEffectsVolume(0.0f); }, "effects-volume 0", "effects-volume 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        h.clearRecords();
        h.audio().clearEvents();
        c.call();
        EXPECT_EQ(h.traces(), (std::vector<std::string>{c.trace}));
        EXPECT_EQ(h.audio().events(), (std::vector<std::string>{c.backendEvent}));
    }
}

TEST_F(Services, VolumesAreKeptInRangeAndLoopsCanBeStopped) {
    // Out-of-range volumes are clamped, not refused: 3.0 becomes 1.0 and -1.0 becomes 0.0, and the
    // backend receives the clamped value.
    eng::Audio::get()->setMusicVolume(3.0f);
    EXPECT_EQ(eng::Audio::get()->getMusicVolume(), 1.0f);
    EXPECT_EQ(h.audio().musicVolume(), 1.0f);
    eng::Audio::get()->setEffectsVolume(-1.0f);
    EXPECT_EQ(h.audio().effectsVolume(), 0.0f);
    // The returned id must keep naming this loop after another effect starts. The one-shot click
    // does not count as looping, so the count goes 1, then 0, and the last event names steam.mp3.
    const uint32_t loop = eng::Audio::get()->playEffect("steam.mp3", true);
    eng::Audio::get()->playEffect("click.mp3");
    EXPECT_EQ(h.audio().loopingEffects(), 1u);
    eng::Audio::get()->stopEffect(loop);
    EXPECT_EQ(h.audio().loopingEffects(), 0u);
    EXPECT_EQ(h.audio().events().back(), "stop steam.mp3");
}

TEST_F(Services, LogLinesGoOutExactlyAsWritten) {
    h.clearRecords();
    eng::log("videos%d", 8);
    eng::log("x= %f  y = %f", 1.5, 2.0);
    // Long enough to show that a line is neither cut nor split by a formatting buffer.
    std::string longLine(5000, 'a');
    eng::log("%s", longLine.c_str());
    EXPECT_EQ(h.logs(), (std::vector<std::string>{"videos8", "x= 1.500000  y = 2.000000", longLine}));
    std::vector<std::pair<std::string, std::string>> seen;
    eng::setLogSink([&](const std::string& tag, const std::string& line) { seen.emplace_back(tag, line); });
    eng::log("plain");
    eng::logTag("main", "tagged %s", "line");
    // The sink holds `seen` by reference, so it has to be removed before that vector goes out of
    // scope.
    eng::setLogSink(nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"game", "plain"}, {"main", "tagged line"}}));
}

TEST(Files, FoldersAndLanguageComeFromTheSetup) {
    {
        // The inner scope ends this engine run before the next harness starts with other options.
        eng::testing::Harness h;
        EXPECT_EQ(eng::resourcePath("fonts/Marker Felt.ttf"), eng::resourceDir() + "/fonts/Marker Felt.ttf");
        EXPECT_EQ(eng::writableDir(), h.writableDir());
        EXPECT_TRUE(std::filesystem::is_directory(h.writableDir()));
        EXPECT_EQ(eng::deviceLanguage(), "en");
    }
    eng::testing::HarnessOptions o;
    o.language = "ja";
    // The trailing slash must not be doubled when paths are joined: the result is "/res/a.png",
    // not "/res//a.png".
    o.resourceDir = "/res/";
    eng::testing::Harness h(o);
    EXPECT_EQ(eng::deviceLanguage(), "ja");
    EXPECT_EQ(eng::resourcePath("a.png"), "/res/a.png");
}

TEST(Random, SameSeedSameStreamAndValuesStayInRange) {
    // Each draw runs in a fresh harness, so the stream starts again from its seed.
    auto draw = [](uint64_t seed) {
        eng::testing::HarnessOptions o;
        o.seed = seed;
        eng::testing::Harness h(o);
        std::vector<int> v;
        for (int i = 0; i < 200; ++i) v.push_back(eng::randomInt(-3, 3));
        EXPECT_EQ(eng::randomSeed(), seed);
        return v;
    };
    const auto a = draw(7), b = draw(7), c = draw(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Set equality checks two things: nothing falls outside -3..3, and both ends can be drawn.
    // With 200 draws over seven values, an even spread would miss a given one with odds of
    // (6/7)^200, about 4 in 10^14.
    EXPECT_EQ(std::set<int>(a.begin(), a.end()), (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
    eng::testing::Harness h;
    EXPECT_EQ(eng::randomInt(5, 5), 5);
    // Reversed bounds must still give at least the smaller one, 2.
    EXPECT_EQ(eng::randomInt(9, 2) >= 2, true);
    for (int i = 0; i < 1000; ++i) {
        const float f = eng::randomFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    // This range has 2^32 values, one more than uint32_t can hold, so its size needs wider
    // arithmetic.
    const int big = eng::randomInt(INT32_MIN, INT32_MAX);
    (void)big;  // the full range must not overflow
}

TEST(Store, SettingsGetIsTheEnginesStoreInTheWritableFolder) {
    eng::testing::Harness h;
    eng::Settings::get()->setInt("temp", 1);
    ASSERT_TRUE(eng::Settings::get()->flush());
    EXPECT_EQ(eng::Settings::get()->path(), h.writableDir() + "/settings.sqlite");
    // The value must now come from the file, since a missing key would read as 0.
    h.restart();
    EXPECT_EQ(eng::Settings::get()->getInt("temp"), 1);
}

TEST(Engine, StartsAndStopsCleanlyManyTimes) {
    for (int i = 0; i < 20; ++i) {
        eng::testing::Harness h;
        enginetest::addPictures(h.render());
        eng::Scene* s = eng::Scene::create();
        s->addChild(eng::Sprite::create("red.png"));
        s->addChild(eng::Menu::create({eng::ImageMenuItem::create("button.png", "", nullptr)}));
        s->addChild(eng::Label::create("hello", "fonts/x.ttf", 12));
        // The endless action is still running when the harness is destroyed, so shutdown has to
        // cope with a live scene.
        s->runAction(eng::repeatForever(eng::rotateBy(1.0f, 90)));
        h.run(s);
        h.tap({384, 512});
        EXPECT_TRUE(eng::isEngineRunning());
    }
    EXPECT_FALSE(eng::isEngineRunning());
    EXPECT_EQ(eng::Director::get(), nullptr);
    EXPECT_EQ(eng::TextureCache::get(), nullptr);
}

// The audio backend ends beside the renderer, on a thread of its own: both are gone, and the
// audio's end is seen on the caller's side, by the time stopEngine returns.
TEST(Engine, StopEndsBothBackendsBeforeItReturns) {
    struct Ends {
        bool audio = false;
        bool render = false;
    } ends;
    struct Audio : eng::NullAudioBackend {
        explicit Audio(Ends* e) : ends(e) {}
        ~Audio() override { ends->audio = true; }
        Ends* ends;
    };
    struct Render : eng::NullRenderBackend {
        explicit Render(Ends* e) : ends(e) {}
        ~Render() override { ends->render = true; }
        Ends* ends;
    };
    for (int i = 0; i < 10; ++i) {
        // Without this reset, the flags set in the first round would let every later round pass.
        ends = {};
        eng::startEngine(eng::EngineSetup{}, std::make_unique<Render>(&ends), std::make_unique<Audio>(&ends));
        eng::stopEngine();
        // The flags are plain bools, so reading them here relies on stopEngine having waited for
        // the audio thread.
        EXPECT_TRUE(ends.audio);
        EXPECT_TRUE(ends.render);
        EXPECT_EQ(eng::audioBackend(), nullptr);
        EXPECT_EQ(eng::renderBackend(), nullptr);
    }
}

// The audio backend hears of each screen change, once the old screen is gone, so it can let go of
// effects only earlier screens played.
TEST(Engine, TheAudioBackendHearsOfEachScreenChange) {
    struct Audio : eng::NullAudioBackend {
        explicit Audio(int* n) : changes(n) {}
        void screenChanged() override { ++*changes; }
        int* changes;
    };
    int changes = 0;
    eng::startEngine(eng::EngineSetup{}, std::make_unique<eng::NullRenderBackend>(), std::make_unique<Audio>(&changes));
    eng::Director::get()->runWithScene(eng::Scene::create());
    eng::Director::get()->runFrame(1.0 / 60.0);
    eng::Director::get()->runFrame(1.0 / 60.0);
    // Showing the first scene is not a change; only replacing one counts, and once even though two
    // frames follow.
    EXPECT_EQ(changes, 0);
    eng::Director::get()->replaceScene(eng::Scene::create());
    eng::Director::get()->runFrame(1.0 / 60.0);
    eng::Director::get()->runFrame(1.0 / 60.0);
    EXPECT_EQ(changes, 1);
    eng::stopEngine();
}

}  // namespace
