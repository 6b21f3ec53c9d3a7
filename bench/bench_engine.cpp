// bench_engine.cpp — frame costs of the engine core on the null backend.
//
//   UpdateFrame/500     one frame for 500 nodes each running an action (target: <= 50 us)
//   HarnessFrame/200    harness frames for 200 sprites with 200 running actions
//                       (target: >= 5,000 frames/s, read items_per_second)
//   TouchDispatch/400   one tap (down and up) over a screen of 400 nodes with a menu on top
#include <benchmark/benchmark.h>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "harness.h"

namespace {

// An action that never ends and moves its node a little every frame.
eng::Action* wobble(int i) {
    // The step is 1 to 7 units and never zero, so neighbouring nodes move by different amounts and
    // every action really changes a position: i = 9 gives 9 % 7 + 1 = 3.
    const float d = static_cast<float>(i % 7) + 1.0f;
    // The two half-second moves cancel out, so a node is back where it started after each second
    // and the scene does not drift however many iterations run.
    return eng::repeatForever(eng::sequence(eng::moveBy(0.5f, eng::Vec2(d, 0)), eng::moveBy(0.5f, eng::Vec2(-d, 0))));
}

void BM_UpdateFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::testing::Harness h;
    eng::Scene* scene = eng::Scene::create();
    for (int i = 0; i < n; ++i) {
        eng::Node* node = eng::Node::create();
        node->setContentSize(eng::Size(10, 10));
        node->setPosition(static_cast<float>(i % 768), static_cast<float>(i % 1024));
        scene->addChild(node);
        node->runAction(wobble(i));
    }
    // Building and starting the scene stays ahead of the loop, so only the frames themselves are
    // timed.
    h.run(scene);
    eng::Director* d = eng::Director::get();
    for (auto _ : state) d->runFrame(eng::testing::Harness::kFrame);
    // One item is one frame, not one node, so items_per_second reads as frames per second whatever
    // n is.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_HarnessFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::testing::Harness h;
    // Registered before the sprites below ask for the picture by this name.
    h.render().addVirtualImage("bench_sprite.png", 64, 64);
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < n; ++i) {
        eng::Sprite* s = eng::Sprite::create("bench_sprite.png");
        // The multipliers share no factor with 768 and 1024, so the sprites scatter without two
        // landing on one spot: i = 21 gives x = 777 % 768 = 9 and y = 1113 % 1024 = 89.
        s->setPosition(static_cast<float>((i * 37) % 768), static_cast<float>((i * 53) % 1024));
        // Z orders cycle 0 to 4 as sprites are added, so insertion order differs from drawing
        // order.
        s->setLocalZOrder(i % 5);
        layer->addChild(s);
        s->runAction(wobble(i));
    }
    h.run(scene);
    for (auto _ : state) h.frame();
    state.SetItemsProcessed(state.iterations());
    // Read after the loop, so it describes the last frame only.
    state.counters["quads"] = static_cast<double>(eng::Director::get()->lastQuadCount());
}
BENCHMARK(BM_HarnessFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TouchDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    eng::testing::Harness h;
    h.render().addVirtualImage("bench_sprite.png", 64, 64);
    eng::Scene* scene = eng::Scene::create();
    eng::Layer* layer = eng::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < n; ++i) {
        eng::Sprite* s = eng::Sprite::create("bench_sprite.png");
        s->setPosition(static_cast<float>((i * 37) % 768), static_cast<float>((i * 53) % 1024));
        layer->addChild(s);
    }
    int taps = 0;
    eng::TouchListener l;
    l.onBegan = [](eng::Touch*) { return true; };
    eng::Director::get()->getEventDispatcher()->addTouchListener(l, layer);
    auto* item = eng::ImageMenuItem::create("bench_sprite.png", "bench_sprite.png", [&taps](eng::Node*) { ++taps; });
    // Z order 100 puts the menu above the sprites, which are given none.
    layer->addChild(eng::Menu::create({item}), 100);
    h.run(scene);
    for (auto _ : state) h.tap({384, 512});
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(taps);
}
BENCHMARK(BM_TouchDispatch)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
