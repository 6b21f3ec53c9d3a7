// monkey.cpp — the seeded random player (see monkey.h).
#include "eng/director.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "monkey.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "spa_screen_playarea.h"
#include "spa_steps.h"

namespace monkey {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

constexpr float kWidth = 768.0f;
constexpr float kHeight = 1024.0f;
// Pictures larger than this share of the screen are backgrounds, not things to touch.
constexpr float kLargestPicture = 0.6f * kWidth * kHeight;

// Weights of the actions, out of their sum.
struct Weight {
    const char* action;
    int weight;
};
constexpr Weight kWeights[] = {
    {"touch", 58}, {"drag", 15}, {"idle", 15}, {"anywhere", 3},
    {"back", 3},   {"reward", 4}, {"background", 2},
};
// Of the drags on the spa stage, this share uses the current step's tool; and on the spa
// stage this share of all steps goes to the tool first.
constexpr int kSpaToolPercent = 70;
constexpr int kSpaToolTurn = 80;

//------------------------------------------------------------------------------------------------
// Host
//------------------------------------------------------------------------------------------------
class AnyMethod : public HostMethod {
public:
    AnyMethod(float scale, std::shared_ptr<uint64_t> calls) : scale_(scale), calls_(std::move(calls)) {}
    void callVoid() override { ++*calls_; }
    void callVoidLong(int64_t) override { ++*calls_; }
    float callFloat() override {
        ++*calls_;
        return scale_;
    }

private:
    float scale_;
    std::shared_ptr<uint64_t> calls_;
};

//------------------------------------------------------------------------------------------------
// Looking at the screen
//------------------------------------------------------------------------------------------------
// Visible all the way up to the scene.
bool shown(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The world box's centre, when it lies on the screen and the box is not empty.
bool onScreenCentre(const eng::Node* n, eng::Vec2* centre, float* area = nullptr) {
    const eng::Rect box = n->getWorldBoundingBox();
    if (!(box.size.width > 0 && box.size.height > 0)) return false;
    const eng::Vec2 c{box.midX(), box.midY()};
    if (!(c.x >= 0 && c.x <= kWidth && c.y >= 0 && c.y <= kHeight)) return false;
    *centre = c;
    if (area) *area = box.size.width * box.size.height;
    return true;
}

void collect(eng::Node* n, std::vector<eng::Node*>& out) {
    out.push_back(n);
    for (eng::Node* child : n->getChildren()) collect(child, out);
}

}  // namespace

std::string className(const eng::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

std::unique_ptr<HostMethod> AnyHost::find(const char*, const char*, const char*) {
    return std::make_unique<AnyMethod>(scale_, calls_);
}

//------------------------------------------------------------------------------------------------
// Monkey
//------------------------------------------------------------------------------------------------
Monkey::Monkey(eng::testing::Harness& h, GameApp& app, uint64_t seed) : h_(h), app_(app), rng_(seed) {}

void Monkey::run(int frames) {
    for (int i = 0; i < frames; ++i) {
        eng::Scene* scene = h_.scene();
        if (scene && !scene->getChildren().empty()) {
            eng::Node* top = scene->getChildren().front();
            ++framesOn_[className(top)];
            if (auto* spa = dynamic_cast<spa_screen_playarea*>(top)) {
                if (spa->tool_needto_use != lastSpaStep_) ++spaSteps_[spa->tool_needto_use];
                lastSpaStep_ = spa->tool_needto_use;
            } else {
                lastSpaStep_ = 0;
            }
        }
        h_.frame();
    }
    frames_ += static_cast<uint64_t>(frames);
    for (const std::string& t : h_.traces())
        if (t.rfind("sound ", 0) == 0) ++sounds_[t.substr(6)];
    // The harness keeps every line and event, and the null backends every call and saved file: a
    // long game must not grow them without end.
    h_.clearRecords();
    h_.audio().clearEvents();
    h_.render().clearSavedFiles();
}

void Monkey::noteScreens() {
    eng::Scene* scene = h_.scene();
    if (!scene) return;
    std::vector<eng::Node*> all;
    collect(scene, all);
    for (eng::Node* n : all) {
        if (!dynamic_cast<eng::Layer*>(n) || !shown(n)) continue;
        const std::string name = className(n);
        if (name.rfind("eng::", 0) != 0) seen_.emplace(name, frames_);
    }
}

void Monkey::step() {
    noteScreens();
    // On the spa stage the tools come first: that is what the stage is for.
    if (static_cast<int>(rng_() % 100) < kSpaToolTurn && useSpaTool()) {
        ++actions_["tool"];
        return;
    }
    int total = 0;
    for (const Weight& w : kWeights) total += w.weight;
    int pick = static_cast<int>(rng_() % static_cast<uint64_t>(total));
    const char* action = kWeights[0].action;
    for (const Weight& w : kWeights) {
        if (pick < w.weight) {
            action = w.action;
            break;
        }
        pick -= w.weight;
    }
    ++actions_[action];
    const std::string a = action;
    if (a == "touch") {
        tapThing();
    } else if (a == "drag") {
        if (!(static_cast<int>(rng_() % 100) < kSpaToolPercent && useSpaTool())) dragAndScrub();
    } else if (a == "anywhere") {
        tapAnywhere();
    } else if (a == "back") {
        note("back");
        eng::Director::get()->queueKeyReleased(6);
        run(1);
    } else if (a == "reward") {
        note("reward");
        callCppMethod();
        run(1);
    } else if (a == "background") {
        note("background");
        app_.didEnterBackground();
        run(1 + static_cast<int>(rng_() % 30));
        note("foreground");
        app_.willEnterForeground();
        run(1);
    } else {
        run(1 + static_cast<int>(rng_() % 90));
    }
}

void Monkey::playUntil(uint64_t frames) {
    while (frames_ < frames) step();
}

void Monkey::tapAt(eng::Vec2 p) {
    down(p);
    run(1);
    up(p);
    run(1);
}

void Monkey::down(eng::Vec2 p) {
    note("down", &p);
    h_.down(p);
}

void Monkey::move(eng::Vec2 p) {
    note("move", &p);
    h_.move(p);
}

void Monkey::up(eng::Vec2 p) {
    note("up", &p);
    h_.up(p);
}

void Monkey::note(const char* what, const eng::Vec2* p) {
    if (!trace_) return;
    // Nine digits give a float back exactly, so a point one bit off shows.
    char line[96];
    if (p)
        std::snprintf(line, sizeof line, "%llu %s %.9g %.9g", static_cast<unsigned long long>(frames_), what,
                      static_cast<double>(p->x), static_cast<double>(p->y));
    else
        std::snprintf(line, sizeof line, "%llu %s", static_cast<unsigned long long>(frames_), what);
    trace_->push_back(line);
}

void Monkey::tapThing() {
    std::vector<eng::Vec2> things;
    eng::Scene* scene = h_.scene();
    if (scene) {
        std::vector<eng::Node*> all;
        collect(scene, all);
        for (eng::Node* n : all) {
            if (!shown(n)) continue;
            eng::Vec2 c;
            float area = 0;
            if (auto* item = dynamic_cast<eng::MenuItem*>(n)) {
                auto* menu = dynamic_cast<eng::Menu*>(item->getParent());
                if (item->isEnabled() && menu && menu->isEnabled() && onScreenCentre(item, &c)) things.push_back(c);
            } else if (dynamic_cast<eng::Sprite*>(n) && onScreenCentre(n, &c, &area) && area < kLargestPicture) {
                things.push_back(c);
            }
        }
    }
    if (things.empty()) return tapAnywhere();
    // A thing tapped n times before on this screen is picked with weight 1/(n+1): a button on
    // screen from the first frame (home, back) would otherwise win every race with the things that
    // appear after it. Whole numbers, so every machine picks alike. Things are told apart by the
    // 8-point cell of their centre, so things that move cannot grow the count without end.
    const std::string screen = scene && !scene->getChildren().empty() ? className(scene->getChildren().front()) : "";
    auto key = [&](eng::Vec2 p) {
        return std::make_pair(screen, static_cast<int>(p.y / 8) * 1000 + static_cast<int>(p.x / 8));
    };
    std::vector<uint64_t> weights;
    uint64_t total = 0;
    for (const eng::Vec2& p : things) {
        weights.push_back(720720 / (1 + std::min<uint64_t>(tapped_[key(p)], 720719)));
        total += weights.back();
    }
    uint64_t pick = rng_() % total;
    size_t chosen = 0;
    while (pick >= weights[chosen]) pick -= weights[chosen++];
    const eng::Vec2 p = things[chosen];
    ++tapped_[key(p)];
    tapAt(p);
}

void Monkey::tapAnywhere() {
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight);
    tapAt({x(rng_), y(rng_)});
}

void Monkey::dragAndScrub() {
    std::vector<eng::Vec2> pictures;
    if (eng::Scene* scene = h_.scene()) {
        std::vector<eng::Node*> all;
        collect(scene, all);
        for (eng::Node* n : all) {
            eng::Vec2 c;
            float area = 0;
            if (dynamic_cast<eng::Sprite*>(n) && shown(n) && onScreenCentre(n, &c, &area)) pictures.push_back(c);
        }
    }
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight);
    const eng::Vec2 from = pictures.empty() ? eng::Vec2{x(rng_), y(rng_)} : pictures[rng_() % pictures.size()];
    const eng::Vec2 to = pictures.empty() ? eng::Vec2{x(rng_), y(rng_)} : pictures[rng_() % pictures.size()];
    // Drawn one statement each: the order of a call's arguments is left to the compiler (x86-64
    // GCC takes them right to left, ARM's left to right), and one seed must give one game.
    const int steps = 3 + static_cast<int>(rng_() % 30);
    const int moves = static_cast<int>(rng_() % 140);
    scrub(from, to, steps, moves, 60.0f);
}

