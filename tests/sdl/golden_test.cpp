// golden_test.cpp — small engine scenes drawn headless on the SDL backend and compared with the
// committed pictures in tests/golden/ (MOONLIT_UPDATE_GOLDENS=1 writes them anew).
#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>

#include "eng/label.h"
#include "eng/particle_config.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "sdl_support.h"

namespace {

using namespace eng;

Sprite* card(Node* parent, Vec2 at) {
    Sprite* s = Sprite::create("card.png");
    s->setPosition(at);
    parent->addChild(s);
    return s;
}

// Sprites: plain, rotated, skewed (a rotated child of a non-uniformly scaled parent), faded,
// flipped, tinted, additive, anchored at a corner, a hidden one with a child, a translucent
// colour layer over them.
void buildSprites(Scene* scene) {
    scene->addChild(ColorLayer::create(Color4B{40, 20, 60, 255}));
    card(scene, {120, 880});
    card(scene, {300, 880})->setRotation(30);
    Node* squashed = Node::create();
    squashed->setPosition(560, 860);
    squashed->setScale(2.0f, 0.6f);
    scene->addChild(squashed);
    card(squashed, {0, 0})->setRotation(45);
    card(scene, {120, 640})->setOpacity(100);
    card(scene, {300, 640})->setFlippedX(true);
    card(scene, {480, 640})->setColor(Color3B{255, 140, 0});
    Sprite* glow = card(scene, {640, 640});
    glow->setAdditive(true);
    glow->setScale(1.5f);
    Sprite* corner = card(scene, {80, 300});
    corner->setAnchorPoint({0, 0});
    corner->setScale(3.0f, 1.5f);
    corner->setRotation(-10);
    Sprite* hidden = card(scene, {600, 380});
    hidden->setVisible(false);
    card(hidden, {32, 48});
    ColorLayer* veil = ColorLayer::create(Color4B{0, 200, 120, 110}, 300, 160);
    veil->setPosition(200, 240);
    scene->addChild(veil);
    card(scene, {600, 200})->setScale(-1.0f, 1.0f);
}

// Labels: plain, coloured and rotated, stretched, faded.
void buildLabels(Scene* scene) {
    scene->addChild(ColorLayer::create(Color4B{20, 40, 70, 255}));
    Label* title = Label::create("Moonlit Style Show", "fonts/DejaVuSans.ttf", 48);
    title->setPosition(384, 860);
    scene->addChild(title);
    Label* tilted = Label::create("tilted 123", "fonts/DejaVuSans.ttf", 36);
    tilted->setColor(Color3B{255, 220, 60});
    tilted->setRotation(-20);
    tilted->setPosition(260, 600);
    scene->addChild(tilted);
    Label* wide = Label::create("wide", "fonts/DejaVuSans.ttf", 30);
    wide->setColor(Color3B{255, 120, 200});
    wide->setScale(2.5f, 1.0f);
    wide->setPosition(520, 420);
    scene->addChild(wide);
    Label* faint = Label::create("faint", "fonts/DejaVuSans.ttf", 40);
    faint->setOpacity(90);
    faint->setPosition(384, 220);
    scene->addChild(faint);
}

ParticleConfig fountain() {
    ParticleConfig c;
    c.maxParticles = 160;
    c.duration = -1;
    c.lifespan = 1.4f;
    c.lifespanVariance = 0.3f;
    c.angle = 90;
    c.angleVariance = 25;
    c.speed = 260;
    c.speedVariance = 60;
    c.gravityY = -220;
    c.sourceVarianceX = 30;
    c.startSize = 28;
    c.startSizeVariance = 8;
    c.finishSize = 8;
    c.startColor = {1.0f, 0.7f, 0.2f, 1.0f};
    c.finishColor = {0.9f, 0.2f, 0.6f, 0.0f};
    c.blendSource = 770;
    c.blendDestination = 1;
    c.textureFileName = "dot.png";
    return c;
}

// One particle system with a fixed seed, 90 frames in, beside a premultiplied one.
void buildParticles(Scene* scene) {
    scene->addChild(ColorLayer::create(Color4B{10, 10, 20, 255}));
    ParticleSystem* additive = ParticleSystem::createWithConfig(fountain(), "fountain");
    additive->setPosition(260, 300);
    scene->addChild(additive);
    ParticleConfig soft = fountain();
    soft.blendSource = 1;
    soft.blendDestination = 771;
    soft.startColor = {0.3f, 0.8f, 1.0f, 0.9f};
    ParticleSystem* premultiplied = ParticleSystem::createWithConfig(soft, "soft");
    premultiplied->setPosition(540, 300);
    scene->addChild(premultiplied);
}

struct GoldenScene {
    const char* name;
    std::function<void(Scene*)> build;
    int frames;
};

const GoldenScene kScenes[] = {
    {"sprites", buildSprites, 1},
    {"labels", buildLabels, 1},
    {"particles", buildParticles, 90},
};

void PrintTo(const GoldenScene& s, std::ostream* os) { *os << s.name; }

class Golden : public ::testing::TestWithParam<GoldenScene> {};

TEST_P(Golden, SceneMatchesItsPicture) {
    sdltest::SdlEngine engine;
    Scene* scene = Scene::create();
    GetParam().build(scene);
    engine.run(scene, GetParam().frames);
    EXPECT_TRUE(sdltest::matchesGolden(engine.screenshot(), GetParam().name))
        << "renderer " << engine.renderer().driverName();
    // The OpenGL ES 2 run of ./test asks for that driver and must have got it.
    if (const char* asked = std::getenv("MOONLIT_GL_DRIVER")) {
        EXPECT_EQ(engine.renderer().driverName(), asked);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Golden, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<GoldenScene>& info) { return std::string(info.param.name); });

}  // namespace
