// bench_spa.cpp — the spa stage's costliest moments.
//
// A drag event of each of the busy tools (shower, tweezers, second shower), delivered through
// the event dispatcher as a real move is, and one whole frame of the stage after a thousand
// eyebrow bursts have been made. Target: each within 50 us in a release build.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "eng/eng.h"
#include "globals.h"
#include "harness.h"
#include "spa_screen_playarea.h"

namespace {

// The stage running, the given tool in hand, the tray on its page.
struct Stage {
    eng::testing::Harness h;
    spa_screen_playarea* spa = nullptr;

    explicit Stage(int step) {
        resetGlobalsForTest();
        // As on a phone: the host has answered its squeeze factor, and debug lines cost little.
        scale_view = 0.9f;
        eng::setLogSink([](const std::string&, const std::string&) {});
        h.run(spa_screen_playarea::createScene());
        spa = h.screen<spa_screen_playarea>();
        spa->tool_needto_use = step;
        spa->tool_using = step;
        spa->loop_sound_state = 2;
        begin({384, 900});
    }
    eng::EventDispatcher* dispatcher() const { return eng::Director::get()->getEventDispatcher(); }
    void begin(eng::Vec2 p) const { dispatcher()->dispatchTouchBegan(0, view(p), p); }
    void move(eng::Vec2 p) const { dispatcher()->dispatchTouchMoved(0, view(p), p); }
    static eng::Vec2 view(eng::Vec2 p) { return {p.x, 1024.0f - p.y}; }
    // The touch point that puts a marker with offset (dx, dy) onto `at`.
    static eng::Vec2 touchFor(eng::Vec2 at, float dx, float dy) { return {at.x - dx, at.y - dy}; }
    // Drops the eyebrow bursts made so far.
    void clearBursts() const {
        std::vector<eng::Node*> bursts;
        for (eng::Node* c : spa->getChildren())
            if (c->dumpName() == "eyebrow.plist") bursts.push_back(c);
        for (eng::Node* b : bursts) spa->removeChild(b);
        spa->eyebrow_burst = nullptr;
    }
    int countBursts() const {
        int n = 0;
        for (eng::Node* c : spa->getChildren()) n += c->dumpName() == "eyebrow.plist";
        return n;
    }
};

// Tweezers over pulled hairs: every event tests six hairs and makes a burst per hair under the
// marker (the two close hairs of the left brow give two).
void BM_SpaDragTweezers(benchmark::State& state) {
    Stage s(4);
    for (int i = 0; i < 5; ++i) s.spa->part(kEyebrow1 + i)->setScale(0.0f);
    const eng::Vec2 a = s.spa->part(kEyebrow1)->getPosition();
    const eng::Vec2 b = s.spa->part(kEyebrow1 + 1)->getPosition();
    const eng::Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const eng::Vec2 p0 = Stage::touchFor(mid, -50, 50), p1{p0.x + 1, p0.y};
    s.move(p1);
    state.counters["bursts_per_event"] = s.countBursts();
    s.clearBursts();
    int n = 0;
    for (auto _ : state) {
        s.move((++n & 1) ? p0 : p1);
        // The bursts would pile up by the million; a player makes a few hundred.
        if ((n & 1023) == 0) {
            state.PauseTiming();
            s.clearBursts();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SpaDragTweezers);

// Shower over the face: five drops tested, each under the marker starting a scale action, and the
// mask worked. The mask is put back each event so the step never ends.
void BM_SpaDragShower(benchmark::State& state) {
    Stage s(2);
    eng::Node* mask = s.spa->part(kFaceMask);
    const eng::Vec2 drop = s.spa->part(kWaterDrop1)->getPosition();
    const eng::Vec2 p0 = Stage::touchFor(drop, -80, 70), p1{p0.x + 1, p0.y};
    int n = 0;
    for (auto _ : state) {
        mask->setOpacity(255);
        s.move((++n & 1) ? p0 : p1);
        if ((n & 1023) == 0) {
            state.PauseTiming();
            s.spa->part(kWaterDrop1)->stopAllActions();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SpaDragShower);

// Second shower over the second mask: five passes per event.
void BM_SpaDragSecondShower(benchmark::State& state) {
    Stage s(8);
    eng::Node* mask = s.spa->part(kSecondMask);
    const eng::Vec2 c = mask->getPosition();
    const eng::Vec2 p0 = Stage::touchFor(c, -80, 40), p1{p0.x + 1, p0.y};
    int n = 0;
    for (auto _ : state) {
        mask->setOpacity(255);
        s.move((++n & 1) ? p0 : p1);
    }
}
BENCHMARK(BM_SpaDragSecondShower);

// One frame of the stage once a thousand eyebrow bursts have been made and have played out.
void BM_SpaFrameAfterBursts(benchmark::State& state) {
    Stage s(4);
    for (int i = 0; i < 5; ++i) s.spa->part(kEyebrow1 + i)->setScale(0.0f);
    const eng::Vec2 a = s.spa->part(kEyebrow1)->getPosition();
    const eng::Vec2 p0 = Stage::touchFor(a, -50, 50), p1{p0.x + 1, p0.y};
    int n = 0;
    while (s.countBursts() < 1000 && n < 100000) s.move((++n & 1) ? p0 : p1);
    s.h.seconds(5.0);
    for (auto _ : state) eng::Director::get()->runFrame(eng::testing::Harness::kFrame);
    state.counters["bursts"] = s.countBursts();
}
BENCHMARK(BM_SpaFrameAfterBursts);

}  // namespace

BENCHMARK_MAIN();