bool Monkey::useSpaTool() {
    eng::Scene* scene = h_.scene();
    auto* spa = scene && !scene->getChildren().empty()
                    ? dynamic_cast<spa_screen_playarea*>(scene->getChildren().front())
                    : nullptr;
    if (!spa || spa->tool_needto_use < 1 || spa->tool_needto_use > kSpaStepCount) return false;
    const SpaStep& step = kSpaSteps[spa->tool_needto_use - 1];
    const int count = step.targetCount > 0 ? step.targetCount : 1;
    eng::Node* tray = spa->part(step.tray);
    eng::Vec2 from, to{384.0f, 600.0f};  // the face, for a tool with no part of its own
    if (!tray || !onScreenCentre(tray, &from)) return false;
    if (step.target != kSpaNone) {
        // Aim at a part still to be worked on (not yet shrunk away or hidden), when one is left.
        // A remover's touch starts a shrink that every later touch starts over, so a part still
        // shrinking is left alone; with only such parts left, the player waits for them.
        const bool shrinks = step.gesture == SpaGesture::Shrink;
        bool shrinking = false;
        std::vector<eng::Node*> left, all;
        for (int i = 0; i < count; ++i) {
            eng::Node* part = spa->part(static_cast<int>(step.target) + i);
            if (!part) continue;
            all.push_back(part);
            if (shrinks && part->getNumberOfRunningActions() > 0) {
                shrinking = true;
            } else if (part->isVisible() && part->getScaleX() != 0.0f) {
                left.push_back(part);
            }
        }
        if (left.empty() && shrinking) {
            run(30);
            return true;
        }
        const std::vector<eng::Node*>& pool = left.empty() ? all : left;
        if (pool.empty()) return false;
        // A part shrunk away keeps an empty box at its place, which still counts as a spot.
        const eng::Rect box = pool[rng_() % pool.size()]->getWorldBoundingBox();
        to = {box.midX(), box.midY()};
    }
    // Pick the tool up and bring it over; then aim so that its marker (the part that works,
    // which may sit well off the finger) lands on the target, and scrub there.
    const int steps = 5 + static_cast<int>(rng_() % 20);
    down(from);
    run(1);
    for (int i = 1; i <= steps; ++i) {
        move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        run(1);
    }
    eng::Vec2 aim = to;
    eng::Node* marker = spa->part(step.marker != kSpaNone ? step.marker : step.held);
    eng::Vec2 markerAt;
    if (marker && onScreenCentre(marker, &markerAt)) aim = to - (markerAt - to);
    std::uniform_real_distribution<float> jitter(-20.0f, 20.0f);
    eng::Vec2 last = aim;
    for (int i = 40 + static_cast<int>(rng_() % 120); i > 0; --i) {
        last = {aim.x + jitter(rng_), aim.y + jitter(rng_)};
        move(last);
        run(1);
    }
    up(last);
    run(1);
    return true;
}

// Down at `from`, `steps` moves to `to`, `moves` moves within `reach` of it, up where it ended.
void Monkey::scrub(eng::Vec2 from, eng::Vec2 to, int steps, int moves, float reach) {
    std::uniform_real_distribution<float> jitter(-reach, reach);
    down(from);
    run(1);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * t);
        run(1);
    }
    eng::Vec2 last = to;
    for (int i = 0; i < moves; ++i) {
        last = {to.x + jitter(rng_), to.y + jitter(rng_)};
        move(last);
        run(1);
    }
    up(last);
    run(1);
}

}  // namespace monkey
