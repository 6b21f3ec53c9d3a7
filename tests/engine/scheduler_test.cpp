// The frame loop: scheduler timing and order, the action list, scene replacement, the release
// pool, background and the main-thread queue.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/math.h"
#include "eng/node.h"
#include "engine_support.h"

namespace {

using enginetest::Journal;

// The director exists while an engine runs and get() is null after a stop, so call this with a
// harness alive. Journal lines carry the number, which lets a test pin a callback to one exact
// frame.
uint64_t frameNo() { return eng::Director::get()->getFrameCount(); }

// A node that writes into a journal and counts its destruction.
class Probe : public eng::Node {
public:
    // The caller gets no reference of its own: a probe that is neither added to a parent nor
    // retained is destroyed at the end of the frame. `life` may be null. If given, it must outlive
    // the probe, whose destructor writes to it.
    static Probe* create(Journal* j, const std::string& name, enginetest::LifeCount* life = nullptr) {
        auto* p = new Probe();
        p->journal = j;
        p->name = name;
        p->life = life;
        if (life) ++life->made;
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (life) ++life->destroyed;
    }
    // Needs a journal, so a probe made with a null one must not schedule this or other().
    void tick(float) { journal->lines.push_back(name + " " + std::to_string(frameNo())); }
    void other(float) { journal->lines.push_back(name + " other " + std::to_string(frameNo())); }

