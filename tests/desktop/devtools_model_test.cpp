// The inspector's data, without a window: the scene as rows, the node under the mouse, settings
// edits, game speed, the trace tail and frame times; and the host's advertisement cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "eng/math.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "harness.h"
#include "host/ad_cap.h"
#include "tools/game_speed.h"
#include "tools/devtools_model.h"

namespace {

// A scene with a background (z -1), a panel holding a button, and a hidden popup with a child.
struct Scene {
    eng::testing::Harness h;
    eng::Scene* scene = eng::Scene::create();
    eng::ColorLayer* back = eng::ColorLayer::create({0, 0, 0, 255}, 768, 1024);
    eng::Layer* panel = eng::Layer::create();
    eng::ColorLayer* button = eng::ColorLayer::create({255, 0, 0, 255}, 100, 50);
    eng::Layer* popup = eng::Layer::create();
    eng::ColorLayer* popupButton = eng::ColorLayer::create({0, 255, 0, 255}, 300, 300);
    eng::ColorLayer* catcher = eng::ColorLayer::create({0, 0, 0, 0}, 768, 1024);  // takes touches, shows nothing

    Scene() {
        scene->addChild(panel, 2, 7);
        scene->addChild(back, -1);
        panel->setName("panel");
        panel->addChild(button);
        button->setPosition(100, 200);
        button->setScale(2.0f);
        button->setRotation(0);
        popup->setVisible(false);
        popup->addChild(popupButton);
        popupButton->setPosition(50, 150);
        scene->addChild(popup, 5);
        scene->addChild(catcher, 9);
        h.run(scene);
    }
};

TEST(DevToolsModel, ListsEveryNodeUnderItsParentWithWhatTheInspectorShows) {
    Scene s;
    const std::vector<NodeRow> rows = nodeRows(s.scene);
    ASSERT_EQ(rows.size(), 7u);
    // Parent first, children in drawing order: below zero, then the rest by z.
    const std::vector<eng::Node*> order = {s.scene, s.back, s.panel, s.button, s.popup, s.popupButton, s.catcher};
    const std::vector<int> depths = {0, 1, 1, 2, 1, 2, 1};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].node, order[i]) << i;
        EXPECT_EQ(rows[i].depth, depths[i]) << i;
    }
    const NodeRow& panel = rows[2];
    EXPECT_EQ(panel.kind, "Layer");
    EXPECT_EQ(panel.z, 2);
    EXPECT_EQ(panel.tag, 7);
    EXPECT_EQ(panel.children, 1);
    const NodeRow& button = rows[3];
    EXPECT_EQ(button.kind, "ColorLayer");
    EXPECT_FLOAT_EQ(button.position.x, 100);
    EXPECT_FLOAT_EQ(button.scaleX, 2);
    EXPECT_EQ(button.opacity, 255);
    EXPECT_TRUE(button.visible);
    EXPECT_FALSE(rows[4].visible);
    EXPECT_TRUE(nodeRows(nullptr).empty());
}

