// spa_leave_test.cpp — leaving the spa while a tool's loop plays stops that loop: the back key
// and the panel's menu button (tapped with a second finger) while the first finger still drags.
#include <algorithm>

#include "Setting_Playarea.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "level_screen.h"
#include "spa_support.h"

namespace spa_test {
namespace {

enum class WayOut { BackKey, PanelMenuWithASecondFinger };

struct Case {
    const char* what;
    int step;          // the tool in hand
    const char* loop;  // its looping sound
    WayOut way;
};

TEST_F(SpaTest, LeavingWhileAToolsLoopPlaysStopsTheLoop) {
    const Case cases[] = {
        {"cream applier, back key", 1, "Cream_playing.mp3", WayOut::BackKey},
        {"cream applier, panel", 1, "Cream_playing.mp3", WayOut::PanelMenuWithASecondFinger},
        {"shower, back key", 2, "shower.mp3", WayOut::BackKey},
        {"steamer, panel", 11, "steam_playing.mp3", WayOut::PanelMenuWithASecondFinger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        if (c.step != 1) jumpToStep(c.step);
        pick();
        const std::string started = std::string("sound-loop ") + c.loop;
        for (int i = 0; i < 20 && !h.hasTrace(started); ++i) workOn(c.step, part(kFaceMask));
        ASSERT_TRUE(h.hasTrace(started));
        ASSERT_EQ(h.audio().loopingEffects(), 1u);
        h.clearRecords();

        if (c.way == WayOut::BackKey) {
            h.back();
            h.frame();
        } else {
            class Setting_Playarea* panel = ::Setting_Playarea;
            ASSERT_NE(panel, nullptr);
            h.tap(centreOf(panel->settings_item), 1);
            h.seconds(1.5);
            h.tap(centreOf(panel->button_item[2]), 1);
            h.seconds(0.7);
        }
        ASSERT_NE(h.screen<level_screen>(), nullptr);
        EXPECT_EQ(h.audio().loopingEffects(), 0u);
        const auto& t = h.traces();
        EXPECT_EQ(std::count(t.begin(), t.end(), std::string("stop-sound ") + c.loop), 1);
        // The finger that held the tool comes up on the level screen; nothing plays again.
        lift();
        h.seconds(1.0);
        EXPECT_EQ(h.audio().loopingEffects(), 0u);
        EXPECT_FALSE(h.hasTrace(started));
    }
}

// A tool put down the usual way has stopped its loop already: leaving afterwards stops nothing.
TEST_F(SpaTest, LeavingAfterTheToolWasPutDownHasNoLoopToStop) {
    start();
    pick();
    for (int i = 0; i < 20 && !h.hasTrace("sound-loop Cream_playing.mp3"); ++i) workOn(1, part(kFaceMask));
    lift();
    EXPECT_EQ(h.audio().loopingEffects(), 0u);
    h.clearRecords();
    h.back();
    h.frame();
    ASSERT_NE(h.screen<level_screen>(), nullptr);
    for (const std::string& e : h.traces()) EXPECT_NE(e.rfind("stop-sound", 0), 0u) << e;
}

// The spa's gate is the scaffold's: shut by the spa (the right cucumber's 0.8 s) just before the
// panel's menu button takes the player out, it does not stay shut on the level screen, whose
// touches and back key would otherwise never arrive again.
TEST_F(SpaTest, LeavingWhileTheSpasGateIsShutLeavesInputOn) {
    start();
    class Setting_Playarea* panel = ::Setting_Playarea;
    ASSERT_NE(panel, nullptr);
    h.tap(centreOf(panel->settings_item));
    h.seconds(1.5);
    h.tap(centreOf(panel->button_item[2]));
    spa->cucumber_method2(0.0f);
    eng::EventDispatcher* dispatch = eng::Director::get()->getEventDispatcher();
    ASSERT_FALSE(dispatch->isEnabled());
    h.seconds(0.7);
    ASSERT_NE(h.screen<level_screen>(), nullptr);
    EXPECT_TRUE(dispatch->isEnabled());
}

}  // namespace
}  // namespace spa_test
