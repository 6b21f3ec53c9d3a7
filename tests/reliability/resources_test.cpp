// Missing and broken resources: the whole scripted run of the game (the end-to-end script) with
// every picture missing, every picture garbage, every sound missing and every particle file
// garbage. The script plays to its end, each missing or unreadable file the game asks for is
// logged exactly once, and where the loss cannot change what the player can do (sounds,
// particles) the game passes through the very same screens as with the intact folder.
//
// The run is in-process: the real game and the script driver on the null renderer and SDL's
// audio (dummy device, so sounds are really opened and decoded). MOONLIT_DESKTOP_RESOURCE_RUNS=1
// (the long form) also runs the desktop program itself, with SDL's renderer, on each folder.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameApp.h"
#include "cli/script.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/node.h"
#include "globals.h"
#include "host.h"
#include "monkey.h"
#include "null_backend.h"
#include "program_run.h"
#include "sdl_backend.h"
#include "sdl_files.h"
#include "sdl_png.h"
#include "test_reset.h"
#include "tools/scene_dump.h"

namespace fs = std::filesystem;

namespace {

const std::string kScript = std::string(MOONLIT_SOURCE_DIR) + "/tests/e2e/full_run.script";

struct RunRecord {
    bool ok = false;
    std::string error;
    std::vector<std::string> logs;
    std::vector<std::string> traces;
};

// The script's commands on the running game, frame by frame (the desktop program's driver, on
// the director directly). Files the script names land in `dir`.
class Driver : public ScriptDriver {
public:
    Driver(GameApp& app, std::string dir) : app_(app), dir_(std::move(dir)) {}
    void runFrames(long frames) override {
        for (long i = 0; i < frames; ++i) director()->runFrame(1.0 / 60.0);
    }
    void touchDown(float x, float y) override { director()->queueTouchDown(0, {x, y}); }
    void touchMove(float x, float y) override { director()->queueTouchMove(0, {x, y}); }
    void touchUp(float x, float y) override { director()->queueTouchUp(0, {x, y}); }
    void keyReleased(int code) override { director()->queueKeyReleased(code); }
    void reward() override { callCppMethod(); }
    void background() override { app_.didEnterBackground(); }
    void foreground() override { app_.willEnterForeground(); }
    bool screenshot(const std::string& file, std::string* error) override {
        if (director()->saveScreenshot(dir_ + "/" + file, 768, 1024)) return true;
        *error = "cannot write screenshot " + file;
        return false;
    }
    bool dump(const std::string& file, std::string* error) override {
        std::ofstream out(dir_ + "/" + file);
        out << dumpSceneGraph(director()->getRunningScene());
        if (out) return true;
        *error = "cannot write dump " + file;
        return false;
    }

private:
    static eng::Director* director() { return eng::Director::get(); }
    GameApp& app_;
    std::string dir_;
};

// Plays the end-to-end script on the game with `resources` as its resource folder.
RunRecord playScript(const std::string& resources, const std::string& dir,
                     std::shared_ptr<eng::FileSource> files = nullptr) {
    RunRecord r;
    std::ifstream in(kScript);
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<Script> script = parseScript(text.str(), &r.error);
    if (!script) return r;

    eng::setLogSink([&r](const std::string&, const std::string& line) { r.logs.push_back(line); });
    eng::setTraceSink([&r](const std::string& e) { r.traces.push_back(e); });
    eng::View::setFactory([](const std::string& name) {
        auto* v = new eng::View(name);
        v->setFrameSize(768, 1024);
        return v;
    });
    eng::EngineSetup setup;
    setup.resourceDir = resources;
    setup.files = std::move(files);
    setup.writableDir = dir + "/data";
    setup.seed = 7;
    eng::startEngine(setup, std::make_unique<eng::NullRenderBackend>(), eng::sdlCreateAudio(true));
    resetGameForTest();
    setMainThreadHere();
    setHostLookup(std::make_shared<monkey::AnyHost>());
    {
        GameApp app;
        app.didFinishLaunching();
        Driver driver(app, dir);
        r.ok = runScript(*script, driver, &r.error);
        eng::stopEngine();
    }
    setHostLookup(nullptr);
    eng::View::setFactory(nullptr);
    eng::setLogSink(nullptr);
    eng::setTraceSink(nullptr);
    return r;
}

std::vector<std::string> scenes(const std::vector<std::string>& traces) {
    std::vector<std::string> out;
    for (const std::string& t : traces)
        if (t.rfind("scene ", 0) == 0) out.push_back(t);
    return out;
}

// How often each file is named by log lines that start with `prefix`; the name runs to `end`
// (or the end of the line) and is reduced to its last path component.
std::map<std::string, int> namedIn(const std::vector<std::string>& logs, const std::string& prefix,
                                   const std::string& end = "") {
    std::map<std::string, int> files;
    for (const std::string& l : logs) {
        if (l.rfind(prefix, 0) != 0) continue;
        std::string name = l.substr(prefix.size());
        if (!end.empty()) name = name.substr(0, name.find(end));
        if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
        ++files[name];
    }
    return files;
}

// Files of `dir` with one of the extensions.
std::set<std::string> filesWith(const std::string& dir, std::initializer_list<const char*> extensions) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        for (const char* ext : extensions)
            if (e.path().extension() == ext) out.insert(fs::relative(e.path(), dir).string());
    }
    return out;
}

