// Start-up and lifecycle of GameApp: the launch steps, the first-run defaults, the store handles,
// the first scene, and background/foreground.

#include <unistd.h>

#include <filesystem>

#include "GameApp.h"
#include "Loading_Screen.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "game_fixture.h"
#include "test_reset.h"

namespace {

// Drives GameApp through its launch and lifecycle hooks and checks what they leave in the
// director, the view, the audio log, the settings store and the game's globals. Tests call the
// hooks directly, launch first, then background and foreground, and step virtual frames through
// the harness. The app is built with the fixture, before SetUp resets the globals, so the expected
// state has to come from the hooks and not from its constructor.
class App : public GameFixture {
protected:
    GameApp app;
};

TEST_F(App, LaunchConfiguresViewFrameRateAudioStoreAndFirstScene) {
    eng::Director* director = eng::Director::get();
    director->setView(nullptr);  // as on the phone: the launch makes the view
    // Switched on first, so the false below proves that the launch turned it off.
    director->setDisplayStats(true);
    EXPECT_TRUE(app.didFinishLaunching());

    ASSERT_NE(director->getView(), nullptr);
    EXPECT_EQ(director->getView()->name(), "moonlit_style_show");
    EXPECT_FALSE(director->isDisplayStats());
    // The interval is a float widened to double; a double 1.0 / 60 would not compare equal.
    EXPECT_EQ(director->getAnimationInterval(), static_cast<double>(0.016666668f));
    EXPECT_EQ(director->getView()->getDesignResolutionSize(), eng::Size(768, 1024));
    EXPECT_EQ(director->getWinSize(), eng::Size(768, 1024));

    const std::vector<std::string> audio = h.audio().events();
    // The order counts too: the music starts before either volume is set.
    EXPECT_EQ(audio, (std::vector<std::string>{"music seaside_main_bg.mp3", "music-volume 0.5",
                                               "effects-volume 1"}));

    eng::Settings* store = eng::Settings::get();
    EXPECT_EQ(set_language, store);
    EXPECT_EQ(temp, store);
    EXPECT_EQ(chack_lock, store);
    EXPECT_EQ(store->getInt("temp"), 1);
    for (const ItemCategory& c : kItemCategories) EXPECT_FALSE(store->getBool(c.key)) << c.key;
    // Counts store writes and flushes together, so an added default or an extra flush changes this
    // number.
    EXPECT_EQ(storeTraces().size(), 30u);

    h.frame();
    EXPECT_NE(h.screen<Loading_Screen>(), nullptr);
}

TEST_F(App, WindowOfAnyShapeReadsAsTheDesignSize) {
    eng::Director* director = eng::Director::get();
    auto* wide = new eng::View("tablet");
    // A landscape 4:3 window against the 3:4 portrait design, so a size taken from the window
    // would show.
    wide->setFrameSize(2048, 1536);
    director->setView(wide);
    app.didFinishLaunching();
    EXPECT_EQ(director->getView(), wide);  // an existing view is kept
    EXPECT_EQ(director->getWinSize(), eng::Size(768, 1024));
}

TEST_F(App, SecondLaunchKeepsTheStoreAsItIs) {
    app.didFinishLaunching();
    eng::Settings::get()->setBool("braclate", true);
    eng::Settings::get()->setInt("chack_lock_level", 2);
    // Writes the changed values out before the restart, after which they are read back.
    eng::Settings::get()->flush();

    h.restart();
    resetGameForTest();
    h.clearRecords();
    GameApp again;
    again.didFinishLaunching();
    // No write and no flush: the defaults belong to the first run only, and setting them again
    // would undo the player's progress.
    EXPECT_TRUE(storeTraces().empty());
    // Of the three handles only `temp` stays null on a later launch; the other two are set each
    // time.
    EXPECT_EQ(temp, nullptr);
    EXPECT_EQ(chack_lock, eng::Settings::get());
    EXPECT_EQ(set_language, eng::Settings::get());
    EXPECT_TRUE(eng::Settings::get()->getBool("braclate"));
    EXPECT_EQ(eng::Settings::get()->getInt("chack_lock_level"), 2);
}

TEST_F(App, BackgroundStopsFramesAndForegroundRestartsThemResettingNothing) {
    app.didFinishLaunching();
    h.frame(10);
    eng::Scene* scene = h.scene();
    // These values differ from a fresh start, so a reset on either transition would be noticed.
    scale_view = 0.9f;
    get_rateus_item = 2;
    get_free_dress_video = 1;
    is_music_on = false;
    h.audio().clearEvents();

    app.didEnterBackground();
    EXPECT_FALSE(eng::Director::get()->isAnimating());
    const uint64_t frames = eng::Director::get()->getFrameCount();
    const double time = h.time();
    // While stopped, 30 requested frames advance neither the frame count nor the virtual time.
    h.frame(30);
    EXPECT_EQ(eng::Director::get()->getFrameCount(), frames);
    EXPECT_EQ(h.time(), time);

    app.willEnterForeground();
    EXPECT_TRUE(eng::Director::get()->isAnimating());
    h.frame(3);
    // Exactly three more: the 30 frames asked for in the background are not made up.
    EXPECT_EQ(eng::Director::get()->getFrameCount(), frames + 3);
    EXPECT_EQ(h.scene(), scene);
    EXPECT_EQ(scale_view, 0.9f);
    EXPECT_EQ(get_rateus_item, 2);
    EXPECT_EQ(get_free_dress_video, 1);
    EXPECT_FALSE(is_music_on);
    EXPECT_TRUE(h.audio().events().empty());  // audio is left alone both ways
}

TEST_F(App, ContextAttributesReachTheEngine) {
    // Each field differs from the value expected below, so no check can pass on a leftover.
    eng::View::setContextAttributes(eng::ContextAttributes{5, 6, 5, 0, 16, 0});
    app.initContextAttributes();
    const eng::ContextAttributes a = eng::View::contextAttributes();
    EXPECT_EQ(a.red, 8);
    EXPECT_EQ(a.green, 8);
    EXPECT_EQ(a.blue, 8);
    EXPECT_EQ(a.alpha, 8);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
}

TEST_F(App, StartHookLogsUnderMainAndHandsOverTheAttributes) {
    std::vector<std::string> tagged;
    eng::setLogSink([&tagged](const std::string& tag, const std::string&) { tagged.push_back(tag); });
    eng::View::setContextAttributes(eng::ContextAttributes{5, 6, 5, 0, 16, 0});
    GameApp* started = createGameApp();
    // The sink holds a reference to the local `tagged`, so it is removed before the ASSERT, which
    // could leave the test early.
    eng::setLogSink(nullptr);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(tagged, std::vector<std::string>{"main"});
    EXPECT_EQ(eng::View::contextAttributes().depth, 24);
    // The caller owns the app that createGameApp() returns.
    delete started;
}

// A platform may fetch the other resources while the first scene plays (the browser page does):
// the launch and the first scene's first eight seconds open nothing but launchFiles(). Run on a
// resource folder holding only those, no picture is missing.
TEST(LaunchFiles, AreAllTheLaunchAndTheFirstScenesFirstSecondsOpen) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("moonlit-launch-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    for (const std::string& name : launchFiles()) {
        fs::create_directories((dir / name).parent_path());
        fs::copy_file(fs::path(MOONLIT_RESOURCE_DIR) / name, dir / name);
    }
    std::vector<std::string> logs;
    {
        resetGameForTest();
        eng::testing::HarnessOptions options;
        options.resourceDir = dir.string();
        eng::testing::Harness h(options);
        GameApp app;
        app.didFinishLaunching();
        h.seconds(8.0);
        EXPECT_NE(h.screen<Loading_Screen>(), nullptr);
        logs = h.logs();
        resetGameForTest();
    }
    fs::remove_all(dir);
    for (const std::string& line : logs) EXPECT_NE(line.rfind("cannot ", 0), 0u) << line;
}

}  // namespace
