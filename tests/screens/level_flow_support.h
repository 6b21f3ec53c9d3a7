// level_flow_support.h — shared fixture of the level screen, rate-us popup and games link tests.
//
// A fresh engine per test with every global at its initial value and a host that offers the
// methods these screens call, answering `hostScale` for the squeeze factor. Tap points are
// worked out from the nodes' boxes, so the tests hold whatever size the pictures have.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/eng.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "level_screen.h"
#include "test_reset.h"

namespace level_flow_test {

class LevelFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTest();
        registry_ = std::make_shared<HostRegistry>();
        for (const char* name : {"showFullAd", "rateUs", "displayVideoAds", "game1_link",
                                 "game2_link", "game3_link", "game4_link"}) {
            registry_->add(AppActivityClassName, name, "()V", {});
        }
        HostRegistry::Method scale;
        scale.onFloat = [this] { return hostScale; };
        registry_->add(AppActivityClassName, "getScaleLevel", "()F", scale);
        setHostLookup(registry_);
    }
    void TearDown() override {
        setHostLookup(nullptr);
        eng::Director::get()->getEventDispatcher()->setEnabled(true);
    }

    // How many times a trace event was recorded.
    int countTrace(const std::string& event) const {
        const auto& t = h.traces();
        return static_cast<int>(std::count(t.begin(), t.end(), event));
    }
    // Index of the first trace event at or after `from`, or -1.
    int traceIndex(const std::string& event, size_t from = 0) const {
        const auto& t = h.traces();
        for (size_t i = from; i < t.size(); ++i) {
            if (t[i] == event) return static_cast<int>(i);
        }
        return -1;
    }

    // The node's box on the screen (design points).
    static eng::Rect screenBox(const eng::Node* node) { return node->getWorldBoundingBox(); }
    static eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }

public:
    // A point inside `target` (a box on the screen) and inside none of `others`, or empty.
    static std::optional<eng::Vec2> pointOnlyIn(const eng::Rect& target,
                                                const std::vector<eng::Rect>& others) {
        const int steps = 24;
        // Centre first, then a grid, so the usual answer is the plain centre.
        std::vector<eng::Vec2> candidates{centre(target)};
        for (int i = 1; i < steps; ++i) {
            for (int j = 1; j < steps; ++j) {
                candidates.push_back({target.minX() + target.size.width * i / steps,
                                      target.minY() + target.size.height * j / steps});
            }
        }
        for (const eng::Vec2& p : candidates) {
            if (p.x < 0 || p.x > 768 || p.y < 0 || p.y > 1024) continue;
            const bool clash = std::any_of(others.begin(), others.end(),
                                           [p](const eng::Rect& o) { return o.containsPoint(p); });
            if (!clash) return p;
        }
        return std::nullopt;
    }

protected:
    eng::testing::Harness h;
    std::shared_ptr<HostRegistry> registry_;
    float hostScale = 1.0f;
};

// A point on the map's picture of `stage` that lies on no other stage picture, the games-link
// arrow or the home item, or empty.
inline std::optional<eng::Vec2> stagePointOf(const level_screen* s, int stage) {
    const auto box = [](const eng::Node* n) { return n->getWorldBoundingBox(); };
    std::vector<eng::Rect> others{box(s->games_link_arrow), box(s->home_item)};
    for (int i = 0; i < level_screen::kStageCount; ++i)
        if (i != stage) others.push_back(box(s->stage_picture[i]));
    return LevelFlowTest::pointOnlyIn(box(s->stage_picture[stage]), others);
}

// Every node under `root` that is a T.
template <class T>
std::vector<T*> childrenOfType(eng::Node* root) {
    std::vector<T*> out;
    for (eng::Node* child : root->getChildren()) {
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
    }
    return out;
}

}  // namespace level_flow_test
