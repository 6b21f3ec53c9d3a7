// engine_draw_test.cpp — what the engine's frames cost on the SDL backend: geometry calls per
// frame for batched sprites and for particle systems.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/node.h"
#include "eng/particle_config.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "sdl_support.h"

namespace {

using namespace eng;

// Measures frames by the Director's quad and draw call counts and the renderer's number of live
// textures, then reads one frame back as text to check its geometry. The counts describe the last
// frame drawn, so each check follows a run() or frames().
TEST(EngineDrawing, ConsecutiveSpritesOfOnePictureAreOneCallAndOneTexture) {
    sdltest::SdlEngine engine;
    // Taken before any sprite exists, so textures the engine already holds don't count.
    const size_t textures = engine.renderer().liveTextures();
    Scene* scene = Scene::create();
    for (int i = 0; i < 150; ++i) {
        Sprite* s = Sprite::create("card.png");
        // Fifteen columns by ten rows; the last sprite, i = 149, lands at (712, 924), still inside
        // the 768 x 1024 window.
        s->setPosition(static_cast<float>(40 + (i % 15) * 48), static_cast<float>(60 + (i / 15) * 96));
        s->setRotation(static_cast<float>(i * 7));
        scene->addChild(s);
    }
    engine.run(scene);
    EXPECT_EQ(Director::get()->lastQuadCount(), 150u);
    EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
    EXPECT_EQ(engine.renderer().liveTextures(), textures + 1);  // the picture decoded once

    // Alternating small pictures still batch: they share an atlas page.
    for (size_t i = 0; i < scene->getChildren().size(); i += 2) {
        // Every second child changes, so neighbours always differ; batching by picture alone would
        // need 150 calls.
        static_cast<Sprite*>(scene->getChildren()[i])->setTexture("dot.png");
    }
    engine.frames(1);
    EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
    EXPECT_EQ(engine.renderer().liveTextures(), textures + 2);
}

TEST(EngineDrawing, ThousandParticlesAreOneCall) {
    sdltest::SdlEngine engine;
    ParticleConfig c;
    c.maxParticles = 1000;
    c.lifespan = 2.0f;
    c.speed = 100;
    c.angleVariance = 180;
    c.startSize = 12;
    c.startColor = {1, 1, 1, 1};
    c.finishColor = {1, 1, 1, 1};
    c.textureFileName = "dot.png";
    ParticleSystem* system = ParticleSystem::createWithConfig(c, "thousand");
    system->setPosition(384, 512);
    Scene* scene = Scene::create();
    scene->addChild(system);
    // At 60 frames a second this is 2.5 seconds, longer than the 2 second lifespan, so births and
    // deaths have balanced out.
    engine.run(scene, 150);
    // Emission keeps pace with deaths, so the count hovers just under the maximum.
    EXPECT_GE(system->getParticleCount(), 990);
    EXPECT_EQ(Director::get()->lastQuadCount(), static_cast<size_t>(system->getParticleCount()));
    EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
}

TEST(EngineDrawing, TheFrameWrittenAsQuadsNamesEachPictureFileAndItsCorners) {
    sdltest::SdlEngine engine;
    Scene* scene = Scene::create();
    Sprite* card = Sprite::create("card.png");
    card->setPosition(100, 200);
    scene->addChild(card);
    engine.run(scene);
    sdltest::TempDir dir;
    ASSERT_TRUE(engine.renderer().saveFrameQuads(dir.file("frame.quads")));
    std::ifstream in(dir.file("frame.quads"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The frame line, then one command line, four corners and one index line.
    ASSERT_EQ(lines.size(), 1u + 6u);
    EXPECT_EQ(lines[0], "frame 768 1024");
    EXPECT_EQ(lines[1], "cmd alpha 4 6 " + sdltest::resourceDir() + "/card.png");
    // Corners in window pixels (rows from the top), picture coordinates 0..1.
    EXPECT_EQ(lines[2], "v 68.000 872.000 0.000000 1.000000 255 255 255 255");
    EXPECT_EQ(lines[4], "v 132.000 776.000 1.000000 0.000000 255 255 255 255");
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    EXPECT_EQ(lines[6], "i 0 1 2 0 2 3");
    EXPECT_FALSE(engine.renderer().saveFrameQuads(dir.file("no/such/folder/frame.quads")));
}

}  // namespace