class ResourceRuns : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/moonlit-resources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        intact_ = new RunRecord(play("intact", [](const std::string&) {}));
    }
    static void TearDownTestSuite() {
        delete intact_;
        intact_ = nullptr;
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A copy of the built resource folder, spoiled by `spoil`, and the script played on it.
    static RunRecord play(const std::string& name, const std::function<void(const std::string&)>& spoil) {
        const std::string dir = root_ + "/" + name;
        fs::create_directories(dir + "/run");
        fs::copy(MOONLIT_RESOURCE_DIR, dir + "/resources", fs::copy_options::recursive);
        spoil(dir + "/resources");
        return playScript(dir + "/resources", dir + "/run");
    }

    static void removeAll(const std::string& dir, std::initializer_list<const char*> extensions) {
        for (const std::string& f : filesWith(dir, extensions)) fs::remove(dir + "/" + f);
    }
    static void garbleAll(const std::string& dir, std::initializer_list<const char*> extensions) {
        std::mt19937 rng(5);
        for (const std::string& f : filesWith(dir, extensions)) {
            std::string bytes(64 + rng() % 2000, '\0');
            for (char& c : bytes) c = static_cast<char>(rng());
            std::ofstream(dir + "/" + f, std::ios::binary | std::ios::trunc) << bytes;
        }
    }

    static void expectNamedOnce(const std::map<std::string, int>& named) {
        for (const auto& [file, count] : named) EXPECT_EQ(count, 1) << file << " logged " << count << " times";
    }

    static std::string root_;
    static RunRecord* intact_;
};
std::string ResourceRuns::root_;
RunRecord* ResourceRuns::intact_ = nullptr;

TEST_F(ResourceRuns, IntactFolderPlaysTheScriptWithoutAMissingFile) {
    ASSERT_TRUE(intact_->ok) << intact_->error;
    // Through all four stages, as the desktop program plays it.
    const std::vector<std::string> seen = scenes(intact_->traces);
    for (const char* stage : {"scene spa_screen_playarea", "scene Makeup_screen_playarea", "scene Dressup_playarea",
                              "scene photo_view_playarea"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), stage), seen.end()) << stage;
    EXPECT_TRUE(namedIn(intact_->logs, "cannot load").empty());
}

// As in an application package: the resource folder exists only behind a custom SDL_RWops source
// (an in-memory table of the built folder's files under the name "package"). The whole script
// plays through every stage as with the folder itself, and every picture, sound and particle
// file came from the table.
TEST_F(ResourceRuns, FolderReachedOnlyThroughSdlRwopsPlaysTheScript) {
    std::map<std::string, std::string> table;
    for (const auto& e : fs::recursive_directory_iterator(MOONLIT_RESOURCE_DIR)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        table["package/" + fs::relative(e.path(), MOONLIT_RESOURCE_DIR).string()] = bytes.str();
    }
    std::set<std::string> opened, refused;
    auto files = eng::sdl::fileSource([&](const std::string& path) -> SDL_RWops* {
        auto it = table.find(path);
        if (it == table.end()) {
            refused.insert(path);
            return nullptr;
        }
        opened.insert(fs::path(path).extension().string());
        return SDL_RWFromConstMem(it->second.data(), static_cast<int>(it->second.size()));
    });
    const std::string dir = root_ + "/package";
    fs::create_directories(dir + "/run");
    const RunRecord run = playScript("package", dir + "/run", files);
    ASSERT_TRUE(run.ok) << run.error;
    EXPECT_EQ(scenes(run.traces), scenes(intact_->traces));
    EXPECT_TRUE(namedIn(run.logs, "cannot load").empty());
    EXPECT_TRUE(refused.empty()) << *refused.begin();
    // The null renderer draws no text, so the font is not read here (the SDL tests read it).
    EXPECT_EQ(opened, (std::set<std::string>{".png", ".mp3", ".wav", ".plist"}));
}

TEST_F(ResourceRuns, EveryPictureMissing) {
    const RunRecord r = play("no-pictures", [](const std::string& d) { removeAll(d, {".png"}); });
    EXPECT_TRUE(r.ok) << r.error;
    const auto named = namedIn(r.logs, "cannot load image: ");
    EXPECT_GE(named.size(), 10u);
    expectNamedOnce(named);
    for (const auto& [file, count] : named) EXPECT_TRUE(file.size() > 4 && file.substr(file.size() - 4) == ".png") << file;
}

