// item_stage_support.h — shared fixture of the makeup and dress-up stage tests.
//
// A fresh engine per test with every global at its initial value and a host that offers the
// rewarded video, the video advertisement and the squeeze factor. Pictures the resource folder
// does not have (yet) get stand-in sizes. Tap points are worked out from the nodes' boxes, so
// the tests hold whatever size the pictures have.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/eng.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "item_stage.h"
#include "test_reset.h"

namespace stage_test {

// Stand-in sizes for pictures the resource folder does not have; %d patterns cover items 1..10.
struct StandIn {
    const char* file;
    int w, h;
};
inline const StandIn kStandIns[] = {
    {"makeup_I-Pad-Size_lumorix.png", 768, 1024}, {"Dress_I Pad Size_lumorix.png", 768, 1024},
    {"Eye-White-Part_lumorix.png", 360, 140}, {"makeup_Character_lumorix.png", 768, 1046},
    {"dress_Eye-White-Part_lumorix.png", 100, 34}, {"dress_Character_lumorix.png", 560, 1000},
    {"Bottom-Penall_lumorix.png", 768, 180}, {"down_panal_next_button_lumorix.png", 100, 100},
    {"down_panal_back_button_lumorix.png", 100, 100}, {"Lence-Tool-Penal_lumorix.png", 130, 130},
    {"Eye-Lash-Tool-Penal_lumorix.png", 130, 130}, {"Eye-Shadow-Tool_lumorix.png", 130, 130},
    {"Comb-Tool-penal_lumorix.png", 130, 130}, {"Lipstick-Penal_lumorix.png", 130, 130},
    {"Blusher-Tool-Penal_lumorix.png", 130, 130}, {"Earing-Tool-Penal_lumorix.png", 130, 130},
    {"Neckless-Tool-Penal_lumorix.png", 130, 130}, {"Side-Penal_lumorix.png", 150, 760},
    {"dress_up_next_button_lumorix.png", 120, 90}, {"dress_up_back_button_lumorix.png", 120, 90},
    {"getitem_free_1.png", 64, 64}, {"video_ads_button_lumorix.png", 110, 110},
    {"Dress button_lumorix.png", 110, 110}, {"Earing Button_lumorix.png", 110, 110},
    {"Hair Button_lumorix.png", 110, 110}, {"Neckless button_lumorix.png", 110, 110},
    {"shoe Buttoon_lumorix.png", 110, 110}, {"Braclate Button_lumorix.png", 110, 110},
    {"Lence %d_Penal_lumorix.png", 96, 96}, {"Hair %d_Penal_lumorix.png", 160, 160},
    {"Eye Lash %d_Penal_lumorix.png", 120, 120}, {"Eye Shadow %d_Penal_lumorix.png", 137, 137},
    {"Lip %d_Penal_lumorix.png", 160, 160}, {"Blusher %d_Penal_lumorix.png", 137, 137},
    {"Earing %d_Penal 2_lumorix.png", 137, 137}, {"Neckless %d_Penal_lumorix.png", 160, 160},
    {"Dress %d_Penal_lumorix.png", 160, 160}, {"Earing %d_Penal_lumorix.png", 160, 160},
    {"Shoe_panel_%d_lumorix.png", 160, 160}, {"Braclate %d_Penal_lumorix.png", 160, 160},
    {"Lence %d_Use_lumorix.png", 320, 110}, {"Lence-%d_Use_lumorix.png", 84, 28},
    {"Eye Lash %d_Use_lumorix.png", 512, 240}, {"Eye Shadow %d_Use_lumorix.png", 400, 150},
    {"Eye-Shadow-%d_Use_lumorix.png", 104, 42}, {"Lips %d_Use_lumorix.png", 160, 90},
    {"Blusher %d_Use_lumorix.png", 440, 160}, {"Blusher-%d_Use_lumorix.png", 112, 44},
    {"makeupHair %d_Use_lumorix.png", 768, 1100}, {"Hair-%d_Use_lumorix.png", 192, 275},
    {"Earing %d_Use_lumorix.png", 420, 120}, {"Neckless %d_Use_lumorix.png", 300, 160},
    {"Earing-%d_Use_lumorix.png", 110, 30}, {"Neckless-%d_Use_lumorix.png", 80, 40},
    {"Dress %d_Use_lumorix.png", 260, 520}, {"Shoe %d_use_lumorix.png", 160, 60},
    {"Braclate %d_Use_lumorix.png", 40, 20},
};

// The visible screen, in design points.
inline const eng::Rect kScreen{0, 0, 768, 1024};

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTest();
        setMainThreadHere();
        registry = std::make_shared<HostRegistry>();
        for (const char* name : {"callRewardedVideo", "displayVideoAds"}) {
            registry->add(AppActivityClassName, name, "()V", {});
        }
        HostRegistry::Method scale;
        scale.onFloat = [] { return 1.0f; };
        registry->add(AppActivityClassName, "getScaleLevel", "()F", scale);
        setHostLookup(registry);
        for (const StandIn& s : kStandIns) {
            const std::string pattern = s.file;
            const bool numbered = pattern.find("%d") != std::string::npos;
            for (int k = 1; k <= (numbered ? kCategoryItems : 1); ++k) {
                const std::string file = numbered ? numberedPicture(s.file, k) : pattern;
                if (!std::filesystem::exists(eng::resourcePath(file))) h.render().addVirtualImage(file, s.w, s.h);
            }
        }
    }
    void TearDown() override {
        setHostLookup(nullptr);
        eng::Director::get()->getEventDispatcher()->setEnabled(true);
        resetGameForTest();
    }

    // The node's box on the screen (design points).
    static eng::Rect box(const eng::Node* n) { return n->getWorldBoundingBox(); }
    static eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }
    static bool onScreen(const eng::Node* n) {
        const eng::Rect b = box(n);
        return b.maxX() > 0 && b.minX() < 768 && b.maxY() > 0 && b.minY() < 1024;
    }
    // The box a node would have standing at design point p.
    static eng::Rect boxAt(const eng::Node* n, eng::Vec2 p) {
        const eng::Rect b = n->getBoundingBox();
        const eng::Vec2 d{p.x - n->getPositionX(), p.y - n->getPositionY()};
        return {b.minX() + d.x, b.minY() + d.y, b.size.width, b.size.height};
    }

    // A point on the screen inside `target` and inside none of `others`, or empty.
    static std::optional<eng::Vec2> pointOnlyIn(const eng::Rect& target, const std::vector<eng::Rect>& others) {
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
            if (std::none_of(others.begin(), others.end(), [p](const eng::Rect& o) { return o.containsPoint(p); })) {
                return p;
            }
        }
        return std::nullopt;
    }

    // Taps a point inside `target` that lies in no box of `avoid` (other than the target's), of
    // `extra`, or of the settings panel.
    void tapOnly(const eng::Node* target, const std::vector<eng::Node*>& avoid,
                 const std::vector<eng::Rect>& extra = {}) {
        std::vector<eng::Rect> others = extra;
        // The settings panel's menus would swallow the touch.
        for (const eng::Node* item : h.findAll([](eng::Node* n) { return n->kind() == std::string("MenuItem"); })) {
            others.push_back(box(item));
        }
        for (const eng::Node* n : avoid) {
            if (n && n != target) others.push_back(box(n));
        }
        const std::optional<eng::Vec2> p = pointOnlyIn(box(target), others);
        ASSERT_TRUE(p.has_value()) << "no free point on " << target->dumpName();
        h.tap(*p);
    }

    int countTrace(const std::string& event) const {
        const auto& t = h.traces();
        return static_cast<int>(std::count(t.begin(), t.end(), event));
    }
    // Trace events from index `from` on that start with `prefix`.
    std::vector<std::string> tracesFrom(size_t from, const std::string& prefix) const {
        std::vector<std::string> out;
        const auto& t = h.traces();
        for (size_t i = from; i < t.size(); ++i) {
            if (t[i].rfind(prefix, 0) == 0) out.push_back(t[i]);
        }
        return out;
    }
    // Debug lines from index `from` on that are one of the celebration's.
    std::vector<std::string> cheersFrom(size_t from) const {
        std::vector<std::string> out;
        const auto& l = h.logs();
        for (size_t i = from; i < l.size(); ++i) {
            if (l[i] == "case1" || l[i] == "case2" || l[i] == "case3") out.push_back(l[i]);
        }
        return out;
    }
    // Particle systems under the running scene.
    std::vector<eng::Node*> celebrations() const {
        return h.findAll([](eng::Node* n) { return n->kind() == std::string("Particles"); });
    }

    eng::testing::Harness h;
    std::shared_ptr<HostRegistry> registry;
};

// Exact float comparison of a position with a design point given in decimals.
inline void expectAt(const eng::Node* n, double x, double y) {
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->getPositionX(), static_cast<float>(x)) << n->dumpName();
    EXPECT_FLOAT_EQ(n->getPositionY(), static_cast<float>(y)) << n->dumpName();
}

// Index of a node among its parent's children in drawing order.
inline int drawIndex(const eng::Node* n) {
    const auto& kids = n->getParent()->getChildren();
    return static_cast<int>(std::find(kids.begin(), kids.end(), n) - kids.begin());
}

}  // namespace stage_test
