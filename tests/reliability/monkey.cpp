// monkey.cpp — the seeded random player (see monkey.h).
#include "monkey.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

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
    {"button", 40}, {"picture", 20}, {"drag", 14}, {"idle", 15}, {"anywhere", 4},
    {"back", 3},    {"reward", 3},   {"background", 1},
};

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
        if (scene && !scene->getChildren().empty()) ++framesOn_[className(scene->getChildren().front())];
        h_.frame();
    }
    frames_ += static_cast<uint64_t>(frames);
    // The harness keeps every line and event, and the null audio backend every call: a long game
    // must not grow them without end.
    h_.clearRecords();
    h_.audio().clearEvents();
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
    if (a == "button") {
        tapButton();
    } else if (a == "picture") {
        tapPicture();
    } else if (a == "drag") {
        dragAndScrub();
    } else if (a == "anywhere") {
        tapAnywhere();
    } else if (a == "back") {
        eng::Director::get()->queueKeyReleased(6);
        run(1);
    } else if (a == "reward") {
        callCppMethod();
        run(1);
    } else if (a == "background") {
        app_.didEnterBackground();
        run(1 + static_cast<int>(rng_() % 30));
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
    h_.down(p);
    run(1);
    h_.up(p);
    run(1);
}

void Monkey::tapButton() {
    std::vector<eng::Vec2> buttons;
    if (eng::Scene* scene = h_.scene()) {
        std::vector<eng::Node*> all;
        collect(scene, all);
        for (eng::Node* n : all) {
            auto* item = dynamic_cast<eng::MenuItem*>(n);
            if (!item || !item->isEnabled() || !shown(item)) continue;
            auto* menu = dynamic_cast<eng::Menu*>(item->getParent());
            eng::Vec2 c;
            if (menu && menu->isEnabled() && onScreenCentre(item, &c)) buttons.push_back(c);
        }
    }
    if (buttons.empty()) return tapAnywhere();
    tapAt(buttons[rng_() % buttons.size()]);
}

void Monkey::tapPicture() {
    std::vector<eng::Vec2> pictures;
    if (eng::Scene* scene = h_.scene()) {
        std::vector<eng::Node*> all;
        collect(scene, all);
        for (eng::Node* n : all) {
            eng::Vec2 c;
            float area = 0;
            if (dynamic_cast<eng::Sprite*>(n) && shown(n) && onScreenCentre(n, &c, &area) && area < kLargestPicture)
                pictures.push_back(c);
        }
    }
    if (pictures.empty()) return tapAnywhere();
    tapAt(pictures[rng_() % pictures.size()]);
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
    std::uniform_real_distribution<float> x(0, kWidth), y(0, kHeight), jitter(-60, 60);
    const eng::Vec2 from = pictures.empty() ? eng::Vec2{x(rng_), y(rng_)} : pictures[rng_() % pictures.size()];
    const eng::Vec2 to = pictures.empty() ? eng::Vec2{x(rng_), y(rng_)} : pictures[rng_() % pictures.size()];
    const int steps = 3 + static_cast<int>(rng_() % 30);
    const int scrub = static_cast<int>(rng_() % 140);
    h_.down(from);
    run(1);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        h_.move(from + (to - from) * t);
        run(1);
    }
    eng::Vec2 last = to;
    for (int i = 0; i < scrub; ++i) {
        last = {to.x + jitter(rng_), to.y + jitter(rng_)};
        h_.move(last);
        run(1);
    }
    h_.up(last);
    run(1);
}

}  // namespace monkey
