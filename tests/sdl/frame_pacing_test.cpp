// frame_pacing_test.cpp — a headless run keeps at most one frame in flight.
//
// Nothing paces a headless frame loop: without a wait the GL driver queues every frame it is
// given, with the memory of each, and a scripted run grew past a gigabyte. The renderer waits for
// the frame before last when it presents; this holds the process's memory flat over many frames.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "sdl_support.h"

namespace {

using namespace eng;

// Resident memory of this process in KiB (0 where /proc is missing).
long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

TEST(FramePacing, ManyHeadlessFramesDoNotPileUpMemory) {
    sdltest::SdlEngine engine;
    ASSERT_TRUE(engine.renderer().ready());
    if (engine.renderer().driverName() != "opengl") GTEST_SKIP() << "the software renderer draws at once";
    // Two dozen cards and discs in turn, a geometry call each, over much of the window.
    Scene* scene = Scene::create();
    for (int i = 0; i < 24; ++i) {
        Sprite* s = Sprite::create(i % 2 ? "card.png" : "dot.png");
        s->setPosition(static_cast<float>(100 + (i % 6) * 110), static_cast<float>(150 + (i / 6) * 220));
        s->setScale(3.0f);
        scene->addChild(s);
    }
    engine.run(scene, 60);
    const long before = residentKb();
    ASSERT_GT(before, 0);
    engine.frames(600);
    const long grown = residentKb() - before;
    // Unpaced, this scene grew by some 300 MiB in 600 frames.
    EXPECT_LT(grown, 32 * 1024) << "resident memory grew by " << grown << " KiB";
}

}  // namespace
