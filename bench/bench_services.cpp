// Benchmarks of the engine services: a cached settings read, a durable flush of one changed key,
// and one frame of a 1,000-particle system (update, and drawing into a list).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "eng/draw_list.h"
#include "eng/math.h"
#include "eng/particle_config.h"
#include "eng/particles.h"
#include "eng/settings.h"
#include "harness.h"

namespace {

// A fresh folder for one benchmark's store file.
std::string makeDir() {
    // mkdtemp writes the generated name over the six X's, so the pattern has to be a writable
    // array; the returned string is a copy that outlives it.
    char pattern[] = "/tmp/bench_services_XXXXXX";
    return mkdtemp(pattern) ? pattern : "/tmp";
}

void BM_StoreCachedRead(benchmark::State& state) {
    const std::string dir = makeDir();
    eng::Settings s;
    s.open(dir + "/settings.sqlite");
    // About as many keys as the game keeps.
    for (int i = 0; i < 20; ++i) s.setInt("key" + std::to_string(i), i);
    s.setBool("makeuplens", true);
    // Writes out the setup keys before timing starts, so the loop measures reads with no changes
    // left pending.
    s.flush();
    // Built once out here so that constructing the string is not part of the timed read.
    const std::string key = "makeuplens";
    for (auto _ : state) benchmark::DoNotOptimize(s.getBool(key));
    s.close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreCachedRead);

void BM_StoreFlushOneKey(benchmark::State& state) {
    const std::string dir = makeDir();
    eng::Settings s;
    s.open(dir + "/settings.sqlite");
    for (int i = 0; i < 20; ++i) s.setInt("key" + std::to_string(i), i);
    // Gets the 20 setup keys out of the way, so that a timed flush has only "temp" to write.
    s.flush();
    int v = 0;
    for (auto _ : state) {
        // The value rises on each pass (1, 2, 3), so the key differs from what was last flushed.
        s.setInt("temp", ++v);
        if (!s.flush()) state.SkipWithError("flush failed");
    }
    s.close();
    std::filesystem::remove_all(dir);
}
// Wall-clock time is used because waiting for the disk barely shows in CPU time.
BENCHMARK(BM_StoreFlushOneKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A busy gravity-mode description with every per-particle term in use.
eng::ParticleConfig busyConfig(int emitterType) {
    eng::ParticleConfig c;
    // Only this field differs between the runs; the settings below are the same for either type.
    c.emitterType = emitterType;
    c.maxParticles = 1000;
    c.lifespan = 1.0f;
    c.lifespanVariance = 0.2f;
    c.startColor = {1, 0.8f, 0.3f, 1};
    c.startColorVariance = {0.2f, 0.2f, 0.2f, 0};
    c.finishColor = {1, 0.2f, 0.1f, 0};
    c.startSize = 12;
    c.startSizeVariance = 4;
    c.finishSize = 2;
    c.rotationEnd = 180;
    c.angle = 90;
    c.angleVariance = 60;
    c.speed = 120;
    c.speedVariance = 40;
    c.gravityY = -90;
    c.radialAccel = 10;
    c.tangentialAccel = 20;
    c.sourceVarianceX = 30;
    c.maxRadius = 150;
    c.minRadius = 10;
    c.rotatePerSecond = 90;
    return c;
}

void BM_Particles1000Update(benchmark::State& state) {
    eng::testing::Harness h;
    eng::ParticleSystem* s = eng::ParticleSystem::createWithConfig(busyConfig(static_cast<int>(state.range(0))), "bench");
    // Held by hand because no parent node is given the system; the release at the end pairs with
    // this.
    s->retain();
    s->setPosition(384, 300);
    // 120 steps of 1/60 s make 2 s, twice the 1 s base lifespan, so timing starts after early
    // particles have begun to be replaced.
    for (int i = 0; i < 120; ++i) s->update(1.0f / 60.0f);  // fill the pool
    for (auto _ : state) s->update(1.0f / 60.0f);
    state.counters["live"] = s->getParticleCount();
    s->release();
}
// Each Arg reaches the benchmark as state.range(0) and becomes the emitter type.
BENCHMARK(BM_Particles1000Update)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Particles1000Draw(benchmark::State& state) {
    eng::testing::Harness h;
    eng::ParticleSystem* s = eng::ParticleSystem::createWithConfig(busyConfig(0), "bench");
    s->retain();
    s->setPosition(384, 300);
    for (int i = 0; i < 120; ++i) s->update(1.0f / 60.0f);
    eng::DrawList list;
    // Taken once, since the node does not move during the loop.
    const eng::Affine world = s->getNodeToWorldTransform();
    for (auto _ : state) {
        list.reset(768, 1024, eng::Affine::identity());
        // No update runs between passes, so the same particles are drawn each time.
        s->draw(list, world, 1.0f);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["quads"] = static_cast<double>(list.quadCount());
    s->release();
}
BENCHMARK(BM_Particles1000Draw)->Unit(benchmark::kMicrosecond);

}  // namespace

// Stays outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
