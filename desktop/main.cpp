// main.cpp — moonlit_style_show: boots the game on the SDL2 backend with the desktop host.
//
// Interactive: a window at 60 frames per second, the host's cards over the game, F1 for the
// inspector (live_session.cpp). With --script: fixed 1/60 s frames (no wall clock), the script's
// input, exit 0 at its end (1 when a command fails, with its line number). Either can be
// recorded (--record) as a script that replays the run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "console.h"
#include "desktop_host.h"
#include "desktop_window.h"
#include "eng/eng.h"
#include "game_input.h"
#include "host.h"
#include "host_cards.h"
#include "devtools.h"
#include "live_session.h"
#include "options.h"
#include "recorder.h"
#include "safe_file.h"
#include "scene_dump.h"
#include "script.h"
#include "sdl_audio.h"
#include "sdl_backend.h"
#include "sdl_files.h"
#include "sdl_png.h"
#include "sdl_window.h"
#include "stop_signals.h"
#include "store_path.h"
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
    explicit GameDriver(GameInput& input) : input_(input) {}

    void runFrames(long frames) override {
        for (long i = 0; i < frames && !stopped(); ++i) {
            eng::sdlPumpEvents();
            eng::sdlRenderFrame(kFrame);
            input_.afterFrame();
        }
    }
    void touchDown(float x, float y) override { give(InputEvent::Kind::Down, x, y); }
    void touchMove(float x, float y) override { give(InputEvent::Kind::Move, x, y); }
    void touchUp(float x, float y) override { give(InputEvent::Kind::Up, x, y); }
    void keyReleased(int code) override { input_.deliverNow({InputEvent::Kind::Key, {}, code}); }
    void reward() override { input_.deliverNow({InputEvent::Kind::Reward, {}, 0}); }
    void background() override { input_.deliverNow({InputEvent::Kind::Background, {}, 0}); }
    void foreground() override { input_.deliverNow({InputEvent::Kind::Foreground, {}, 0}); }
    bool screenshot(const std::string& file, std::string* error) override {
        // Only a regular file or a new name is replaced, never a device or a link.
        const std::string refused = safe_file::refusal(file);
        const eng::Size design = director()->getWinSize();  // one pixel per design unit
        if (refused.empty() && director()->saveScreenshot(file, static_cast<int>(design.width), static_cast<int>(design.height)))
            return true;
        *error = "cannot write screenshot " + file + (refused.empty() ? "" : ": " + refused);
        return false;
    }
    bool dump(const std::string& file, std::string* error) override {
        safe_file::AtomicFile out;
        std::string why;
        if (out.open(file, &why)) {
            const std::string text = dumpSceneGraph(director()->getRunningScene());
            std::fwrite(text.data(), 1, text.size(), out.file());
            if (out.commit(&why)) return true;
        }
        *error = "cannot write dump " + file + why.substr(why.find(':'));
        return false;
    }
    bool clock(const std::string& file, std::string* error) override {
        if (auto* sdl = dynamic_cast<eng::sdl::SdlRenderer*>(eng::renderBackend())) sdl->finishFrames();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        std::ofstream out(file, std::ios::app);
        if (out) out << std::fixed << seconds << "\n";
        if (out) return true;
        *error = "cannot write clock " + file;
        return false;
    }
    bool quads(const std::string& file, std::string* error) override {
        auto* sdl = dynamic_cast<eng::sdl::SdlRenderer*>(eng::renderBackend());
        if (sdl && sdl->saveFrameQuads(file)) return true;
        *error = "cannot write quads " + file;
        return false;
    }
    bool stopped() const override { return stop_signals::received() != 0; }

private:
    static eng::Director* director() { return eng::Director::get(); }
    void give(InputEvent::Kind kind, float x, float y) { input_.deliverNow({kind, {x, y}, 0}); }
    GameInput& input_;
};

