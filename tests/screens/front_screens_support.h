// front_screens_support.h — shared fixture of the loading screen, main menu, language popup and
// settings panel tests.
//
// A fresh engine per test (or per case, for a device language of its own), every global at its
// initial value, and a host that offers the methods these screens call and answers `hostScale`
// for the squeeze factor. Tap points come from the nodes' boxes, so the tests hold whatever size
// the pictures have.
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
#include "test_reset.h"

namespace front_test {

class FrontTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameForTest();
        setMainThreadHere();
        registry_ = std::make_shared<HostRegistry>();
        for (const char* name : {"extiDialog", "moreGames", "rateUs", "shareApp", "displayVideoAds",
                                 "showFullAd", "callRewardedVideo"}) {
            registry_->add(AppActivityClassName, name, "()V", {});
        }
        HostRegistry::Method scale;
        scale.onFloat = [this] {
            ++scaleAsks;
            return hostScale;
        };
        registry_->add(AppActivityClassName, "getScaleLevel", "()F", scale);
        setHostLookup(registry_);
    }
    void TearDown() override {
        harness_.reset();
        setHostLookup(nullptr);
        resetGameForTest();
    }

    // The running engine; started with `language` as the device language on first use.
    eng::testing::Harness& h() {
        if (!harness_) boot("en");
        return *harness_;
    }
    // A new engine (a new process) with an empty store and this device language.
    void boot(const std::string& language) {
        harness_.reset();
        resetGameForTest();
        eng::testing::HarnessOptions options;
        options.language = language;
        harness_ = std::make_unique<eng::testing::Harness>(options);
    }
    // What start-up does before the first screen: the one music track, looping.
    void startMusic() {
        h();
        eng::Audio* audio = eng::Audio::get();
        audio->playMusic("seaside_main_bg.mp3", true);
        audio->setMusicVolume(0.5f);
        audio->setEffectsVolume(1.0f);
    }

    // Frames until game time reaches `t` seconds.
    void runUntil(double t) {
        while (h().time() < t - 1e-9) h().frame();
    }
    // Taps the middle of the node's box on the screen; returns when the tap ended.
    void tapNode(const eng::Node* node) { h().tap(centre(screenBox(node))); }

    int countTrace(const std::string& event) {
        const auto& t = h().traces();
        return static_cast<int>(std::count(t.begin(), t.end(), event));
    }
    // Trace events recorded since index `from`.
    std::vector<std::string> tracesSince(size_t from) {
        const auto& t = h().traces();
        return std::vector<std::string>(t.begin() + static_cast<long>(std::min(from, t.size())), t.end());
    }
    bool logStartsWith(const std::string& prefix) {
        const auto& l = h().logs();
        return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }

    static eng::Rect screenBox(const eng::Node* node) { return node->getWorldBoundingBox(); }
    static eng::Vec2 centre(const eng::Rect& r) { return {r.midX(), r.midY()}; }

    // A point inside `target` and inside none of `others`, or empty.
    static std::optional<eng::Vec2> pointOnlyIn(const eng::Rect& target,
                                                const std::vector<eng::Rect>& others) {
        const int steps = 24;
        std::vector<eng::Vec2> candidates{centre(target)};
        for (int i = 1; i < steps; ++i)
            for (int j = 1; j < steps; ++j)
                candidates.push_back({target.minX() + target.size.width * i / steps,
                                      target.minY() + target.size.height * j / steps});
        for (const eng::Vec2& p : candidates) {
            if (p.x < 0 || p.x > 768 || p.y < 0 || p.y > 1024) continue;
            const bool clash = std::any_of(others.begin(), others.end(),
                                           [p](const eng::Rect& o) { return o.containsPoint(p); });
            if (!clash) return p;
        }
        return std::nullopt;
    }

    std::shared_ptr<HostRegistry> registry_;
    float hostScale = 1.0f;
    int scaleAsks = 0;

private:
    std::unique_ptr<eng::testing::Harness> harness_;
};

// Every direct child of `root` that is a T.
template <class T>
std::vector<T*> childrenOfType(eng::Node* root) {
    std::vector<T*> out;
    for (eng::Node* child : root->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
    return out;
}

}  // namespace front_test
