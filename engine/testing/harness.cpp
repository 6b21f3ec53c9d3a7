// harness.cpp — the engine on the null backend, driven frame by frame at exactly 1/60 s.
//
// Logs and traces are caught through the engine's sinks. Touches are given in design points,
// turned into window pixels through the view and back by the engine, as a real click would be.
#include <cstdlib>
#include <filesystem>

#include "harness.h"

#include "eng/director.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"

namespace eng::testing {

namespace {
// mkdtemp writes the chosen letters over the X's in place, so it needs the string's own buffer.
// Empty when no folder could be made.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moonlit-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}

// Children with a negative z order come before their parent, the others after it: for z orders -1,
// 0 and 2 the result is -1, the parent, 0, 2. The first loop stops at the first child that is not
// negative, so this relies on children being sorted by z order.
void collect(Node* n, const std::function<bool(Node*)>& match, std::vector<Node*>& out) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i], match, out);
    if (match(n)) out.push_back(n);
    for (; i < kids.size(); ++i) collect(kids[i], match, out);
}

// Compares file names, not textures, so a sprite whose picture could not be loaded is found too.
bool showsImage(Node* n, const std::string& file) {
    if (auto* s = dynamic_cast<Sprite*>(n)) return s->getFileName() == file;
    if (auto* m = dynamic_cast<ImageMenuItem*>(n)) return m->dumpName() == file;
    return false;
}
}  // namespace

//------------------------------------------------------------------------------------------------
// Life
//------------------------------------------------------------------------------------------------
Harness::Harness(HarnessOptions options) : options_(std::move(options)) {
    if (options_.resourceDir.empty()) options_.resourceDir = MOONLIT_RESOURCE_DIR;
    if (options_.writableDir.empty()) {
        options_.writableDir = makeTempDir();
        // Set only for a folder made here, so the destructor does not delete one the caller passed
        // in.
        ownsWritableDir_ = true;
    }
    const Size frame = options_.frameSize;
    // Installed before start(), which creates the view, and kept through restart(). The size is
    // captured by value, so the factory does not refer back to the harness.
    View::setFactory([frame](const std::string& name) {
        View* v = new View(name);
        v->setFrameSize(frame.width, frame.height);
        return v;
    });
    start();
}

// The engine stops while the sinks are still in place, so lines it writes on the way down reach
// logs_ and traces_. The sinks hold `this` and must be gone before the harness is.
Harness::~Harness() {
    stop();
    View::setFactory(nullptr);
    setLogSink(nullptr);
    setTraceSink(nullptr);
    if (ownsWritableDir_ && !options_.writableDir.empty()) {
        // With an error code remove_all reports a failure there and does not throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(options_.writableDir, ec);
    }
}

void Harness::start() {
    // The sinks go in before startEngine so that what the engine writes while starting is recorded
    // as well.
    setLogSink([this](const std::string&, const std::string& line) { logs_.push_back(line); });
    setTraceSink([this](const std::string& event) { traces_.push_back(event); });
    auto render = std::make_unique<NullRenderBackend>();
    auto audio = std::make_unique<NullAudioBackend>();
    // Taken before the move below: the engine then owns both backends, and these plain pointers
    // are good only until stopEngine.
    render_ = render.get();
    audio_ = audio.get();
    EngineSetup setup;
    setup.resourceDir = options_.resourceDir;
    setup.writableDir = options_.writableDir;
    setup.language = options_.language;
    setup.seed = options_.seed;
    startEngine(setup, std::move(render), std::move(audio));
    // The view and its design size exist before any screen is built, as after the game's launch.
    View* v = View::createWithName("moonlit_style_show");
    v->setDesignResolutionSize(options_.designSize.width, options_.designSize.height, ResolutionPolicy::ExactFit);
    Director::get()->setView(v);
}

void Harness::stop() {
    stopEngine();
    render_ = nullptr;
    audio_ = nullptr;
}

// options_ is unchanged, so the seed and folders are the same again, and logs and traces go on
// growing across the restart. References from render() and audio(), and node pointers, from before
// it must not be used afterwards.
void Harness::restart() {
    stop();
    start();
}

