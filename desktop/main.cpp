// main.cpp — moonlit_style_show: boots the game on the SDL2 backend with the desktop host.
//
// Interactive: a window at 60 frames per second, the host's cards over the game.
// With --script: fixed 1/60 s frames (no wall clock), the script's input, exit 0 at its end
// (1 when a command fails, with its line number).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "desktop_host.h"
#include "eng/eng.h"
#include "host.h"
#include "host_cards.h"
#include "options.h"
#include "scene_dump.h"
#include "script.h"
#include "sdl_backend.h"
#include "trace_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kHeadlessWidth = 192;
constexpr int kHeadlessHeight = 256;

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Runs the script's commands on the real game, frame by frame.
class GameDriver : public ScriptDriver {
public:
    explicit GameDriver(GameApp& app) : app_(app) {}

    void runFrames(long frames) override {
        for (long i = 0; i < frames; ++i) {
            eng::sdlPumpEvents();
            eng::sdlRenderFrame(kFrame);
        }
    }
    void touchDown(float x, float y) override { director()->queueTouchDown(0, toView(x, y)); }
    void touchMove(float x, float y) override { director()->queueTouchMove(0, toView(x, y)); }
    void touchUp(float x, float y) override { director()->queueTouchUp(0, toView(x, y)); }
    void keyReleased(int code) override { director()->queueKeyReleased(code); }
    void reward() override { callCppMethod(); }
    void background() override { app_.didEnterBackground(); }
    void foreground() override { app_.willEnterForeground(); }
    bool screenshot(const std::string& file, std::string* error) override {
        if (director()->saveScreenshot(file, 768, 1024)) return true;
        *error = "cannot write screenshot " + file;
        return false;
    }
    bool dump(const std::string& file, std::string* error) override {
        std::ofstream out(file);
        if (out) out << dumpSceneGraph(director()->getRunningScene());
        if (out) return true;
        *error = "cannot write dump " + file;
        return false;
    }

private:
    static eng::Director* director() { return eng::Director::get(); }
    // Design point to window pixels, so the click takes the engine's own conversion back.
    static eng::Vec2 toView(float x, float y) { return director()->getView()->convertToView({x, y}); }
    GameApp& app_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!parsed) {
        std::fprintf(stderr, "moonlit_style_show: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    const Options& o = *parsed;
    if (o.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }

    std::optional<Script> script;
    if (!o.scriptFile.empty()) {
        script = parseScript(readFile(o.scriptFile), &error);
        if (!script) {
            std::fprintf(stderr, "moonlit_style_show: %s: %s\n", o.scriptFile.c_str(), error.c_str());
            return 1;
        }
    }
    const bool headless = o.headless;
    if (!headless && !hasDisplay()) {
        std::fprintf(stderr,
                     "moonlit_style_show: no display here; run it headless with --headless --script FILE "
                     "(and --trace FILE, --log FILE), or under xvfb-run\n");
        return 2;
    }

    const std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    const std::string assetsDir = o.assetsDir.empty() ? std::string(MOONLIT_RESOURCE_DIR) : o.assetsDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "moonlit_style_show: cannot use data folder %s\n", dataDir.c_str());
        return 2;
    }
    if (!fs::is_directory(assetsDir, ec)) {
        std::fprintf(stderr, "moonlit_style_show: no resource folder at %s\n", assetsDir.c_str());
        return 2;
    }

    TraceFiles traceFiles;
    if (!traceFiles.open(o.logFile, o.traceFile, !script.has_value(), &error)) {
        std::fprintf(stderr, "moonlit_style_show: %s\n", error.c_str());
        return 2;
    }

    // The start hook: the "main" line and the one application object.
    std::unique_ptr<GameApp> app(createGameApp());

    eng::SdlOptions sdl;
    sdl.headless = headless;
    if (!headless || o.windowSet) {
        sdl.width = o.windowWidth;
        sdl.height = o.windowHeight;
    } else {
        // Nobody sees a headless frame: draw it small. Screenshots and captures are drawn at
        // their own full size, so they come out the same.
        sdl.width = kHeadlessWidth;
        sdl.height = kHeadlessHeight;
    }
    if (!eng::sdlInit(sdl)) {
        std::fprintf(stderr, "moonlit_style_show: cannot start the display (see the log)\n");
        return 1;
    }
    eng::EngineSetup setup;
    setup.resourceDir = assetsDir;
    setup.writableDir = dataDir;
    setup.language = o.lang.empty() ? systemLanguage() : o.lang;
    setup.seed = o.seed;
    eng::startEngine(setup, eng::sdlCreateRenderer(), eng::sdlCreateAudio(headless));
    setMainThreadHere();

    bool quit = false;
    DesktopHostConfig hostConfig;
    hostConfig.interactive = !script.has_value();
    hostConfig.banner = o.banner;
    hostConfig.picturesDir = script ? (fs::path(dataDir) / "Pictures").string() : defaultPicturesDir();
    hostConfig.quit = [&quit] { quit = true; };
    auto host = std::make_unique<DesktopHost>(hostConfig);
    auto registry = std::make_shared<HostRegistry>();
    host->registerMethods(*registry);
    setHostLookup(registry);

    eng::Director* director = eng::Director::get();
    if (HostCards* cards = host->cards()) {
        director->setOverlay(cards->root());
        director->setTouchFilter([cards](int phase, eng::Vec2 p) { return cards->handleTouch(phase, p); });
    }

    app->didFinishLaunching();

    int status = 0;
    if (script) {
        GameDriver driver(*app);
        if (!runScript(*script, driver, &error)) {
            std::fprintf(stderr, "moonlit_style_show: %s: %s\n", o.scriptFile.c_str(), error.c_str());
            status = 1;
        }
    } else {
        eng::sdlWaitForFrame(kFrame);
        while (!quit && eng::sdlPumpEvents()) {
            if (HostCards* cards = host->cards()) cards->update(kFrame);
            eng::sdlRenderFrame(kFrame);
            eng::sdlWaitForFrame(kFrame);
        }
    }

    director->setOverlay(nullptr);
    director->setTouchFilter(nullptr);
    setHostLookup(nullptr);
    host.reset();  // its cards are engine nodes: gone before the engine
    eng::stopEngine();
    eng::sdlShutdown();
    traceFiles.close();
    return status;
}