// Hands an input to the game: touches and keys to the director's queues, the reward and the
// app's background and foreground straight to the game.
void deliverToGame(GameApp& app, const InputEvent& e) {
    eng::Director* d = eng::Director::get();
    // Scripted points are design points already, live ones were converted once by the router.
    switch (e.kind) {
        case InputEvent::Kind::Down: d->queueTouchDown(e.id, e.design); break;
        case InputEvent::Kind::Move: d->queueTouchMove(e.id, e.design); break;
        case InputEvent::Kind::Up: d->queueTouchUp(e.id, e.design); break;
        case InputEvent::Kind::Key: d->queueKeyReleased(e.key); break;
        case InputEvent::Kind::Reward: callCppMethod(); break;
        case InputEvent::Kind::Background: app.didEnterBackground(); break;
        case InputEvent::Kind::Foreground: app.willEnterForeground(); break;
    }
}

// The comment lines a recording starts with: how to play it back.
std::string recordingHeader(const Options& o, const std::string& lang, const std::string& dataDir) {
    std::string h = "# moonlit_style_show recording, played back with:\n";
    h += "#   moonlit_style_show --headless --script THIS_FILE --seed " + std::to_string(o.seed) + " --lang " + lang;
    if (o.bannerSet) {
        char b[32];
        std::snprintf(b, sizeof b, "%.9g", static_cast<double>(o.banner));
        h += std::string(" --banner ") + b;
    }
    h += " --data-dir COPY\n";
    h += "# COPY: a copy of the data folder as it was when the recording began (" + dataDir + "),\n";
    h += "# or an empty folder when the recording began with one.\n";
    return h;
}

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
        std::fprintf(stderr, "moonlit_style_show: %s\n%s", error.c_str(), usageSummary().c_str());
        return 2;
    }
    const Options& o = *parsed;
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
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
    if (const std::string problem = storePathProblem(dataDir); !problem.empty()) {
        std::fprintf(stderr, "moonlit_style_show: %s; %s\n", problem.c_str(),
                     o.dataDir.empty() ? "settings will not be saved (set XDG_DATA_HOME or use --data-dir)"
                                       : "choose a shorter --data-dir");
        if (!o.dataDir.empty()) return 2;
    }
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

    // The terminal: every line with --verbose; live, each distinct line once a second; a script
    // run only what the program itself says (its log is in --log).
    const bool echo = o.verbose || !script.has_value();
    const auto startTime = std::chrono::steady_clock::now();
    auto secondsSinceStart = [startTime] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
    };
    ConsoleFilter console([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }, o.verbose);
    std::unique_ptr<Inspector> inspector;  // made once the window exists; its trace tail is fed from the start
    TraceTail earlyTrace;
    // What a killed run left behind: temporary files of ours that never got their real name.
    safe_file::removeStaleTemporaries(dataDir);
    TraceFiles traceFiles;
    TraceFiles::Echo echoLine;
    if (echo) echoLine = [&](const std::string& tag, const std::string& line) { console.line(tag, line, secondsSinceStart()); };
    TraceFiles::Tap tap;
    if (!script) tap = [&](const std::string& line) { (inspector ? inspector->trace() : earlyTrace).add(line); };
    if (!traceFiles.open(o.logFile, o.traceFile, echoLine, &error, tap)) {
        std::fprintf(stderr, "moonlit_style_show: %s\n", error.c_str());
        return 2;
    }
    // The host's own lines: the log file, and the terminal like any other line.
    auto say = [&](const std::string& line) {
        traceFiles.logLine("host: " + line);
        if (echo) console.line("host", line, secondsSinceStart());
    };

    Recorder recorder;
    const std::string lang = o.lang.empty() ? systemLanguage() : o.lang;
    if (!o.recordFile.empty() && !recorder.open(o.recordFile, recordingHeader(o, lang, dataDir), &error)) {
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
    sdl.title = kWindowTitle;
    stop_signals::install();
    if (!eng::sdlInit(sdl)) {
        const char* display = std::getenv("DISPLAY");
        if (!headless && display && *display)
            std::fprintf(stderr, "moonlit_style_show: cannot open a window: no display answers at DISPLAY=%s "
                         "(run it with --headless, or under xvfb-run)\n", display);
        else
            std::fprintf(stderr, "moonlit_style_show: cannot start the display (see the log)\n");
        return 1;
    }
    eng::EngineSetup setup;
    setup.resourceDir = assetsDir;
    setup.files = eng::sdl::fileSource();
    setup.writableDir = dataDir;
    setup.language = lang;
    setup.seed = o.seed;
    std::unique_ptr<eng::RenderBackend> renderBackend = eng::sdlCreateRenderer();
    auto* renderer = static_cast<eng::sdl::SdlRenderer*>(renderBackend.get());
    std::unique_ptr<eng::AudioBackend> audioBackend = eng::sdlCreateAudio(headless);
    const std::string audioDriver = static_cast<eng::sdl::SdlAudio*>(audioBackend.get())->driverName();
    eng::startEngine(setup, std::move(renderBackend), std::move(audioBackend));
    // The loading screen's pictures are decoded while the launch below starts the display and
    // its driver, which takes longer; the screen's build then finds them ready.
    std::vector<std::string> firstPictures;
    for (const std::string& name : firstScenePictures()) firstPictures.push_back(eng::resourcePath(name));
    auto decodeAhead = std::make_unique<eng::sdl::DecodeAhead>(std::move(firstPictures));
    setMainThreadHere();
    if (echo) {
        console.line("main", "data folder " + dataDir + ", language " + lang + ", audio " +
                                 (audioDriver.empty() ? "none" : audioDriver), secondsSinceStart());
    }

    bool quit = false;
    DesktopHostConfig hostConfig;
    hostConfig.interactive = !script.has_value();
    hostConfig.banner = o.banner;
    hostConfig.picturesDir = script ? (fs::path(dataDir) / "Pictures").string() : defaultPicturesDir();
    safe_file::removeStaleTemporaries(hostConfig.picturesDir, kSharedPicturePrefix);
    hostConfig.quit = [&quit] { quit = true; };
    hostConfig.ads = o.ads;
    hostConfig.playSeconds = [] { return eng::Director::get()->getTotalTime(); };
    hostConfig.say = say;
    GameInput input([&app](const InputEvent& e) { deliverToGame(*app, e); }, recorder.isOpen() ? &recorder : nullptr);
    hostConfig.reward = [&input] { input.queue({InputEvent::Kind::Reward, {}, 0}); };
    auto host = std::make_unique<DesktopHost>(hostConfig);
    auto registry = std::make_shared<HostRegistry>();
    host->registerMethods(*registry);
    setHostLookup(registry);

    app->didFinishLaunching();
    // The first screen took its pictures. The later frames of its animations are decoded the
    // same way while it plays, instead of in the frame that first shows each.
    std::vector<std::string> laterPictures;
    for (const std::string& name : firstSceneLaterPictures()) laterPictures.push_back(eng::resourcePath(name));
    decodeAhead.reset();
    decodeAhead = std::make_unique<eng::sdl::DecodeAhead>(std::move(laterPictures));

    int status = 0;
    if (!eng::sdlCanDraw()) {
        std::fprintf(stderr, "moonlit_style_show: cannot draw: no renderer could be made for this display "
                     "(see the log)\n");
        status = 1;
    } else if (script) {
        GameDriver driver(input);
        if (!runScript(*script, driver, &error)) {
            std::fprintf(stderr, "moonlit_style_show: %s: %s\n", o.scriptFile.c_str(), error.c_str());
            status = 1;
        }
    } else {
        dressWindow(assetsDir);
        inspector = std::make_unique<Inspector>(eng::sdl::window(), renderer->ready() ? renderer->nativeRenderer() : nullptr);
        for (const std::string& line : earlyTrace.lines()) inspector->trace().add(line);
        LiveSession live;
        live.app = app.get();
        live.input = &input;
        live.cards = host->cards();
        live.quit = &quit;
        runLive(live, *inspector);
        inspector.reset();  // its textures live on the renderer: gone before the engine
    }
    recorder.close();
    if (echo) console.flush();

    setHostLookup(nullptr);
    host.reset();  // its cards are engine nodes: gone before the engine
    decodeAhead.reset();
    eng::stopEngine();
    eng::sdlShutdown();
    if (stop_signals::received()) status = stop_signals::exitStatus();
    if (!traceFiles.close(&error)) {
        std::fprintf(stderr, "moonlit_style_show: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    return status;
}
