/*
 * Plays script commands against the running engine. Input goes straight to the game through
 * GameInput::deliverNow(), and runFrames() then steps fixed 1/60 s frames, writing the hashes and
 * quads asked for. The commands that write a file return false with a message in *error. Whether a
 * frame was drawn is read from the director's per-screen totals, which clock() reports too.
 */
#include "loop/script_driver.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "eng/director.h"
#include "eng/node.h"
#include "eng/whole_file.h"
#include "files/live_file.h"
#include "loop/game_input.h"
#include "loop/stop_signals.h"
#include "sdl_backend.h"
#include "tools/scene_dump.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

eng::Director* director() { return eng::Director::get(); }

uint64_t framesDrawn() {
    uint64_t drawn = 0;
    for (const auto& row : director()->screenFrames()) drawn += row.drawn;
    return drawn;
}

// FNV-1a over the picture's bytes.
uint64_t pictureHash(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace

// The stop is tested before each frame, so a signal ends a long wait early; a count of zero or
// less runs nothing.
void ScriptRun::runFrames(long frames) {
    const bool watched = outputs_.hashes || outputs_.quads;
    for (long i = 0; i < frames && !stopped(); ++i) {
        eng::sdlPumpEvents();
        const uint64_t before = watched ? framesDrawn() : 0;
        eng::sdlRenderFrame(kFrame);
        // Input was delivered before this call, so the watcher sees it ahead of the frame that
        // takes it.
        input_.afterFrame();
        if (!watched) continue;
        // The total grows only when a frame is drawn: 41 before and 42 after is drawn, 41 and 41
        // is skipped.
        const bool drawn = framesDrawn() != before;
        if (outputs_.hashes) hashFrame(drawn);
        // Hashes get a line for each frame, quads only for drawn ones, so the two files' lines
        // need not match up.
        if (outputs_.quads && drawn) {
            std::string text = eng::sdlFrameQuads();
            if (!text.empty() && text.back() == '\n') text.pop_back();
            outputs_.quads->writeLine(text);
        }
    }
}

// Writes frame number, hash, drawn or skipped, and screen name. A picture that cannot be read
// gives sixteen zeros, and a missing or empty scene gives "-", so the fields keep their places.
void ScriptRun::hashFrame(bool drawn) {
    const eng::View* view = director()->getView();
    const eng::Size size = view ? view->getFrameSize() : eng::Size();
    eng::sdl::Image picture;
    const bool read = eng::sdlReadScreenshot(static_cast<int>(size.width), static_cast<int>(size.height), &picture);
    const eng::Scene* scene = director()->getRunningScene();
    const std::string screen = scene && !scene->getChildren().empty() ? scene->getChildren().front()->dumpName() : "-";
    // The longest text is 20 digits, 16 hex digits, "skipped" and three spaces: 46 characters,
    // which fits. The screen name has no such limit and is added as a string.
    char line[64];
    std::snprintf(line, sizeof line, "%llu %016llx %s ", static_cast<unsigned long long>(director()->getFrameCount()),
                  static_cast<unsigned long long>(read ? pictureHash(picture.rgba) : 0), drawn ? "drawn" : "skipped");
    outputs_.hashes->writeLine(line + screen);
}

// The id keeps its default 0, so a script plays a single finger.
void ScriptRun::touchDown(float x, float y) { input_.deliverNow({InputEvent::Kind::Down, {x, y}, 0}); }
void ScriptRun::touchMove(float x, float y) { input_.deliverNow({InputEvent::Kind::Move, {x, y}, 0}); }
void ScriptRun::touchUp(float x, float y) { input_.deliverNow({InputEvent::Kind::Up, {x, y}, 0}); }
void ScriptRun::keyReleased(int code) { input_.deliverNow({InputEvent::Kind::Key, {}, code}); }
void ScriptRun::reward() { input_.deliverNow({InputEvent::Kind::Reward, {}, 0}); }
void ScriptRun::background() { input_.deliverNow({InputEvent::Kind::Background, {}, 0}); }
void ScriptRun::foreground() { input_.deliverNow({InputEvent::Kind::Foreground, {}, 0}); }

bool ScriptRun::screenshot(const std::string& file, std::string* error) {
    // Only a regular file or a new name is replaced, never a device or a link.
    const std::string refused = eng::wholeFileRefusal(file);
    const eng::Size design = director()->getWinSize();  // one pixel per design unit
    if (refused.empty() && director()->getFrameCount() == 0) {
        // Nothing drawn yet: a screenshot now would be black. The first screen is drawn as it
        // stands, its clock not moved, so the script's frames stay as they were.
        director()->drawScene();
        director()->presentFrame();
    }
    // A refused name skips both the drawing above and the save; only then does the message carry a
    // reason.
    if (refused.empty() &&
        director()->saveScreenshot(file, static_cast<int>(design.width), static_cast<int>(design.height)))
        return true;
    *error = "cannot write screenshot " + file + (refused.empty() ? "" : ": " + refused);
    return false;
}

bool ScriptRun::dump(const std::string& file, std::string* error) {
    eng::WholeFile out;
    std::string why;
    if (out.open(file, &why)) {
        const std::string text = dumpSceneGraph(director()->getRunningScene());
        std::fwrite(text.data(), 1, text.size(), out.file());
        // The dump counts as written only once commit() succeeds; its reason, or that of open(),
        // ends up in the message.
        if (out.commit(&why)) return true;
    }
    *error = "cannot write dump " + file + ": " + why;
    return false;
}

bool ScriptRun::clock(const std::string& file, std::string* error) {
    // Comes before both times are read, so the work it finishes is counted in them.
    eng::sdlFinishFrames();
    // A steady clock has no fixed starting point: only the difference between two lines means
    // anything.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time together: 2 s + 1 s and 300000 + 200000 microseconds give 3.5.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Appends, so several clock commands can share a file and be compared line by line.
    std::ofstream out(file, std::ios::app);
    if (out) out << std::fixed << seconds << " " << cpu << " " << framesDrawn() << "\n";
    if (out) return true;
    *error = "cannot write clock " + file;
    return false;
}

bool ScriptRun::quads(const std::string& file, std::string* error) {
    if (eng::sdlSaveFrameQuads(file)) return true;
    *error = "cannot write quads " + file;
    return false;
}

bool ScriptRun::stopped() const { return stop_signals::received() != 0; }