TEST(DevToolsModel, FindsTheTopmostShownNodeUnderAPoint) {
    Scene s;
    const std::vector<NodeRow> rows = nodeRows(s.scene);
    auto nodeAt = [&](eng::Vec2 p) {
        const int i = rowUnder(rows, p);
        return i < 0 ? nullptr : rows[static_cast<size_t>(i)].node;
    };
    // The button's box, whatever its anchor, holds its own position's neighbourhood.
    const eng::Rect box = rows[3].box;
    const eng::Vec2 inButton{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    EXPECT_EQ(nodeAt(inButton), s.button);
    // The transparent catcher on top of everything is never the answer, nor the panel layer
    // holding the button. The hidden popup's child covers (50..350, 150..450) but a hidden parent hides it.
    EXPECT_EQ(nodeAt({60, 440}), s.back);
    s.popup->setVisible(true);
    EXPECT_EQ(nodeAt({60, 440}), s.popupButton);
    EXPECT_EQ(nodeAt({-10, -10}), nullptr);
}

TEST(DevToolsModel, SetsStoreKeysFromText) {
    eng::testing::Harness h;
    eng::Settings& store = *eng::Settings::get();
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    const Case cases[] = {{"sound", "true", true}, {"music", "off", true},   {"chack_lock_level", "3", true},
                          {"temp", "-12", true},   {"temp", "1.5", false},   {"temp", "yes", false},
                          {"", "1", false},        {"big", "99999999999", false}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(setStoreValue(store, c.key, c.value, &error), c.ok) << c.key << "=" << c.value;
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    EXPECT_TRUE(store.getBool("sound"));
    EXPECT_FALSE(store.getBool("music", true));
    EXPECT_EQ(store.getInt("chack_lock_level"), 3);
    EXPECT_EQ(store.getInt("temp"), -12);  // the refused values left it alone
    EXPECT_FALSE(store.getBool("big"));

    // The listing is sorted, typed, and flushing leaves nothing pending.
    const auto entries = store.entries();
    std::vector<std::string> keys;
    for (const auto& e : entries) keys.push_back(e.key);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (const auto& e : entries) {
        if (e.key == "sound" || e.key == "temp") {
            EXPECT_EQ(e.isBool, e.key == "sound") << e.key;
        }
    }
    EXPECT_GT(store.pendingWrites(), 0u);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.pendingWrites(), 0u);
    h.restart();  // what was flushed is in the file
    EXPECT_EQ(eng::Settings::get()->getInt("chack_lock_level"), 3);
}

TEST(GameSpeedControl, RunsWholeFramesAtEverySpeed) {
    GameSpeed speed;
    auto framesOver = [&](int shown) {
        int n = 0;
        for (int i = 0; i < shown; ++i) n += speed.framesForNextShownFrame();
        return n;
    };
    EXPECT_EQ(framesOver(60), 60);
    speed.setSpeed(4.0);
    EXPECT_EQ(framesOver(60), 240);
    speed.setSpeed(0.25);
    std::vector<int> each;
    for (int i = 0; i < 8; ++i) each.push_back(speed.framesForNextShownFrame());
    EXPECT_EQ(each, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
    speed.setSpeed(3.0);  // not a choice: ignored
    EXPECT_EQ(speed.speed(), 0.25);

    speed.setSpeed(1.0);
    speed.setPaused(true);
    EXPECT_EQ(framesOver(30), 0);
    speed.step();
    EXPECT_EQ(speed.framesForNextShownFrame(), 1);
    EXPECT_EQ(speed.framesForNextShownFrame(), 0);  // one step is one frame
    speed.setPaused(false);
    speed.step();  // stepping while running does nothing extra
    EXPECT_EQ(framesOver(10), 10);
}

TEST(DevToolsData, KeepsTheLastTraceLinesAndFrameTimes) {
    TraceTail tail(3);
    for (int i = 0; i < 5; ++i) tail.add("line " + std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(tail.lines().begin(), tail.lines().end()),
              (std::vector<std::string>{"line 2", "line 3", "line 4"}));
    EXPECT_EQ(tail.total(), 5u);

    FrameTimes times;
    EXPECT_EQ(times.worst(), 0.0f);
    for (size_t i = 0; i < FrameTimes::kCount + 10; ++i) times.add(i == 5 ? 40.0f : 2.0f);
    EXPECT_EQ(times.samples().size(), FrameTimes::kCount);
    EXPECT_EQ(times.worst(), 2.0f);  // the slow frame has scrolled out
    times.add(9.0f);
    EXPECT_EQ(times.samples().back(), 9.0f);
    EXPECT_NEAR(times.average(), (2.0f * (FrameTimes::kCount - 1) + 9.0f) / FrameTimes::kCount, 1e-4);
}

// The trace tab hides what comes every frame (the squeeze the scaffold asks for until the host
// answers) so the few lines that are news stay in view, and filters by any part of a line.
TEST(DevToolsData, TheTraceTabHidesLinesThatComeEveryFrameAndFilters) {
    TraceTail tail(8);
    const auto at = [](int frame, const char* event) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", frame / 60.0);
        return stamp + std::string(event);
    };
    for (int frame = 1; frame <= 50; ++frame) {
        tail.add(at(frame, "host getScaleLevel ()F"));
        tail.add(at(frame, "log Get Scale Height 1.000000"));
        if (frame == 20) {
            tail.add(at(frame, "scene HelloWorld"));
            tail.add(at(frame, "flush"));
            tail.add(at(frame, "flush"));  // twice in one frame is not every frame
        }
    }
    tail.add(at(90, "host getScaleLevel ()F"));  // back after a pause: news again
    tail.add("a line without its time");
    using Lines = std::vector<std::string>;
    const auto text = [](const std::vector<const std::string*>& lines) {
        Lines out;
        for (const std::string* l : lines) out.push_back(*l);
        return out;
    };
    EXPECT_EQ(text(tail.shown("", true)),
              (Lines{at(1, "host getScaleLevel ()F"), at(1, "log Get Scale Height 1.000000"), at(20, "scene HelloWorld"),
                     at(20, "flush"), at(20, "flush"), at(90, "host getScaleLevel ()F"), "a line without its time"}));
    EXPECT_EQ(text(tail.shown("SCENE hello", true)), Lines{at(20, "scene HelloWorld")});
    EXPECT_EQ(text(tail.shown("height", false)),
              (Lines{at(48, "log Get Scale Height 1.000000"), at(49, "log Get Scale Height 1.000000"),
                     at(50, "log Get Scale Height 1.000000")}));
    EXPECT_EQ(tail.shown("", false).size(), 8u) << "every kept line";
    EXPECT_TRUE(tail.shown("nowhere", false).empty());
    EXPECT_EQ(tail.total(), 50u * 2 + 3 + 2);
}

TEST(DevToolsData, PendingWritesAreCountedInWords) {
    EXPECT_EQ(pendingWritesText(0), "every write flushed");
    EXPECT_EQ(pendingWritesText(1), "1 write not yet flushed");
    EXPECT_EQ(pendingWritesText(2), "2 writes not yet flushed");
}

TEST(AdvertisementCap, ShowsAtMostOneAMinuteUnlessToldOtherwise) {
    std::string why;
    AdCap capped;
    EXPECT_TRUE(capped.allow(5.0, &why));
    EXPECT_FALSE(capped.allow(20.0, &why));
    EXPECT_NE(why.find("next in 45 s"), std::string::npos) << why;
    EXPECT_FALSE(capped.allow(64.9, &why));
    EXPECT_TRUE(capped.allow(65.0, &why));
    EXPECT_FALSE(capped.allow(100.0, &why));

    AdCap always(AdCap::Policy::Always), never(AdCap::Policy::Never);
    for (double t : {0.0, 1.0, 2.0}) {
        EXPECT_TRUE(always.allow(t, &why));
        EXPECT_FALSE(never.allow(t, &why));
    }
    EXPECT_NE(why.find("--ads never"), std::string::npos) << why;
}

}  // namespace
