// GameApp.cpp — application start-up and lifecycle.
//
// didFinishLaunching configures the view, the frame rate and the audio, sets the store handles,
// writes the first-run defaults and shows the loading screen. Going to the background only stops
// the frame loop: no global is reset and the current screen stays as it is.

#include "GameApp.h"

#include "eng/audio.h"
#include "eng/director.h"
#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"
#include "host.h"
#include "layout_rows.h"
#include "navigation.h"
#include "screen.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

constexpr const char* kViewName = "moonlit_style_show";
constexpr float kFrameInterval = 0.016666668f;
constexpr const char* kBackgroundMusic = "seaside_main_bg.mp3";
constexpr float kMusicVolume = 0.5f;
constexpr float kEffectsVolume = 1.0f;
constexpr eng::ContextAttributes kContextAttributes{8, 8, 8, 8, 24, 8};
constexpr ScreenId kFirstScreen = ScreenId::Loading;

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

GameApp::GameApp() = default;
GameApp::~GameApp() = default;

bool GameApp::didFinishLaunching() {
    // Launch runs on the engine's thread; the host callback is delivered here.
    setMainThreadHere();

    eng::Director* director = eng::Director::get();
    if (!director->getView()) director->setView(eng::View::createWithName(kViewName));
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    if (eng::View* view = director->getView()) {
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::ExactFit);
    } else {
        eng::log("GameApp: no view could be created");
    }

    eng::Audio* audio = eng::Audio::get();
    audio->playMusic(kBackgroundMusic, true);
    audio->setMusicVolume(kMusicVolume);
    audio->setEffectsVolume(kEffectsVolume);

    set_language = eng::Settings::get();
    keepUnlocks();
    writeFirstRunDefaults();
    chack_lock = eng::Settings::get();

    director->runWithScene(createScreenScene(kFirstScreen));
    return true;
}

void GameApp::didEnterBackground() { eng::Director::get()->stopAnimation(); }

void GameApp::willEnterForeground() { eng::Director::get()->startAnimation(); }

void GameApp::initContextAttributes() { eng::View::setContextAttributes(kContextAttributes); }

GameApp* createGameApp() {
    eng::logTag("main", "moonlit_style_show starting");
    GameApp* app = new GameApp();
    // The start hook runs before any window exists, so the attributes are in time for it.
    app->initContextAttributes();
    return app;
}

std::vector<std::string> firstScenePictures() {
    PictureList list;
    screenPictures(kFirstScreen, list);
    return list.built();
}

std::vector<std::string> firstSceneLaterPictures() {
    PictureList list;
    screenPictures(kFirstScreen, list);
    return list.later();
}

std::vector<std::string> launchFiles() {
    std::vector<std::string> files = firstScenePictures();
    for (std::string& later : firstSceneLaterPictures()) files.push_back(std::move(later));
    files.push_back(kBackgroundMusic);
    return files;
}