    Journal* journal = nullptr;
    std::string name;
    enginetest::LifeCount* life = nullptr;
};

// An action that notes its start and steps, and its deletion.
class ProbeAction : public eng::Action {
public:
    ProbeAction(Journal* j, std::string name, int steps) : j_(j), name_(std::move(name)), steps_(steps) {}
    // Writes to the journal while being deleted, so the journal has to outlive the node that holds
    // the action, also when an engine stop tears that node down.
    ~ProbeAction() override { j_->lines.push_back(name_ + " deleted"); }
    // Notes the x position, cut to an int, at the moment the action begins. That tells a start
    // that reads the node's current state from one that read it back in runAction.
    void start(eng::Node* target) override {
        Action::start(target);
        j_->lines.push_back(name_ + " start x=" + std::to_string(static_cast<int>(target->getPositionX())));
    }
    // Counts calls and ignores the time passed in, so an action with 2 steps is done after two
    // calls. onStep runs after the journal line and may stop this very action. The function is a
    // member of the action, so the action must not be deleted before the call returns.
    double advance(double) override {
        ++done_;
        j_->lines.push_back(name_ + " step " + std::to_string(frameNo()));
        if (onStep) onStep();
        return 0;
    }
    bool isDone() const override { return done_ >= steps_; }
    double duration() const override { return steps_ / 60.0; }
    std::function<void()> onStep;

private:
    Journal* j_;
    std::string name_;
    int steps_;
    int done_ = 0;
};

class Scheduler : public enginetest::EngineTest {};

// Where a one-shot can be asked for: in a screen's build (the first scene, or one switched to),
// in step 1 of a frame (a touch, a released key, work handed over from another thread) and in
// step 2 (a timer's callback, an action's callback).
enum class Origin { FirstSceneBuild, SwitchedToBuild, Touch, Key, MainThreadTask, TimerCallback, ActionCallback };
const char* originName(Origin o) {
    switch (o) {
        case Origin::FirstSceneBuild: return "the first scene's build";
        case Origin::SwitchedToBuild: return "the build of a scene switched to";
        case Origin::Touch: return "a touch";
        case Origin::Key: return "a key";
        case Origin::MainThreadTask: return "work handed to the main thread";
        case Origin::TimerCallback: return "a timer's callback";
        case Origin::ActionCallback: return "an action's callback";
    }
    return "?";
}

// A screen that asks for one one-shot and notes the game time it asked (for a build: when the
// screen starts running, which is when its timers start) and the game time it fired.
class DelayScreen : public eng::Layer {
public:
    static DelayScreen* create(float delay, bool inBuild) {
        auto* s = new DelayScreen();
        s->init();
        s->delay = delay;
        if (inBuild) s->ask(false);
        s->setKeyboardEnabled(true);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        eng::Layer::onEnter();
        if (askedAt < 0) askedAt = eng::Director::get()->getTotalTime();
    }
    void onKeyReleased(int) override { ask(); }
    // Asks for the one-shot now, and starts an action that waits as long.
    void ask(bool noteTime = true) {
        if (noteTime) askedAt = eng::Director::get()->getTotalTime();
        scheduleOnce([this](float) { firedAt.push_back(eng::Director::get()->getTotalTime()); }, delay, "delay");
        runAction(eng::sequence(eng::delay(delay),
                                eng::call([this] { waitedAt.push_back(eng::Director::get()->getTotalTime()); })));
    }
    float delay = 0;
    double askedAt = -1;
    std::vector<double> firedAt;
    std::vector<double> waitedAt;
};

// A delay of n frames ends n frames of game time after it was asked for, wherever it was asked
// for: a tap's 1 s timer fires on the 60th frame after the frame that delivered the tap, not
// the 61st, and 10 s on a fresh screen on its 600th frame; an animation asked for in the same
// place ends on the same frame. A delay of 0 waits for the next step of the timers, which for
// input is the frame it came in.
TEST(SchedulerTiming, ADelayEndsItsLengthAfterItWasAskedForWhereverThatWas) {
    const Origin origins[] = {Origin::FirstSceneBuild, Origin::SwitchedToBuild, Origin::Touch,
                              Origin::Key, Origin::MainThreadTask, Origin::TimerCallback,
                              Origin::ActionCallback};
    struct Delay {
        float seconds;
        long frames;  // of game time from the asking to the firing
    } delays[] = {{0.0f, 1}, {1.0f / 60.0f, 1}, {0.1f, 6}, {0.5f, 30}, {0.7f, 42},
                  {0.8f, 48}, {1.0f, 60}, {10.0f, 600}};
    for (const Origin origin : origins) {
        for (const Delay& d : delays) {
            SCOPED_TRACE(testing::Message() << d.seconds << " s from " << originName(origin));
            eng::testing::Harness fresh;
            const bool inBuild = origin == Origin::FirstSceneBuild || origin == Origin::SwitchedToBuild;
            if (origin == Origin::SwitchedToBuild) {
                fresh.run(eng::Scene::create());
                fresh.frame(3);
            }
            DelayScreen* screen = DelayScreen::create(d.seconds, inBuild);
            eng::Scene* scene = eng::Scene::create();
            scene->addChild(screen);
            if (origin == Origin::SwitchedToBuild) {
                eng::Director::get()->replaceScene(scene);
            } else {
                fresh.run(scene);
                if (!inBuild) fresh.frame(3);
            }
            eng::TouchListener l;
            l.onBegan = [screen](eng::Touch*) {
                screen->ask();
                return true;
            };
            eng::Director::get()->getEventDispatcher()->addTouchListener(l, screen);
            switch (origin) {
                case Origin::Touch: fresh.down({10, 10}); break;
                case Origin::Key: eng::Director::get()->queueKeyReleased(eng::kKeyBack); break;
                case Origin::MainThreadTask: eng::Director::get()->runOnMainThread([screen] { screen->ask(); }); break;
                case Origin::TimerCallback: screen->scheduleOnce([screen](float) { screen->ask(); }, 0.25f, "ask"); break;
                case Origin::ActionCallback:
                    screen->runAction(eng::sequence(eng::delay(0.25f), eng::call([screen] { screen->ask(); })));
                    break;
                default: break;
            }
            fresh.frame(static_cast<int>(d.frames) + 40);
            ASSERT_GE(screen->askedAt, 0.0);
            ASSERT_EQ(screen->firedAt.size(), 1u);
            EXPECT_EQ(std::lround((screen->firedAt[0] - screen->askedAt) * 60.0), d.frames);
            // An animation started in the same place ends on the same frame.
            ASSERT_EQ(screen->waitedAt.size(), 1u);
            EXPECT_EQ(screen->waitedAt[0], screen->firedAt[0]);
        }
    }
}

TEST_F(Scheduler, PerFrameAndIntervalCallbacksRunUntilUnscheduled) {
    Journal& j = journal;
    Probe* p = Probe::create(&j, "p");
    scene()->addChild(p);
    std::vector<float> dts;
    p->schedule([&](float dt) { dts.push_back(dt); }, "every");
    int halves = 0;
    p->schedule([&](float) { ++halves; }, "half", 0.5f);
    h.frame(60);  // made between frames: each of the next 60 counts
    EXPECT_EQ(dts.size(), 60u);
    EXPECT_FLOAT_EQ(dts.front(), 1.0f / 60.0f);
    EXPECT_EQ(halves, 2);
    p->unschedule("every");
    h.frame(30);
    EXPECT_EQ(dts.size(), 60u);
    EXPECT_EQ(halves, 3);
    p->unscheduleAll();
    h.frame(60);
    EXPECT_EQ(halves, 3);
}

TEST_F(Scheduler, SchedulingAPendingMemberAgainKeepsThePendingOne) {
    Journal& j = journal;
    Probe* p = Probe::create(&j, "p");
    scene()->addChild(p);
    p->scheduleOnce(&Probe::tick, 0.5f);
    p->scheduleOnce(&Probe::tick, 0.0f);  // ignored
    p->schedule(&Probe::tick);            // ignored too: same member
    EXPECT_TRUE(p->isScheduled(&Probe::tick));
    EXPECT_FALSE(p->isScheduled(&Probe::other));
    h.frame(40);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p 31"}));  // made after frame 1: 30 frames on
    // Once it has run, the member can be scheduled again.
    p->scheduleOnce(&Probe::tick, 0.0f);
    h.frame(2);
    EXPECT_EQ(j.lines.size(), 2u);
}

TEST_F(Scheduler, OrderIsActionsThenCallbacksInTheOrderTheyWereScheduled) {
    Journal& j = journal;
    Probe* a = Probe::create(&j, "a");
    Probe* b = Probe::create(&j, "b");
    scene()->addChild(a);
    scene()->addChild(b);
    b->schedule(&Probe::tick);
    a->schedule(&Probe::tick);
    b->schedule(&Probe::other);
    a->runAction(new ProbeAction(&j, "act", 100));
    h.frame(1);  // the callbacks and the action all step in it
    j.lines.clear();
    h.frame(1);
    const std::string f = std::to_string(frameNo());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"act step " + f, "b " + f, "a " + f, "b other " + f}));
}

