// bench_spa.cpp — the spa stage's costliest moments.
//
// A drag event of each of the busy tools (shower, tweezers, second shower), delivered through
// the event dispatcher as a real move is, and one whole frame of the stage after a thousand
// eyebrow bursts have been made. Target: each within 50 us in a release build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "globals.h"
#include "harness.h"
#include "spa_screen_playarea.h"
#include "test_reset.h"

namespace {

// The stage running, the given tool in hand, the tray on its page.
struct Stage {
    eng::testing::Harness h;
    spa_screen_playarea* spa = nullptr;

    explicit Stage(int step) {
        resetGameForTest();
        // As on a phone: the host has answered its squeeze factor, and debug lines cost little.
        scale_view = 0.9f;
        eng::setLogSink([](const std::string&, const std::string&) {});
        // A frame here is a whole frame, drawn, as the figures were before unchanged frames
        // were skipped.
        eng::Director::get()->setSkipUnchangedFrames(false);
        h.run(spa_screen_playarea::createScene());
        spa = h.screen<spa_screen_playarea>();
        spa->tool_needto_use = step;
        spa->tool_using = step;
        spa->loop_sound_state = 2;
        begin({384, 900});
    }
    eng::EventDispatcher* dispatcher() const { return eng::Director::get()->getEventDispatcher(); }
    void begin(eng::Vec2 p) const { dispatcher()->dispatchTouchBegan(0, p); }
    void move(eng::Vec2 p) const { dispatcher()->dispatchTouchMoved(0, p); }
    // The touch point that puts a marker with offset (dx, dy) onto `at`.
    static eng::Vec2 touchFor(eng::Vec2 at, float dx, float dy) { return {at.x - dx, at.y - dy}; }
    int countBursts() const {
        int n = 0;
        for (eng::Node* c : spa->getChildren()) n += c->dumpName() == "eyebrow.plist";
        return n;
    }
};

// Times move events as they come in play: one per frame, the frame itself not timed.
template <class Before>
void timeMoves(benchmark::State& state, Stage& s, eng::Vec2 p0, eng::Vec2 p1, Before before) {
    int n = 0;
    for (auto _ : state) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        s.move((++n & 1) ? p0 : p1);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        eng::Director::get()->runFrame(eng::testing::Harness::kFrame);
    }
}

// Tweezers over two pulled hairs of the left brow: six hairs tested, two bursts made per event.
void BM_SpaDragTweezers(benchmark::State& state) {
    Stage s(4);
    for (int i = 0; i < 5; ++i) s.spa->part(kEyebrow1 + i)->setScale(0.0f);
    const eng::Vec2 a = s.spa->part(kEyebrow1)->getPosition();
    const eng::Vec2 b = s.spa->part(kEyebrow1 + 1)->getPosition();
    const eng::Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const eng::Vec2 p0 = Stage::touchFor(mid, -50, 50), p1{p0.x + 1, p0.y};
    const int before = s.countBursts();
    s.move(p1);
    state.counters["bursts_per_event"] = s.countBursts() - before;
    timeMoves(state, s, p0, p1, [] {});
    state.counters["bursts_alive"] = s.countBursts();
}
BENCHMARK(BM_SpaDragTweezers)->UseManualTime();

// Shower over a drop on the face: five drops tested, one scale action started, the mask worked.
// The mask is put back each event so the step never ends.
void BM_SpaDragShower(benchmark::State& state) {
    Stage s(2);
    eng::Node* mask = s.spa->part(kFaceMask);
    const eng::Vec2 drop = s.spa->part(kWaterDrop1)->getPosition();
    const eng::Vec2 p0 = Stage::touchFor(drop, -80, 70), p1{p0.x + 1, p0.y};
    timeMoves(state, s, p0, p1, [mask] { mask->setOpacity(255); });
}
BENCHMARK(BM_SpaDragShower)->UseManualTime();

// Second shower over the second mask: five passes per event.
void BM_SpaDragSecondShower(benchmark::State& state) {
    Stage s(8);
    eng::Node* mask = s.spa->part(kSecondMask);
    const eng::Vec2 p0 = Stage::touchFor(mask->getPosition(), -80, 40), p1{p0.x + 1, p0.y};
    timeMoves(state, s, p0, p1, [mask] { mask->setOpacity(255); });
}
BENCHMARK(BM_SpaDragSecondShower)->UseManualTime();

// One frame of the stage after a thousand eyebrow bursts have been made in play (one move
// event per frame) and have played out.
void BM_SpaFrameAfterBursts(benchmark::State& state) {
    Stage s(4);
    for (int i = 0; i < 5; ++i) s.spa->part(kEyebrow1 + i)->setScale(0.0f);
    const eng::Vec2 a = s.spa->part(kEyebrow1)->getPosition();
    const eng::Vec2 p0 = Stage::touchFor(a, -50, 50), p1{p0.x + 1, p0.y};
    int made = 0, n = 0;
    while (made < 1000 && n < 100000) {
        const int before = s.countBursts();
        s.move((++n & 1) ? p0 : p1);
        made += s.countBursts() - before;
        eng::Director::get()->runFrame(eng::testing::Harness::kFrame);
    }
    s.h.seconds(2.0);
    for (auto _ : state) eng::Director::get()->runFrame(eng::testing::Harness::kFrame);
    state.counters["bursts_made"] = made;
    state.counters["bursts_alive"] = s.countBursts();
}
BENCHMARK(BM_SpaFrameAfterBursts);

// The same frame before any burst, for comparison.
void BM_SpaFrame(benchmark::State& state) {
    Stage s(4);
    s.h.seconds(1.0);
    for (auto _ : state) eng::Director::get()->runFrame(eng::testing::Harness::kFrame);
}
BENCHMARK(BM_SpaFrame);

}  // namespace

BENCHMARK_MAIN();
