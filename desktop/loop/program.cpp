#include "loop/program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameApp.h"
#include "cli/options.h"
#include "cli/script.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/whole_file.h"
#include "files/live_file.h"
#include "files/store_path.h"
#include "files/trace_files.h"
#include "host.h"
#include "host/desktop_host.h"
#include "host/host_cards.h"
#include "host/pictures_dir.h"
#include "loop/allocator.h"
#include "loop/deliver.h"
#include "loop/desktop_window.h"
#include "loop/game_input.h"
#include "loop/live_session.h"
#include "loop/script_driver.h"
#include "loop/stop_signals.h"
#include "saved_photo.h"
#include "sdl_backend.h"
#include "sdl_files.h"
#include "sdl_png.h"
#include "sdl_window.h"
#include "tools/console_filter.h"
#include "tools/devtools.h"
#include "tools/recorder.h"

namespace fs = std::filesystem;

namespace {

// Nobody sees a headless frame: it is drawn small. Screenshots and captures are drawn at their
// own full size, so they come out the same.
constexpr int kHeadlessWidth = 192;
constexpr int kHeadlessHeight = 256;

// Whole-file outputs in the data folder besides the photo the game saves: the store while it is
// made.
constexpr const char* kStoreFile = "settings.sqlite";

void complain(const std::string& text) { std::fprintf(stderr, "moonlit_style_show: %s\n", text.c_str()); }

// Every reason there is no window to play in (no display, one that does not answer, nothing
// that can draw on it) ends the run alike, so a script starting the program needs one test.
constexpr int kNoWindow = 1;

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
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

// The engine on SDL2, started and stopped in order. The pictures of the first screen are decoded
// on threads while the display and its driver start, and its animations' later frames while it
// plays, instead of in the frames that first show them.
class SdlEngine {
public:
    ~SdlEngine() { stop(); }

    // False (with the message said) when no display or window could be started.
    bool start(const Options& o, const std::string& dataDir, const std::string& assetsDir, const std::string& lang) {
        eng::SdlOptions sdl;
        sdl.headless = o.headless;
        sdl.width = o.headless && !o.windowSet ? kHeadlessWidth : o.windowWidth;
        sdl.height = o.headless && !o.windowSet ? kHeadlessHeight : o.windowHeight;
        sdl.title = kWindowTitle;
        if (!eng::sdlInit(sdl)) {
            const char* display = std::getenv("DISPLAY");
            if (!o.headless && display && *display)
                complain(std::string("cannot open a window: no display answers at DISPLAY=") + display +
                         " (run it with --headless, or under xvfb-run)");
            else
                complain("cannot start the display (see the log)");
            return false;
        }
        started_ = true;
        eng::EngineSetup setup;
        setup.resourceDir = assetsDir;
        setup.files = eng::sdl::fileSource();
        setup.writableDir = dataDir;
        setup.language = lang;
        setup.seed = o.seed;
        setup.stopRequested = [] { return stop_signals::received() != 0; };
        eng::startEngine(setup, eng::sdlCreateRenderer(), eng::sdlCreateAudio(o.headless));
        eng::Director::get()->setSkipUnchangedFrames(!o.drawEveryFrame);
        eng::Director::get()->setAfterSceneSwitch(giveBackFreeHeap);
        decodeAhead(firstScenePictures());
        return true;
    }
    // The first screen was built: its later pictures next.
    void firstScreenBuilt() { decodeAhead(firstSceneLaterPictures()); }
    void stop() {
        decoding_.reset();
        if (!started_) return;
        started_ = false;
        eng::stopEngine();
        eng::sdlShutdown();
    }

private:
    void decodeAhead(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& name : names) paths.push_back(eng::resourcePath(name));
        decoding_.reset();
        decoding_ = std::make_unique<eng::sdl::DecodeAhead>(std::move(paths));
    }

    bool started_ = false;
    std::unique_ptr<eng::sdl::DecodeAhead> decoding_;
};

class Program {
public:
    explicit Program(const Options& o) : o_(o) {}

