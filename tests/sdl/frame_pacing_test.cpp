// frame_pacing_test.cpp — a headless run keeps only a few frames in flight.
//
// Nothing paces a headless frame loop: without a wait the GL driver queues every frame it is
// given, with the memory of each, and a scripted run grew past a gigabyte. The renderer fences a
// frame now and then and waits for the fence before; this holds the process's memory flat over
// many frames. Where the context has no fences (OpenGL ES 2.0) it finishes instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "eng/sprite.h"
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

TEST(FramePacing, FencesOnlyWhereTheContextHasThem) {
    struct Case {
        const char* version;
        bool arbSync;
        bool fences;
    };
    const Case cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", false, true},
        {"3.2.0 NVIDIA 535.54", false, true},
        {"3.1 Mesa 22.3.6", false, false},
        {"3.1 Mesa 22.3.6", true, true},
        {"2.1 Mesa 22.3.6", true, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", false, true},
        {"OpenGL ES 3.0 V@0502.0", false, true},
        // SDL's opengles2 renderer on a plain ES 2 context: a loader still hands out a
        // glFenceSync stub there, calling it would be undefined.
        {"OpenGL ES 2.0 Mesa 22.3.6", false, false},
        {"OpenGL ES 2.0 Mesa 22.3.6", true, false},
        {"OpenGL ES-CM 1.1", false, false},
        {"garbage", false, false},
        {"", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdl::glHasFences(c.version, c.arbSync), c.fences) << c.version << " arb " << c.arbSync;
    }
    EXPECT_FALSE(sdl::glHasFences(nullptr, true));
}

TEST(FramePacing, TheRendererInUsePacesWithFences) {
    sdltest::SdlEngine engine;
    ASSERT_TRUE(engine.renderer().ready());
    if (engine.renderer().driverName() != "opengl") GTEST_SKIP() << "the software renderer draws at once";
    // Mesa gives every context here fences; without them pacing would be a glFinish.
    EXPECT_TRUE(engine.renderer().pacedByFences());
}

}  // namespace
