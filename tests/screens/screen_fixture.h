// screen_fixture.h — the one fixture the screen tests are built on.
//
// A fresh engine on the null backend per test, every global of the game at its initial value,
// and a host that offers every method of the game's host call table (doing nothing) and answers
// `hostScale` for the squeeze factor. Pictures the resource folder does not have (yet) can be
// given stand-in sizes. Tap points come from the nodes' boxes on the screen, so the tests hold
// whatever size the pictures have.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design_size.h"
#include "eng/director.h"
#include "eng/engine.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "host_calls.h"
#include "test_reset.h"

// A picture's stand-in size; a file name with %d stands for items 1..10.
struct StandIn {
    const char* file;
    int w, h;
};

// The visible screen, in design points.
inline const eng::Rect kScreen{0, 0, kDesignWidth, kDesignHeight};

// --- where things are on the screen ------------------------------------------------------------
// The node's box on the screen (design points).
inline eng::Rect box(const eng::Node* n) { return n->getWorldBoundingBox(); }
inline eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }
inline eng::Vec2 centreOf(const eng::Node* n) { return centre(box(n)); }
inline bool onScreen(const eng::Node* n) {
    const eng::Rect b = box(n);
    return b.maxX() > kScreen.minX() && b.minX() < kScreen.maxX() && b.maxY() > kScreen.minY() &&
           b.minY() < kScreen.maxY();
}

// A point on the screen inside `target` and inside none of `others`, or empty: the centre if it
// will do, else the first free point of a grid over the target.
inline std::optional<eng::Vec2> pointOnlyIn(const eng::Rect& target, const std::vector<eng::Rect>& others) {
    const int steps = 24;
    std::vector<eng::Vec2> candidates{centre(target)};
    for (int i = 1; i < steps; ++i) {
        for (int j = 1; j < steps; ++j) {
            candidates.push_back({target.minX() + target.size.width * i / steps,
                                  target.minY() + target.size.height * j / steps});
        }
    }
    for (const eng::Vec2& p : candidates) {
        if (!kScreen.containsPoint(p)) continue;
        if (std::none_of(others.begin(), others.end(), [p](const eng::Rect& o) { return o.containsPoint(p); }))
            return p;
    }
    return std::nullopt;
}

class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(eng::testing::HarnessOptions options = {}) : h(std::move(options)) {}

    void SetUp() override {
        resetGameForTest();
        setMainThreadHere();
        registry = std::make_shared<HostRegistry>();
        for (const HostCallRow& row : hostCalls()) {
            HostRegistry::Method method;
            if (row.call == HostCall::GetScaleView) {
                method.onFloat = [this] {
                    ++scaleAsks;
                    return hostScale;
                };
            }
            registry->add(AppActivityClassName, row.method, row.signature, std::move(method));
        }
        setHostLookup(registry);
    }
    void TearDown() override {
        setHostLookup(nullptr);
        eng::Director::get()->getEventDispatcher()->setEnabled(true);
        resetGameForTest();
    }

    // Gives every picture of `pictures` the resource folder lacks its stand-in size.
    void standIn(std::span<const StandIn> pictures) {
        for (const StandIn& s : pictures) {
            const bool numbered = std::string(s.file).find("%d") != std::string::npos;
            for (int k = 1; k <= (numbered ? 10 : 1); ++k) {
                char file[128];
                std::snprintf(file, sizeof file, s.file, k);
                if (!std::filesystem::exists(eng::resourcePath(file))) h.render().addVirtualImage(file, s.w, s.h);
            }
        }
    }

    // Frames until game time reaches `t` seconds.
    void runUntil(double t) {
        while (h.time() < t - 1e-9) h.frame();
    }

    // --- the trace and the log ----------------------------------------------------------------
    // How often `event` was traced from trace index `from` on.
    int countTrace(const std::string& event, size_t from = 0) const {
        const auto& t = h.traces();
        return static_cast<int>(std::count(t.begin() + static_cast<long>(std::min(from, t.size())), t.end(), event));
    }
    // Index of the first `event` at or after `from`, or -1.
    int traceIndex(const std::string& event, size_t from = 0) const {
        const auto& t = h.traces();
        for (size_t i = from; i < t.size(); ++i)
            if (t[i] == event) return static_cast<int>(i);
        return -1;
    }
    // Trace events from index `from` on that start with `prefix`.
    std::vector<std::string> tracesFrom(size_t from, const std::string& prefix = "") const {
        std::vector<std::string> out;
        const auto& t = h.traces();
        for (size_t i = from; i < t.size(); ++i)
            if (t[i].rfind(prefix, 0) == 0) out.push_back(t[i]);
        return out;
    }
    size_t traceMark() const { return h.traces().size(); }
    bool logStartsWith(const std::string& prefix) const {
        const auto& l = h.logs();
        return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }

    // Taps the middle of the node's box on the screen; returns when the tap ended.
    void tapNode(const eng::Node* node);

    eng::testing::Harness h;
    std::shared_ptr<HostRegistry> registry;
    float hostScale = 1.0f;  // what "getScaleLevel" answers
    int scaleAsks = 0;       // how often it was asked
};

// Every direct child of `root` that is a T.
template <class T>
std::vector<T*> childrenOfType(eng::Node* root) {
    std::vector<T*> out;
    for (eng::Node* child : root->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
    return out;
}

// Exact float comparison of a position with a design point given in decimals.
inline void expectAt(const eng::Node* n, double x, double y) {
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->getPositionX(), static_cast<float>(x)) << n->dumpName();
    EXPECT_FLOAT_EQ(n->getPositionY(), static_cast<float>(y)) << n->dumpName();
}

inline void ScreenTest::tapNode(const eng::Node* node) { h.tap(centreOf(node)); }