    int run() {
        stop_signals::install();
        if (int status = prepare(); status != 0) return status;
        if (int status = openOutputs(); status != 0) return status;
        app_.reset(createGameApp());  // the start hook: the "main" line and the one application object
        if (!engine_.start(o_, dataDir_, assetsDir_, lang_)) return kNoWindow;
        setMainThreadHere();
        if (echo_) say("main", "data folder " + dataDir_ + ", language " + lang_ + ", audio " +
                                   (eng::sdlAudioDriverName().empty() ? "none" : eng::sdlAudioDriverName()));
        startHost();
        app_->didFinishLaunching();
        engine_.firstScreenBuilt();
        const int status = play();
        return finish(status);
    }

private:
    // The script, the display and the folders: 0, or the exit status of a run that cannot start.
    int prepare() {
        if (o_.headless && o_.scriptFile.empty()) {
            complain("--headless plays a script: add --script FILE (a window needs neither)");
            return 2;
        }
        if (!o_.scriptFile.empty()) {
            // A file is read through once first, so a bad line is refused before anything runs;
            // a pipe can only be read as it is played. Either way no more than a line is held.
            std::error_code ec;
            if (fs::is_regular_file(o_.scriptFile, ec)) {
                std::ifstream in(o_.scriptFile);
                if (const std::string error = checkScript(in); !error.empty()) {
                    complain(o_.scriptFile + ": " + error);
                    return 1;
                }
            }
            script_.open(o_.scriptFile);
            if (!script_) {
                complain("cannot read script " + o_.scriptFile);
                return 1;
            }
        }
        if (!o_.headless && !hasDisplay()) {
            complain("cannot open a window: no display here (DISPLAY is not set); run it headless with "
                     "--headless --script FILE, or under xvfb-run");
            return kNoWindow;
        }
        dataDir_ = o_.dataDir.empty() ? defaultDataDir() : o_.dataDir;
        if (const std::string problem = storePathProblem(dataDir_); !problem.empty()) {
            complain(problem + "; " + (o_.dataDir.empty() ? "settings will not be saved (set XDG_DATA_HOME or use --data-dir)"
                                                           : "choose a shorter --data-dir"));
            if (!o_.dataDir.empty()) return 2;
        }
        assetsDir_ = o_.assetsDir.empty() ? std::string(MOONLIT_RESOURCE_DIR) : o_.assetsDir;
        std::error_code ec;
        fs::create_directories(dataDir_, ec);
        if (!fs::is_directory(dataDir_, ec)) {
            complain("cannot use data folder " + dataDir_);
            return 2;
        }
        if (!fs::is_directory(assetsDir_, ec)) {
            complain("no resource folder at " + assetsDir_);
            return 2;
        }
        lang_ = o_.lang.empty() ? systemLanguage() : o_.lang;
        return 0;
    }

    // The terminal (every line with --verbose; live, each distinct line once a second; a script
    // run only what the program itself says, its log is in --log), the log and trace files and the
    // recording: 0, or 2 when one cannot be opened (128 + the signal when a stop came meanwhile).
    // A write that fails later is said at once and makes the exit status 1.
    int openOutputs() {
        echo_ = o_.verbose || !scripted();
        // None of them may be the script being played: opening it would wipe what is still to be read.
        const std::pair<const char*, const std::string*> outputs[] = {
            {"log file", &o_.logFile},         {"trace file", &o_.traceFile},
            {"recording", &o_.recordFile},     {"frame hashes", &o_.frameHashesFile},
            {"frame counts", &o_.frameCountsFile}, {"frame quads", &o_.frameQuadsFile}};
        for (const auto& [what, name] : outputs) {
            if (!o_.scriptFile.empty() && !name->empty() && sameFile(*name, o_.scriptFile)) {
                complain(std::string("cannot write ") + what + " " + *name + ": it is the script being played");
                return 2;
            }
        }
        const LiveFile::Warn warn = [](const std::string& message) { complain(message); };
        const LiveFile::Stopped stopped = [] { return stop_signals::received() != 0; };
        TraceFiles::Setup files;
        files.logFile = o_.logFile;
        files.traceFile = o_.traceFile;
        if (echo_) files.echo = [this](const std::string& tag, const std::string& line) { say(tag, line); };
        if (!scripted()) files.tap = [this](const std::string& line) { (inspector_ ? inspector_->trace() : earlyTrace_).add(line); };
        files.warn = warn;
        files.stopped = stopped;
        std::string error;
        // A stop asked for while a FIFO waited for its reader ends the run as a stop, not as a
        // refused name.
        const auto refused = [&error] {
            if (stop_signals::received()) return stop_signals::exitStatus();
            complain(error);
            return 2;
        };
        if (!traceFiles_.open(files, &error)) return refused();
        removeLeftovers(dataDir_, {kSavedPhotoFile, kStoreFile});
        if (!o_.recordFile.empty() &&
            !recorder_.open(o_.recordFile, recordingHeader(o_, lang_, dataDir_), &error, warn, stopped))
            return refused();
        struct FrameFile {
            LiveFile* file;
            const char* what;
            const std::string& name;
        };
        const FrameFile frameFiles[] = {{&frameHashes_, "frame hashes", o_.frameHashesFile},
                                        {&frameQuads_, "frame quads", o_.frameQuadsFile}};
        for (const auto& [file, what, name] : frameFiles) {
            if (!name.empty() && !file->open(what, name, warn, &error, stopped)) return refused();
        }
        if (!o_.frameCountsFile.empty()) {
            if (const std::string refused = eng::wholeFileRefusal(o_.frameCountsFile); !refused.empty()) {
                complain("cannot write frame counts " + o_.frameCountsFile + ": " + refused);
                return 2;
            }
        }
        return 0;
    }

