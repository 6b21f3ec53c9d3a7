// bench_core.cpp — the per-frame cost of the game core while a screen waits for its squeeze.
//
// Every frame a screen runs getscale_method (one host lookup and call through the in-process
// registry, two debug lines) and a stage's lock_open reads eight settings-store keys. This times
// those two parts, getscale_method itself and the eight reads (not the rest of lock_open, which
// parks the marks of unlocked categories: the screen benchmarks' update rows hold all of it).
// Together they must stay within 1 microsecond per frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "eng/log.h"
#include "eng/settings.h"
#include "globals.h"
#include "harness.h"
#include "host.h"
#include "screen.h"

namespace {

class BenchScreen : public Screen {
public:
    static BenchScreen* create() { return createScreen<BenchScreen>(); }
    bool init() override {
        if (!beginBuild(nullptr)) return false;
        endBuild();
        return true;
    }
    const ScreenTraits& traits() const override {
        static const ScreenTraits t{0.3f, 0.0f, true};
        return t;
    }
};

const char* const kStageKeys[8] = {"makeuplens", "makeuplash",  "makeupshadow", "makeuphair",
                                   "makeuplips", "makeupblush", "makeupearing", "makeupneckless"};

void BM_GetscaleMethodAndEightStoreReads(benchmark::State& state) {
    eng::testing::Harness h;
    // A phone build logs to the platform log and traces nothing; keep the harness from piling
    // up millions of lines.
    eng::setLogSink([](const std::string&, const std::string&) {});
    eng::setTraceSink(nullptr);

    auto registry = std::make_shared<HostRegistry>();
    HostRegistry::Method scale;
    scale.onFloat = [] { return 1.0f; };  // the host never squeezes: asked every frame
    registry->add(AppActivityClassName, "getScaleLevel", "()F", scale);
    setHostLookup(registry);
    scale_view = 1.0f;
    writeFirstRunDefaults();
    eng::Settings* store = eng::Settings::get();
    store->setBool("makeuplips", true);
    store->flush();

    eng::Scene* scene = eng::Scene::create();
    BenchScreen* screen = BenchScreen::create();
    scene->addChild(screen);
    h.run(scene);

    int unlocked = 0;
    for (auto _ : state) {
        screen->getscale_method(0.0f);
        for (const char* key : kStageKeys) unlocked += store->getBool(key);
    }
    benchmark::DoNotOptimize(unlocked);
    setHostLookup(nullptr);
}
BENCHMARK(BM_GetscaleMethodAndEightStoreReads);

}  // namespace

BENCHMARK_MAIN();
