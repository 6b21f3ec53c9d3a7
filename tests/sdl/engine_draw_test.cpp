// engine_draw_test.cpp — what the engine's frames cost on the SDL backend: geometry calls per
// frame for batched sprites and for particle systems.
#include <gtest/gtest.h>

#include "sdl_support.h"

namespace {

using namespace eng;

TEST(EngineDrawing, ConsecutiveSpritesOfOnePictureAreOneCallAndOneTexture) {
    sdltest::SdlEngine engine;
    const size_t textures = engine.renderer().liveTextures();
    Scene* scene = Scene::create();
    for (int i = 0; i < 150; ++i) {
        Sprite* s = Sprite::create("card.png");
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
    engine.run(scene, 150);
    // Emission keeps pace with deaths, so the count hovers just under the maximum.
    EXPECT_GE(system->getParticleCount(), 990);
    EXPECT_EQ(Director::get()->lastQuadCount(), static_cast<size_t>(system->getParticleCount()));
    EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
}

}  // namespace