void Harness::run(Scene* scene) {
    Director* d = Director::get();
    d->runWithScene(scene);
    // Without this frame a test would look at the scene before the director had played any of it.
    frame();
}

//------------------------------------------------------------------------------------------------
// Time
//------------------------------------------------------------------------------------------------
void Harness::frame(int count) {
    // Each frame advances the game by the same step, however long it really takes, so results do
    // not depend on the machine's speed.
    for (int i = 0; i < count; ++i) Director::get()->runFrame(kFrame);
}

// Rounding keeps a quotient a hair under 120 from being cut to 119. 0.02 s is 1.2 frames and plays
// 1; less than half a frame plays none.
void Harness::seconds(double s) { frame(static_cast<int>(std::lround(s / kFrame))); }

double Harness::time() const { return Director::get()->getTotalTime(); }

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------
void Harness::tap(Vec2 p, int finger) {
    down(p, finger);
    // Down and up are queued in separate frames, so the game has one frame with the finger held.
    frame();
    up(p, finger);
    frame();
}

void Harness::down(Vec2 p, int finger) { Director::get()->queueTouchDown(finger, p); }
void Harness::move(Vec2 p, int finger) { Director::get()->queueTouchMove(finger, p); }
void Harness::up(Vec2 p, int finger) { Director::get()->queueTouchUp(finger, p); }

// From x = 100 to 200 in 4 steps the moves are at 125, 150, 175 and 200, so the finger lifts where
// the last move left it. It takes steps + 2 frames; with 0 steps there are no moves and the finger
// lifts at `to`.
void Harness::drag(Vec2 from, Vec2 to, int steps) {
    down(from);
    frame();
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * t);
        frame();
    }
    up(to);
    frame();
}

void Harness::key(int code) {
    // Only the release is queued; no key press comes before it.
    Director::get()->queueKeyReleased(code);
    frame();
}

//------------------------------------------------------------------------------------------------
// Records
//------------------------------------------------------------------------------------------------
bool Harness::hasLog(const std::string& line) const { return countLog(line) > 0; }

int Harness::countLog(const std::string& line) const {
    int n = 0;
    // The comparison adds 1 for a line equal as a whole; a line that merely contains the text does
    // not count.
    for (const auto& l : logs_) n += l == line;
    return n;
}

bool Harness::hasTrace(const std::string& event) const {
    for (const auto& t : traces_)
        if (t == event) return true;
    return false;
}

// Lets a test check only what happens from here on; the engine and its backends are not touched.
void Harness::clearRecords() {
    logs_.clear();
    traces_.clear();
}

NullRenderBackend& Harness::render() { return *render_; }
NullAudioBackend& Harness::audio() { return *audio_; }

//------------------------------------------------------------------------------------------------
// Finding nodes
//------------------------------------------------------------------------------------------------
Scene* Harness::scene() const {
    Director* d = Director::get();
    // Null when there is no director or no running scene; firstLayer() and findAll() then give
    // null and an empty list.
    return d ? d->getRunningScene() : nullptr;
}

Node* Harness::firstLayer() const {
    Scene* s = scene();
    if (!s || s->getChildren().empty()) return nullptr;
    return s->getChildren().front();
}

// The scene itself is offered to `match` too. The nodes are not retained, so a pointer may dangle
// once a later frame removes its node.
std::vector<Node*> Harness::findAll(const std::function<bool(Node*)>& match) const {
    std::vector<Node*> out;
    if (Scene* s = scene()) collect(s, match, out);
    return out;
}

Node* Harness::findByTag(int tag) const {
    const auto all = findAll([tag](Node* n) { return n->getTag() == tag; });
    // With several matches this is the first one drawn, so the one furthest back; findByImage
    // chooses the same way.
    return all.empty() ? nullptr : all.front();
}

Node* Harness::findByImage(const std::string& file) const {
    const auto all = findAllByImage(file);
    return all.empty() ? nullptr : all.front();
}

std::vector<Node*> Harness::findAllByImage(const std::string& file) const {
    return findAll([&file](Node* n) { return showsImage(n, file); });
}

}  // namespace eng::testing