TEST_F(Scheduler, ACallbackMayUnscheduleItselfOthersOrRemoveItsNode) {
    Journal& j = journal;
    Probe* a = Probe::create(&j, "a");
    Probe* b = Probe::create(&j, "b");
    scene()->addChild(a);
    scene()->addChild(b);
    a->schedule(
        [&](float) {
            j.lines.push_back("a");
            // The lambda still uses its captures after unscheduling itself, so the scheduler must
            // keep the function alive until the call returns. b's tick was due later in this same
            // frame and has to be skipped as well.
            a->unschedule("a");
            b->unscheduleAll();
            a->removeFromParent();
        },
        "a");
    b->schedule(&Probe::tick);
    h.frame(5);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a"}));
}

TEST_F(Scheduler, NothingAdvancesForANodeThatIsNotRunning) {
    Journal& j = journal;
    Probe* p = Probe::create(&j, "p");
    p->retain();
    p->scheduleOnce(&Probe::tick, 0.5f);
    p->runAction(new ProbeAction(&j, "act", 1));
    h.frame(60);
    EXPECT_TRUE(j.lines.empty());
    p->setPosition(7, 0);
    scene()->addChild(p);
    p->release();
    h.frame(40);
    // Both count from the frame after the one the node joined the scene in (61).
    EXPECT_EQ(j.lines, (std::vector<std::string>{"act start x=7", "act step 62", "act deleted", "p 91"}));
}

TEST_F(Scheduler, RemovingWithCleanupStopsEverythingWithoutCleanupPausesIt) {
    Journal& j = journal;
    eng::Node* holder = eng::Node::create();
    scene()->addChild(holder);
    Probe* kept = Probe::create(&j, "kept");
    Probe* child = Probe::create(&j, "child");
    kept->addChild(child);
    holder->addChild(kept);
    child->schedule(&Probe::tick);
    kept->runAction(new ProbeAction(&j, "act", 1000));
    h.frame(2);
    kept->retain();
    // Frames 4 to 6 pass while the node is out. After it returns the callback fires on frame 7 at
    // once, so a pause costs no new arming frame.
    kept->removeFromParent(false);
    j.lines.clear();
    h.frame(3);
    EXPECT_TRUE(j.lines.empty());
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    holder->addChild(kept);
    kept->release();
    h.frame(2);
    // Paused, not reset: both go on where they stopped.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"act step 7", "child 7", "act step 8", "child 8"}));
    j.lines.clear();
    // The cleanup reaches down to `child`, which was not itself removed. Removal leaves `kept` to
    // the pool until the end of the frame, so both nodes can still be queried below.
    kept->removeFromParent(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"act deleted"}));
    EXPECT_FALSE(child->isScheduled(&Probe::tick));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
}

