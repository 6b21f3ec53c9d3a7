// input_timers_test.cpp — what a touch starts ends its own length after the touch: the stage a
// level-screen tap opens, the touch gates of the buttons, the settings panel's lock and its
// menu button, measured frame by frame from the game time the handler ran at.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Dressup_playarea.h"
#include "HelloWorld.h"
#include "Makeup_screen_playarea.h"
#include "Setting_Playarea.h"
#include "dressup_support.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "item_stage_support.h"
#include "level_flow_support.h"
#include "level_screen.h"

namespace stage_test {
namespace {

// Public throughout: the table's rows drive it.
class InputTimers : public StageTest {
public:
    using StageTest::h;

    // The game time from a press's handler to the end of the first frame after which
    // `happened` holds; -1 when it did not within 3 s. The press goes down at `at`; with
    // onRelease the handler is the finger's lifting (menu items), one frame later.
    double secondsUntil(eng::Vec2 at, bool onRelease, const std::function<bool()>& happened) {
        h.down(at);
        double pressed = h.time();  // the clock the handler reads: input comes before it moves
        h.frame();
        h.up(at);
        if (onRelease) {
            pressed = h.time();
            h.frame();
        }
        EXPECT_FALSE(happened()) << "already in the handler's own frame";
        for (int i = 0; i < 180; ++i) {
            h.frame();
            if (happened()) return h.time() - pressed;
        }
        return -1;
    }
    // Whether `event` was traced since trace index `from`.
    bool tracedSince(size_t from, const std::string& event) const {
        const auto& t = h.traces();
        return std::find(t.begin() + static_cast<long>(std::min(from, t.size())), t.end(), event) != t.end();
    }
    std::function<bool()> traced(const std::string& event) {
        const size_t from = h.traces().size();
        return [this, from, event] { return tracedSince(from, event); };
    }
    SettingsFan* panel() const {
        const auto all = h.findAll([](eng::Node* n) { return dynamic_cast<SettingsFan*>(n) != nullptr; });
        return all.empty() ? nullptr : dynamic_cast<SettingsFan*>(all.front());
    }
};

// Each row builds its screen, says where the finger goes and what the press starts.
struct TimedPress {
    const char* id;
    const char* name;
    std::function<eng::Vec2(InputTimers&)> setUp;  // builds and readies the screen, returns the point
    bool onRelease;
    std::function<std::function<bool()>(InputTimers&)> watch;  // made just before the press
    double seconds;
};
void PrintTo(const TimedPress& p, std::ostream* os) { *os << p.name; }

eng::Vec2 levelStage(InputTimers& t, level_screen::Stage stage) {
    t.h.run(level_screen::createScene());
    t.h.seconds(1.0);
    return level_flow_test::stagePointOf(t.h.screen<level_screen>(), stage).value_or(eng::Vec2{-1, -1});
}

template <class Stage>
Stage* startStage(InputTimers& t) {
    t.h.run(Stage::createScene());
    t.h.seconds(1.0);
    return t.h.screen<Stage>();
}

// A fan folded out on a stage, ready for a press of its button `tag`.
eng::Vec2 openFan(InputTimers& t, int tag) {
    t.h.run(Setting_Playarea::createScene());
    SettingsFan* fan = t.panel();
    t.h.tap(centreOf(fan->settings_item));
    t.h.seconds(1.5);
    return centreOf(fan->button_item[tag]);
}

const TimedPress kPresses[] = {
    {"StageOpens", "level screen: a stage tap opens the stage a second later",
     [](InputTimers& t) { return levelStage(t, level_screen::kMakeup); }, false,
     [](InputTimers& t) { return t.traced("scene Makeup_screen_playarea"); }, 1.0},
    {"StageBurst", "level screen: the stage's burst comes a tenth of a second after the tap",
     [](InputTimers& t) { return levelStage(t, level_screen::kSpa); }, false,
     [](InputTimers& t) -> std::function<bool()> {
         return [&t] {
             const auto& kids = t.h.firstLayer()->getChildren();
             return std::any_of(kids.begin(), kids.end(),
                                [](eng::Node* n) { return dynamic_cast<eng::ParticleSystem*>(n) != nullptr; });
         };
     },
     0.1},
    {"MenuVideoGate", "main menu: the video button's gate",
     [](InputTimers& t) {
         t.h.run(HelloWorld::createScene());
         t.h.seconds(2.0);
         return centreOf(t.h.screen<HelloWorld>()->video_button);
     },
     false, [](InputTimers& t) { return t.traced("gate on"); }, 0.8},
    {"MakeupOpenGate", "makeup: opening a category holds the gate",
     [](InputTimers& t) { return centreOf(startStage<Makeup_screen_playarea>(t)->lens_button); },
     false, [](InputTimers& t) { return t.traced("gate on"); }, 0.7},
    {"MakeupVideoGate", "makeup: the video button's gate",
     [](InputTimers& t) { return centreOf(startStage<Makeup_screen_playarea>(t)->video_button); },
     false, [](InputTimers& t) { return t.traced("gate on"); }, 0.8},
    {"MakeupCelebrationGate", "makeup: a put-on item's celebration holds the gate",
     [](InputTimers& t) {
         Makeup_screen_playarea* m = startStage<Makeup_screen_playarea>(t);
         t.h.tap(centreOf(m->lens_button));
         t.h.seconds(1.0);
         return centreOf(m->lens_items[2]);
     },
     false, [](InputTimers& t) { return t.traced("gate on"); }, 0.7},
    {"DressupOpenGate", "dress-up: opening a category holds the gate",
     [](InputTimers& t) { return centreOf(startStage<Dressup_playarea>(t)->dress_button); },
     false, [](InputTimers& t) { return t.traced("gate on"); }, 1.0},
    {"PanelMenuButton", "stage settings panel: the menu button leaves for the level screen",
     [](InputTimers& t) { return openFan(t, 2); }, true,
     [](InputTimers& t) { return t.traced("scene level_screen"); }, 0.5},
    {"PanelLock", "stage settings panel: a press locks every button for a second",
     [](InputTimers& t) { return openFan(t, 5); }, true,
     [](InputTimers& t) -> std::function<bool()> {
         SettingsFan* fan = t.panel();
         return [fan] { return fan->button_menu[1]->isEnabled(); };
     },
     1.0},
    {"FanFirstButton", "stage settings panel: the fan's first button lands as the press's animation ends",
     [](InputTimers& t) {
         t.h.run(Setting_Playarea::createScene());
         return centreOf(t.panel()->settings_item);
     },
     true,
     [](InputTimers& t) -> std::function<bool()> {
         SettingsFan* fan = t.panel();
         return [fan] { return fan->button_menu[2]->getNumberOfRunningActions() == 0; };
     },
     0.7},
};

class InputTimersTable : public InputTimers, public ::testing::WithParamInterface<TimedPress> {};

TEST_P(InputTimersTable, EndsItsLengthAfterTheHandlerRan) {
    const TimedPress& p = GetParam();
    const eng::Vec2 at = p.setUp(*this);
    ASSERT_GE(at.x, 0.0f) << "no point to press";
    const std::function<bool()> happened = p.watch(*this);
    const double seconds = secondsUntil(at, p.onRelease, happened);
    EXPECT_EQ(std::lround(seconds * 60.0), std::lround(p.seconds * 60.0)) << seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Presses, InputTimersTable, ::testing::ValuesIn(kPresses), [](const auto& info) {
    return std::string(info.param.id);
});

// The lock lifts on the frame a second after the press: a press coming down then is taken, one
// a frame earlier is not.
TEST_F(InputTimers, TheSettingsPanelTakesAPressExactlyOneSecondAfterTheLast) {
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "a frame early" : "on the second");
        const eng::Vec2 more = openFan(*this, 5);
        SettingsFan* fan = panel();
        h.tap(more);
        const double pressed = h.time() - eng::testing::Harness::kFrame;  // its lifting ran it
        const double at = pressed + 1.0 - (early ? eng::testing::Harness::kFrame : 0.0);
        while (h.time() < at - 1e-9) h.frame();
        h.clearRecords();
        h.tap(centreOf(fan->settings_item));
        EXPECT_EQ(h.hasTrace("sound tap_sound.mp3"), !early);
        EXPECT_EQ(fan->panel_open, early) << "a taken press folds the fan";
    }
}

}  // namespace
}  // namespace stage_test