    // The desktop host in the bridge's registry: cards over the game live, none in a script run.
    void startHost() {
        input_ = std::make_unique<GameInput>([this](const InputEvent& e) { deliverToGame(*app_, e); },
                                             recorder_.isOpen() ? &recorder_ : nullptr);
        DesktopHostConfig config;
        config.interactive = !scripted();
        config.banner = o_.banner;
        config.picturesDir = scripted() ? (fs::path(dataDir_) / "Pictures").string() : defaultPicturesDir();
        removeLeftovers(config.picturesDir, {kSharedPicturePrefix});
        config.quit = [this] { quit_ = true; };
        config.ads = o_.ads;
        config.playSeconds = [] { return eng::Director::get()->getTotalTime(); };
        config.say = [this](const std::string& line) {
            traceFiles_.logLine("host: " + line);
            if (echo_) say("host", line);
        };
        config.reward = [this] { input_->queue({InputEvent::Kind::Reward, {}, 0}); };
        host_ = std::make_unique<DesktopHost>(config);
        auto registry = std::make_shared<HostRegistry>();
        host_->registerMethods(*registry);
        setHostLookup(registry);
    }

    // The game itself, scripted or live: 0, or 1 when it could not run to its end.
    int play() {
        if (!eng::sdlCanDraw()) {
            complain(std::string(o_.headless ? "cannot draw off screen" : "cannot open a window") +
                     ": no renderer could be made for this display (see the log)");
            return kNoWindow;
        }
        if (scripted()) {
            FrameOutputs outputs;
            if (frameHashes_.isOpen()) outputs.hashes = &frameHashes_;
            if (frameQuads_.isOpen()) outputs.quads = &frameQuads_;
            ScriptRun run(*input_, outputs);
            ScriptReader reader(script_);
            std::string error;
            if (runScript(reader, run, &error)) return 0;
            complain(o_.scriptFile + ": " + error);
            return 1;
        }
        dressWindow(assetsDir_);
        inspector_ = std::make_unique<DevTools>(eng::sdl::window(), eng::sdlNativeRenderer());
        for (const std::string& line : earlyTrace_.lines()) inspector_->trace().add(line);
        LiveSession live;
        live.app = app_.get();
        live.input = input_.get();
        live.cards = host_->cards();
        live.quit = &quit_;
        runLive(live, *inspector_);
        inspector_.reset();  // its textures live on the renderer: gone before the engine
        return 0;
    }

    // Frames drawn and not drawn on each screen: "SCREEN DRAWN SKIPPED" lines, in the order the
    // screens were first shown.
    bool writeFrameCounts(std::string* error) {
        eng::WholeFile out;
        std::string why;
        if (out.open(o_.frameCountsFile, &why)) {
            for (const auto& row : eng::Director::get()->screenFrames())
                std::fprintf(out.file(), "%s %llu %llu\n", row.screen.c_str(), static_cast<unsigned long long>(row.drawn),
                             static_cast<unsigned long long>(row.skipped));
            if (out.commit(&why)) return true;
        }
        *error = "cannot write frame counts " + o_.frameCountsFile + ": " + why;
        return false;
    }

    // Stops everything in order and closes the files; the run's exit status.
    int finish(int status) {
        std::string error;
        if (!recorder_.close(&error)) {
            if (!error.empty()) complain(error);
            if (status == 0) status = 1;
        }
        for (LiveFile* file : {&frameHashes_, &frameQuads_}) {
            if (file->isOpen() && !file->close(&error)) {
                if (!error.empty()) complain(error);
                if (status == 0) status = 1;
            }
        }
        if (!o_.frameCountsFile.empty() && eng::Director::get() && !writeFrameCounts(&error)) {
            complain(error);
            if (status == 0) status = 1;
        }
        if (echo_) console_.flush();
        setHostLookup(nullptr);
        host_.reset();  // its cards are engine nodes: gone before the engine
        engine_.stop();
        if (stop_signals::received()) status = stop_signals::exitStatus();
        if (!traceFiles_.close(&error)) {
            if (!error.empty()) complain(error);
            if (status == 0) status = 1;
        }
        return status;
    }

    // What a stopped run left in `dir`: temporaries of our whole-file outputs (names starting
    // with one of `names`) that never got their name. Said, since they are gone afterwards.
    void removeLeftovers(const std::string& dir, const std::vector<std::string>& names) {
        for (const std::string& path : eng::removeStaleTemporaries(dir, names)) {
            const std::string line = "removed " + path + ", a file left half-written by a run that stopped";
            traceFiles_.logLine(line);
            if (echo_) say("main", line);
            else complain(line);
        }
    }

    void say(const std::string& tag, const std::string& line) { console_.line(tag, line, secondsSinceStart()); }
    double secondsSinceStart() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime_).count();
    }

    const Options& o_;
    const std::chrono::steady_clock::time_point startTime_ = std::chrono::steady_clock::now();
    bool scripted() const { return !o_.scriptFile.empty(); }

    std::ifstream script_;  // read as it is played
    std::string dataDir_, assetsDir_, lang_;
    bool echo_ = false;
    bool quit_ = false;
    ConsoleFilter console_{[](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }, o_.verbose};
    TraceTail earlyTrace_;  // the trace's tail before the inspector exists
    TraceFiles traceFiles_;
    Recorder recorder_;
    LiveFile frameHashes_, frameQuads_;
    std::unique_ptr<GameApp> app_;
    SdlEngine engine_;
    std::unique_ptr<GameInput> input_;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<DevTools> inspector_;  // made once the window exists
};

}  // namespace

int runProgram(const Options& options) { return Program(options).run(); }