//------------------------------------------------------------------------------------------------
// Actions
//------------------------------------------------------------------------------------------------
class Actions : public enginetest::EngineTest {};

TEST_F(Actions, StartLazilyFromTheNodesStateAndAreDeletedWhenDone) {
    Journal& j = journal;
    Probe* p = Probe::create(&j, "p");
    scene()->addChild(p);
    // The node takes over the action and deletes it when it is done or stopped. The caller must
    // not delete it, nor use a pointer to it afterwards.
    p->runAction(new ProbeAction(&j, "act", 2));
    p->setPosition(42, 0);  // after runAction, before its first step
    EXPECT_EQ(p->getNumberOfRunningActions(), 1u);
    h.frame(3);
    EXPECT_EQ(j.lines[0], "act start x=42");
    EXPECT_EQ(j.lines.back(), "act deleted");
    EXPECT_EQ(p->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, StopAllStopsAtOnceAlsoFromInsideAnAction) {
    Journal& j = journal;
    Probe* p = Probe::create(&j, "p");
    scene()->addChild(p);
    auto* first = new ProbeAction(&j, "first", 100);
    auto* second = new ProbeAction(&j, "second", 100);
    p->runAction(first);
    p->runAction(second);
    // Called from within first's own step, so the list has to put off deleting until that step
    // returns. It must also pass over `second`, which has not started yet and so logs its deletion
    // without a start.
    first->onStep = [&] { p->stopAllActions(); };
    h.frame(1);
    // The second never stepped; both are gone once the step is over.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"first start x=0", "first step " + std::to_string(frameNo()),
                                                 "first deleted", "second deleted"}));

    j.lines.clear();
    auto* third = new ProbeAction(&j, "third", 100);
    p->runAction(third);
    h.frame(1);
    // No frame runs between the stop and the check: outside a step the action is deleted inside
    // stopAction itself, and `third` dangles from here on.
    p->stopAction(third);
    EXPECT_EQ(j.lines.back(), "third deleted");
    p->runAction(new ProbeAction(&j, "fourth", 100));
    // "fourth" has not had a frame, so this covers stopping an action that was queued but not
    // started.
    p->stopAllActions();
    EXPECT_EQ(j.lines.back(), "fourth deleted");
}

TEST_F(Actions, EngineActionsRunThroughTheList) {
    eng::Node* n = eng::Node::create();
    scene()->addChild(n);
    n->runAction(eng::moveBy(0.5f, eng::Vec2(30, 0)));
    // The move takes 0.5 s. The rest of the second leaves time for the finished action to drop out
    // of the list.
    h.seconds(1.0);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

//------------------------------------------------------------------------------------------------
// Scenes
//------------------------------------------------------------------------------------------------
}  // namespace

// Outside the anonymous namespace: scene traces name the screen's plain class name.
class TitleScreen : public eng::Layer {
public:
    // Neither pointer may be null, unlike in Probe::create: the count is raised here without a
    // check, and onEnter() writes to the journal.
    static TitleScreen* create(enginetest::Journal* j, enginetest::LifeCount* life) {
        auto* t = new TitleScreen();
        t->init();
        t->journal = j;
        t->life = life;
        ++life->made;
        t->autorelease();
        return t;
    }
    ~TitleScreen() override { ++life->destroyed; }
    void onEnter() override {
        eng::Layer::onEnter();
        journal->lines.push_back("enter");
    }
    void tick(float) { ++ticks; }
    enginetest::Journal* journal = nullptr;
    enginetest::LifeCount* life = nullptr;
    int ticks = 0;
};

namespace {

using enginetest::Journal;

class Scenes : public ::testing::Test {
protected:
    eng::Scene* titleScene() {
        eng::Scene* s = eng::Scene::create();
        s->addChild(TitleScreen::create(&j, &life));
        return s;
    }
    Journal j;
    enginetest::LifeCount life;
    eng::testing::Harness h;  // last: stopped first, while the journal and counts still exist
};

TEST_F(Scenes, ReplacementHappensAfterTheFrameStepAndTheLastRequestWins) {
    h.run(titleScene());
    EXPECT_TRUE(h.hasTrace("scene TitleScreen"));
    eng::Scene* second = titleScene();
    eng::Scene* third = titleScene();
    // The call just stores the request, so the running scene stays in place until the frame. A
    // second request displaces the first, whose scene dies unentered: three screens made, two
    // destroyed, one alive.
    eng::Director::get()->replaceScene(second);
    eng::Director::get()->replaceScene(third);
    EXPECT_NE(h.scene(), third);
    h.frame();
    EXPECT_EQ(h.scene(), third);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"enter", "enter"}));  // the second never entered
    EXPECT_EQ(life.alive(), 1);
    int scenes = 0;
    // The comparison adds 1 for a match. Two are expected, one for the first scene and one for the
    // third, so a displaced request leaves no trace.
    for (const auto& t : h.traces()) scenes += t == "scene TitleScreen";
    EXPECT_EQ(scenes, 2);
}

