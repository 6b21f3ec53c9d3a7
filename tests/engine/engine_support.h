// engine_support.h — small helpers shared by the engine's own tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/math.h"
#include "eng/node.h"
#include "harness.h"

namespace enginetest {

// Virtual pictures every engine test can use (sizes in pixels).
inline void addPictures(eng::NullRenderBackend& r) {
    r.addVirtualImage("box100x50.png", 100, 50);
    r.addVirtualImage("square100.png", 100, 100);
    r.addVirtualImage("red.png", 10, 10);
    r.addVirtualImage("green.png", 10, 10);
    r.addVirtualImage("blue.png", 10, 10);
    r.addVirtualImage("button.png", 120, 60);
    r.addVirtualImage("button_on.png", 120, 60);
    r.addVirtualImage("wide.png", 200, 40);
}

inline void expectRect(const eng::Rect& got, const eng::Rect& want, float tol = 0.01f) {
    EXPECT_NEAR(got.origin.x, want.origin.x, tol);
    EXPECT_NEAR(got.origin.y, want.origin.y, tol);
    EXPECT_NEAR(got.size.width, want.size.width, tol);
    EXPECT_NEAR(got.size.height, want.size.height, tol);
}

// Lines written by test listeners, callbacks and actions ("A began", "act step 3", ...).
struct Journal {
    std::vector<std::string> lines;
    bool has(const std::string& l) const {
        for (const auto& x : lines)
            if (x == l) return true;
        return false;
    }
};

// A harness running an empty scene; tests hang their nodes under scene().
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        addPictures(h.render());
        h.run(eng::Scene::create());
    }
    eng::Scene* scene() { return h.scene(); }
    // Declared before the harness, so it outlives what the engine destroys at shutdown.
    Journal journal;
    eng::testing::Harness h;
};

// A touch listener that writes what it sees into the journal.
inline int listen(eng::Node* node, const std::string& name, Journal& j, bool claim = true, bool swallow = false) {
    eng::TouchListener l;
    l.swallowTouches = swallow;
    l.onBegan = [&j, name, claim](eng::Touch*) {
        j.lines.push_back(name + " began");
        return claim;
    };
    l.onMoved = [&j, name](eng::Touch*) { j.lines.push_back(name + " moved"); };
    l.onEnded = [&j, name](eng::Touch*) { j.lines.push_back(name + " ended"); };
    return eng::Director::get()->getEventDispatcher()->addTouchListener(std::move(l), node);
}

// Counts the objects of a test class alive, to see when the engine destroys them.
struct LifeCount {
    int made = 0;
    int destroyed = 0;
    int alive() const { return made - destroyed; }
};

}  // namespace enginetest
