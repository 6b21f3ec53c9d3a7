// Host faults: the whole game played by the random player with a host that offers no method at
// all (no lookup, or a lookup that finds nothing), and with hosts whose getScaleLevel answers
// nonsense (0, a tiny positive one, -1, 2, NaN, infinity). The game goes on through its screens,
// keeps its design scale, and no node ends up at a position that is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GameApp.h"
#include "eng/director.h"
#include "eng/math.h"
#include "eng/node.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "monkey.h"
#include "test_reset.h"

namespace {

struct HostCase {
    const char* name;
    std::shared_ptr<HostLookup> (*make)();
};

const HostCase kHosts[] = {
    {"NoLookup", [] { return std::shared_ptr<HostLookup>(); }},
    {"NoMethodAtAll", [] { return std::shared_ptr<HostLookup>(std::make_shared<HostRegistry>()); }},
    {"ScaleZero", [] { return std::shared_ptr<HostLookup>(std::make_shared<monkey::AnyHost>(0.0f)); }},
    {"ScaleTiny", [] { return std::shared_ptr<HostLookup>(std::make_shared<monkey::AnyHost>(0.0000001f)); }},
    {"ScaleMinusOne", [] { return std::shared_ptr<HostLookup>(std::make_shared<monkey::AnyHost>(-1.0f)); }},
    {"ScaleTwo", [] { return std::shared_ptr<HostLookup>(std::make_shared<monkey::AnyHost>(2.0f)); }},
    {"ScaleNaN", [] {
         return std::shared_ptr<HostLookup>(
             std::make_shared<monkey::AnyHost>(std::numeric_limits<float>::quiet_NaN()));
     }},
    {"ScaleInfinity", [] {
         return std::shared_ptr<HostLookup>(
             std::make_shared<monkey::AnyHost>(std::numeric_limits<float>::infinity()));
     }},
};

// Nodes of the running scene whose world box is not made of numbers.
int nodesOffTheMap(eng::testing::Harness& h) {
    int bad = 0;
    for (eng::Node* n : h.findAll([](eng::Node*) { return true; })) {
        const eng::Rect b = n->getWorldBoundingBox();
        if (!std::isfinite(b.origin.x) || !std::isfinite(b.origin.y) || !std::isfinite(b.size.width) ||
            !std::isfinite(b.size.height))
            ++bad;
    }
    return bad;
}

class HostFaults : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostFaults, GameGoesOnThroughItsScreens) {
    eng::testing::Harness h;
    resetGameForTest();
    setMainThreadHere();
    setHostLookup(GetParam().make());
    GameApp app;
    app.didFinishLaunching();

    monkey::Monkey player(h, app, 3);
    int offTheMap = 0;
    for (uint64_t f = 5000; f <= 60000; f += 5000) {
        player.playUntil(f);
        offTheMap += nodesOffTheMap(h);
        EXPECT_EQ(scale_view, 1.0f) << "after " << player.frames() << " frames";
    }
    EXPECT_EQ(offTheMap, 0);
    // Well past the front screens: the map and at least two of its stages.
    EXPECT_TRUE(player.screensSeen().count("level_screen"));
    int stages = 0;
    for (const char* stage : {"spa_screen_playarea", "Makeup_screen_playarea", "Dressup_playarea", "photo_view_playarea"})
        stages += static_cast<int>(player.screensSeen().count(stage));
    EXPECT_GE(stages, 2);
    EXPECT_GT(eng::Director::get()->getFrameCount(), 50000u);
    setHostLookup(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostFaults, ::testing::ValuesIn(kHosts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