TEST_F(ResourceRuns, EveryPictureGarbage) {
    const RunRecord r = play("garbage-pictures", [](const std::string& d) { garbleAll(d, {".png"}); });
    EXPECT_TRUE(r.ok) << r.error;
    const auto named = namedIn(r.logs, "cannot load image: ");
    EXPECT_GE(named.size(), 10u);
    expectNamedOnce(named);
}

TEST_F(ResourceRuns, EverySoundMissing) {
    const RunRecord r = play("no-sounds", [](const std::string& d) { removeAll(d, {".mp3", ".wav", ".ogg"}); });
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(scenes(r.traces), scenes(intact_->traces));
    // Every sound the intact run played is named, once.
    std::set<std::string> played;
    for (const std::string& t : intact_->traces) {
        for (const char* prefix : {"sound ", "music "}) {
            if (t.rfind(prefix, 0) == 0) played.insert(t.substr(std::string(prefix).size()));
        }
    }
    ASSERT_FALSE(played.empty());
    auto named = namedIn(r.logs, "cannot load sound ", ": ");
    for (const auto& [file, count] : namedIn(r.logs, "cannot load music ", ": ")) named[file] += count;
    expectNamedOnce(named);
    for (const std::string& file : played) EXPECT_TRUE(named.count(file)) << file << " not logged";
}

TEST_F(ResourceRuns, EveryParticleFileGarbage) {
    const RunRecord r = play("garbage-particles", [](const std::string& d) { garbleAll(d, {".plist"}); });
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(scenes(r.traces), scenes(intact_->traces));
    const auto named = namedIn(r.logs, "cannot load particles: ", " (");
    EXPECT_GE(named.size(), 3u);
    expectNamedOnce(named);
}

// A picture whose header claims a huge size is refused from the header, before the decoder
// would make (and clear) a surface of that size; a truncated one is refused by the decoder.
TEST(BrokenPicture, IsRefusedWithoutDecodingWhatItClaims) {
    const std::string dir = fs::temp_directory_path() / ("moonlit-picture-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto png = [](uint32_t w, uint32_t h) {
        std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xff);
        b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);  // RGBA, a CRC we do not check, then nothing
        return b;
    };
    std::ofstream(dir + "/huge.png", std::ios::binary) << png(30000, 30000);
    std::ofstream(dir + "/cut.png", std::ios::binary) << png(64, 64);
    eng::sdl::Image image;
    std::string error;
    EXPECT_FALSE(eng::sdl::loadImage(dir + "/huge.png", &image, &error));
    EXPECT_EQ(error, "picture size 30000 x 30000 out of range");
    error.clear();
    EXPECT_FALSE(eng::sdl::loadImage(dir + "/cut.png", &image, &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

// The long form: the same folders under the desktop program with SDL's renderer.
TEST_F(ResourceRuns, DesktopProgramPlaysEveryBrokenFolderToTheEnd) {
#ifndef MOONLIT_PROGRAM
    GTEST_SKIP() << "the desktop program is not part of this build";
#else
    const char* wanted = std::getenv("MOONLIT_DESKTOP_RESOURCE_RUNS");
    if (!wanted || std::string(wanted) != "1") GTEST_SKIP() << "long form only (MOONLIT_DESKTOP_RESOURCE_RUNS=1)";
    struct Folder {
        const char* name;
        void (*spoil)(const std::string&);
        const char* logPrefix;
        const char* nameEnd;
    };
    const Folder folders[] = {
        {"desktop-no-pictures", [](const std::string& d) { removeAll(d, {".png"}); }, "cannot load image: ", ""},
        {"desktop-garbage-pictures", [](const std::string& d) { garbleAll(d, {".png"}); }, "cannot load image: ", ""},
        {"desktop-no-sounds", [](const std::string& d) { removeAll(d, {".mp3", ".wav", ".ogg"}); }, "cannot load sound ", ": "},
        {"desktop-garbage-particles", [](const std::string& d) { garbleAll(d, {".plist"}); }, "cannot load particles: ", " ("},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        const std::string dir = root_ + "/" + f.name;
        fs::create_directories(dir);
        fs::copy(MOONLIT_RESOURCE_DIR, dir + "/resources", fs::copy_options::recursive);
        f.spoil(dir + "/resources");
        const reliability::ProgramRun run = reliability::runProgram(
            MOONLIT_PROGRAM,
            {"--headless", "--seed", "7", "--lang", "en", "--script", kScript, "--assets", dir + "/resources",
             "--data-dir", dir + "/data", "--log", dir + "/log.txt"},
            true, dir);
        ASSERT_TRUE(run.exited()) << "status " << run.status << "\n" << run.output;
        EXPECT_EQ(run.code(), 0) << run.output;
        std::vector<std::string> logs;
        std::ifstream in(dir + "/log.txt");
        for (std::string l; std::getline(in, l);) logs.push_back(l);
        const auto named = namedIn(logs, f.logPrefix, f.nameEnd);
        EXPECT_FALSE(named.empty());
        expectNamedOnce(named);
    }
#endif
}

}  // namespace