// The program's hook after a switch runs once, on the frame of the switch, when the old scene is
// gone: not on frames without one.
TEST_F(Scenes, TheHookAfterASwitchRunsOnceTheOldSceneIsGone) {
    h.run(titleScene());
    std::vector<std::pair<uint64_t, int>> calls;  // frame, screens alive
    eng::Director::get()->setAfterSceneSwitch([&] { calls.emplace_back(frameNo(), life.alive()); });
    h.frame(3);
    EXPECT_TRUE(calls.empty());
    eng::Director::get()->replaceScene(titleScene());
    h.frame();
    const uint64_t switched = frameNo();
    h.frame(3);
    EXPECT_EQ(calls, (std::vector<std::pair<uint64_t, int>>{{switched, 1}}));
    eng::Director::get()->setAfterSceneSwitch(nullptr);
}

TEST_F(Scenes, TheOldSceneSurvivesTheHandlerThatReplacedItAndStopsAtTheSwitch) {
    h.run(titleScene());
    auto* screen = h.screen<TitleScreen>();
    ASSERT_NE(screen, nullptr);
    screen->schedule(&TitleScreen::tick);
    bool aliveAfterRequest = false;
    screen->scheduleOnce(
        [&, screen](float) {
            // The new screen is built within this call, which is why two are alive when the next
            // line counts them.
            eng::Director::get()->replaceScene(titleScene());
            // Still the running screen until the switch: its members are usable here.
            aliveAfterRequest = screen->isRunning() && life.alive() == 2;
        },
        0.5f, "leave");
    h.seconds(1.0);
    EXPECT_TRUE(aliveAfterRequest);
    EXPECT_EQ(life.alive(), 1);
    // `screen` has been destroyed by now and serves as a bare address. The new screen was built
    // while the old one was alive, so the two addresses cannot be equal.
    EXPECT_NE(h.screen<TitleScreen>(), screen);
}

TEST_F(Scenes, StoppingTheEngineReleasesEverything) {
    for (int i = 0; i < 3; ++i) {
        // Each round leaves a running scene for restart() to tear down. A screen still referenced
        // after its round would leave the count above 0.
        h.run(titleScene());
        h.frame(2);
        h.restart();
    }
    EXPECT_EQ(life.alive(), 0);
}

TEST_F(Scenes, UnclaimedNodesDieAtTheEndOfTheFrame) {
    h.run(titleScene());
    // A local, while the harness belongs to the fixture and lives longer. Both probes therefore
    // have to be destroyed before the test returns, or their destructors would write to a dead
    // counter.
    enginetest::LifeCount probes;
    Probe::create(nullptr, "loose", &probes);
    Probe* kept = Probe::create(nullptr, "kept", &probes);
    h.scene()->addChild(kept);
    EXPECT_EQ(probes.alive(), 2);
    h.frame();
    EXPECT_EQ(probes.alive(), 1);
    kept->removeFromParent();
    EXPECT_EQ(probes.alive(), 1);  // removal hands it to the pool
    h.frame();
    EXPECT_EQ(probes.alive(), 0);
}

TEST_F(Scenes, BackgroundStopsFramesAndMainThreadWorkRunsAtTheNextFrame) {
    h.run(titleScene());
    auto* d = eng::Director::get();
    const uint64_t before = d->getFrameCount();
    d->stopAnimation();
    h.frame(10);
    EXPECT_EQ(d->getFrameCount(), before);
    d->startAnimation();
    int ran = 0;
    // `ran` is a plain int: the worker only queues the closures and the main thread runs them,
    // after the join. They hold references to locals, so the queue must be emptied before the test
    // ends.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) d->runOnMainThread([&] { ++ran; });
    });
    worker.join();
    EXPECT_EQ(ran, 0);
    h.frame();
    EXPECT_EQ(ran, 100);
    // The whole queue of 100 is worked off in a single frame, and the ten calls made while stopped
    // are not caught up.
    EXPECT_EQ(d->getFrameCount(), before + 1);
}

}  // namespace
