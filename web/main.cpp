// main.cpp — the game in a browser page.
//
// The page (page/page.js) lays out the canvas, reads the settings store from the browser's
// storage into /data, writes a script to /run when one was asked for, and starts this with the
// desktop program's options (--seed, --lang, --banner, --ads, --verbose, --window, --script,
// --trace, --log). The browser owns the loop: frame() runs once an animation frame and calls the
// platform's frame loop (platform/frame_loop.h), the phone's own, which runs the game frames the
// clock owes and follows the app into the background when the tab is hidden.
//
// A script plays on fixed 1/60 s frames as the desktop's headless run does, with the same trace:
// the loop's clock is then one of whole frames, advanced a frame at a time between the script's
// steps, as many a browser frame as fit in a few milliseconds. Its end is told to the page.
// web_answer() and the others below are the page's way in.
#include <SDL_events.h>
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "cli/options.h"
#include "cli/script.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "files/trace_files.h"
#include "frame_loop.h"
#include "host.h"
#include "host/desktop_host.h"
#include "loop/deliver.h"
#include "loop/game_input.h"
#include "loop/script_driver.h"
#include "page_show.h"
#include "store_sync.h"
#include "tools/console_filter.h"

extern "C" void web_link_sdl_helpers();

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Browser time a script run's frames may take per animation frame: the page stays responsive.
constexpr double kScriptSliceMs = 12.0;
// The launch's resources come with the page and the rest a moment later (page.js): the loading
// screen's first seconds open nothing else, so the game waits there for the rest when it is late.
constexpr double kLaunchFilesSeconds = 8.0;
constexpr const char* kStoreFolder = "/data";
constexpr const char* kStoreFile = "settings.sqlite";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void tellPageScriptEnded(int status, const std::string& error) {
    EM_ASM({ Module.pageHost.scriptEnded($0, UTF8ToString($1)); }, status, error.c_str());
}

void mark(const char* step) {
    EM_ASM({ Module.pageHost.mark(UTF8ToString($0)); }, step);
}

struct Page {
    Options options;
    std::optional<Script> script;
    std::unique_ptr<ScriptPlayer> player;
    long framesDue = 0;
    double scriptClock = 0;  // the loop's clock in a script run: whole frames
    bool ended = false;
    std::unique_ptr<ConsoleFilter> console;
    TraceFiles traceFiles;
    std::unique_ptr<GameApp> app;
    platform::FrameLoop loop;
    std::unique_ptr<GameInput> input;
    std::unique_ptr<ScriptRun> run;
    PageShow show;
    std::unique_ptr<DesktopHost> host;
    bool firstFrameTold = false;
    bool resourcesReady = false;
    bool holding = false;      // waiting for resources
    bool contextLost = false;  // the canvas has no WebGL context: nothing can be drawn
};
Page* page = nullptr;

// Ends the run as the desktop's does: no more frames, the host gone, the engine stopped (the
// store flushed and closed), the trace and log closed. False when those could not be written.
bool stopGame() {
    page->ended = true;
    emscripten_cancel_main_loop();
    setHostLookup(nullptr);
    page->host.reset();
    page->loop.stop();
    std::string error;
    if (page->console) page->console->flush();
    if (page->traceFiles.close(&error)) return true;
    std::fprintf(stderr, "moonlit: %s\n", error.c_str());
    return false;
}

void endRun(int status, const std::string& error) {
    if (!error.empty()) std::fprintf(stderr, "moonlit: %s\n", error.c_str());
    if (!stopGame() && status == 0) status = 1;
    tellPageScriptEnded(status, error);
}

// True while the game must wait: for resources still on their way (the page says so), or for a
// lost WebGL context to come back.
bool waiting() {
    const bool wait = !page->resourcesReady && eng::Director::get()->getTotalTime() >= kLaunchFilesSeconds;
    if (wait != page->holding) {
        page->holding = wait;
        EM_ASM({ Module.pageHost.holding($0); }, wait ? 1 : 0);
    }
    return wait || page->contextLost;
}

// One of the loop's calls; false when the app is to end.
bool loopFrame() {
    if (page->loop.frame()) return true;
    stopGame();
    EM_ASM({ Module.pageHost.quit(); });
    return false;
}

// A script run's share of one animation frame: its commands, and one loop call for each frame
// they ask for, the loop's clock a frame on each time. A call that ran no frame (the tab hidden)
// ends the share, and the script waits for the frame.
void scriptFrame() {
    const auto start = std::chrono::steady_clock::now();
    auto spentMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    do {
        if (page->framesDue == 0) {
            std::string error;
            if (!page->player->advance(*page->run, &page->framesDue, &error)) return endRun(1, error);
            if (page->framesDue == 0) return endRun(0, "");
        }
        if (waiting()) return;
        const uint64_t before = page->loop.gameFrames();
        page->scriptClock += kFrame;
        if (!loopFrame()) return;
        if (page->loop.gameFrames() == before) return;
        --page->framesDue;
    } while (spentMs() < kScriptSliceMs);
}

void tellPageFrames() {
    EM_ASM({ Module.pageHost.frameDone($0, $1); }, static_cast<double>(page->loop.gameFrames()),
           page->loop.inBackground() ? 1 : 0);
}

void frame() {
    if (page->ended) return;
    if (page->player) {
        scriptFrame();
    } else if (!waiting()) {
        page->input->beforeFrame();
        if (!loopFrame()) return;
    }
    if (page->ended) return;
    if (!page->firstFrameTold && page->loop.gameFrames() > 0) {
        page->firstFrameTold = true;
        EM_ASM({ Module.pageHost.firstFrame(); });
    }
    tellPageFrames();
}

// The stand-in host the desktop uses, its cards shown by the page.
void startHost() {
    Page& p = *page;
    p.input = std::make_unique<GameInput>([](const InputEvent& e) { deliverToGame(*page->app, e); }, nullptr);
    DesktopHostConfig config;
    config.interactive = !p.script;
    config.banner = p.options.banner;
    config.ads = p.options.ads;
    config.show = &p.show;
    // The quit dialog's yes: a page cannot close itself, so the game ends and says so.
    config.quit = [] {
        stopGame();
        EM_ASM({ Module.pageHost.quit(); });
    };
    config.playSeconds = [] { return eng::Director::get()->getTotalTime(); };
    config.say = [](const std::string& line) {
        page->traceFiles.logLine("host: " + line);
        if (page->console && !page->script) page->console->line("host", line, emscripten_get_now() / 1000.0);
    };
    config.reward = [] { page->input->queue({InputEvent::Kind::Reward, {}, 0}); };
    config.share = [](const std::string& photo, const std::string& stem) { return page->show.sharePhoto(photo, stem); };
    p.host = std::make_unique<DesktopHost>(config);
    auto registry = std::make_shared<HostRegistry>();
    p.host->registerMethods(*registry);
    setHostLookup(registry);
}

}  // namespace

// The page's way in.
extern "C" {

EMSCRIPTEN_KEEPALIVE void web_answer(int id, int yes) {
    if (page && !page->ended) page->show.answer(id, yes != 0);
}

// The browser's back button: the phone's back key, handed over like the window's.
EMSCRIPTEN_KEEPALIVE void web_back() {
    if (page && !page->ended) page->input->queue({InputEvent::Kind::Key, {}, eng::kKeyBack});
}

// The tab was hidden: a hidden tab gets no animation frames, so the loop hears of it now (SDL has
// queued it) and takes the app into the background (its clock and sounds stop, the store is
// flushed). Shown again, the next animation frame brings it back.
EMSCRIPTEN_KEEPALIVE void web_hidden() {
    if (!page || page->ended) return;
    loopFrame();
    if (!page->ended) tellPageFrames();
}

EMSCRIPTEN_KEEPALIVE void web_resources_ready() {
    if (page) page->resourcesReady = true;
}

// The canvas lost its WebGL context (restored 0) or got it back (1): nothing is drawn meanwhile,
// then the loop makes the renderer and every texture again, as for a phone's lost device.
EMSCRIPTEN_KEEPALIVE void web_context(int restored) {
    if (!page || page->ended) return;
    page->contextLost = restored == 0;
    if (!restored) return;
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
}

}  // extern "C"

int main(int argc, char** argv) {
    web_link_sdl_helpers();
    mark("main");
    page = new Page;  // lives as long as the page
    Page& p = *page;
    std::string error;
    auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!parsed) {
        tellPageScriptEnded(2, error);
        return 2;
    }
    p.options = *parsed;
    if (!p.options.scriptFile.empty()) {
        p.script = parseScript(readFile(p.options.scriptFile), &error);
        if (!p.script) {
            tellPageScriptEnded(1, p.options.scriptFile + ": " + error);
            return 1;
        }
    }
    // The browser's console, as the desktop's terminal: each distinct line at most once a second
    // (every line with --verbose); a script run's lines are in its log.
    p.console = std::make_unique<ConsoleFilter>([](const std::string& line) { std::printf("%s\n", line.c_str()); },
                                                p.options.verbose);
    TraceFiles::Setup files;
    files.logFile = p.options.logFile;
    files.traceFile = p.options.traceFile;
    if (p.options.verbose || !p.script) {
        files.echo = [](const std::string& tag, const std::string& line) {
            page->console->line(tag, line, emscripten_get_now() / 1000.0);
        };
    }
    files.warn = [](const std::string& line) { std::fprintf(stderr, "moonlit: %s\n", line.c_str()); };
    if (!p.traceFiles.open(files, &error)) {
        tellPageScriptEnded(2, error);
        return 2;
    }
    installStoreSync(kStoreFolder, kStoreFile);
    p.app.reset(createGameApp());  // the start hook: the "main" line and the one application object
    setMainThreadHere();
    startHost();

    platform::LoopSetup setup;
    setup.writableDir = kStoreFolder;  // resources: /resources, preloaded by the page
    setup.resourceDir = "/resources";
    setup.language = p.options.lang.empty() ? systemLanguage() : p.options.lang;
    setup.seed = p.options.seed;
    setup.sdl.width = p.options.windowWidth;
    setup.sdl.height = p.options.windowHeight;
    setup.sdl.vsync = false;  // the browser paces its animation frames itself
    if (p.script) setup.clock = [] { return page->scriptClock; };
    mark("engine");
    if (!p.loop.start(setup, *p.app)) {
        endRun(1, "the game cannot draw in this page (no WebGL)");
        return 1;
    }
    mark("launched");
    if (p.script) {
        p.run = std::make_unique<ScriptRun>(*p.input);
        p.player = std::make_unique<ScriptPlayer>(*p.script);
    }
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
