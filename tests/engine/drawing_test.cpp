// What a drawing pass hands to the backend: order, visibility, opacity, quads and batching.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "eng/director.h"
#include "eng/draw_list.h"
#include "eng/engine.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "engine_support.h"

namespace {

using eng::Size;
using eng::Vec2;

// A null backend that also keeps a copy of the last list drawn into the window.
class RecordingRender : public eng::NullRenderBackend {
public:
    void drawList(const eng::DrawList& list, uint32_t target, bool clear) override {
        NullRenderBackend::drawList(list, target, clear);
        if (target == 0) {
            vertices = list.vertices();
            indices = list.indices();
            commands = list.commands();
        }
    }
    uint32_t renderText(const std::string& font, float size, const std::string& text, eng::Color3B c,
                        eng::Size* out) override {
        if (font.find("broken") != std::string::npos) return 0;
        return NullRenderBackend::renderText(font, size, text, c, out);
    }
    // Pictures are sized at load and decoded later, as the SDL backend does; a picture named
    // "broken-body" has a header but no pixels.
    uint32_t loadTexture(const std::string& path, Size* size) override {
        const uint32_t id = NullRenderBackend::loadTexture(path, size);
        if (id == 0) return 0;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        names[id] = name;
        pending.push_back(id);
        events.push_back("load " + name);
        return id;
    }
    void destroyTexture(uint32_t id) override {
        if (names.count(id)) events.push_back("destroy " + names[id]);
        std::erase(pending, id);
        NullRenderBackend::destroyTexture(id);
    }
    void decodePendingTextures(std::vector<uint32_t>* broken) override {
        for (const uint32_t id : pending) {
            events.push_back("decode " + names[id]);
            if (names[id].find("broken-body") != std::string::npos) broken->push_back(id);
        }
        pending.clear();
    }
    // Loaded ahead: one picture a call, whatever the bytes.
    size_t decodeSomePendingTextures(size_t, std::vector<uint32_t>* broken) override {
        if (pending.empty()) return 0;
        const uint32_t first = pending.front();
        pending.erase(pending.begin());
        events.push_back("decode ahead " + names[first]);
        if (names[first].find("broken-body") != std::string::npos) broken->push_back(first);
        return pending.size();
    }
    std::vector<eng::DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<eng::DrawCommand> commands;
    std::map<uint32_t, std::string> names;
    std::vector<uint32_t> pending;
    std::vector<std::string> events;
};

// The engine on the recording backend, a 768 x 1024 window and an empty running scene.
class Drawing : public ::testing::Test {
protected:
    Drawing() {
        eng::setLogSink([this](const std::string&, const std::string& line) { logs.push_back(line); });
        auto r = std::make_unique<RecordingRender>();
        render = r.get();
        enginetest::addPictures(*render);
        eng::EngineSetup setup;
        startEngine(setup, std::move(r), std::make_unique<eng::NullAudioBackend>());
        eng::View* v = eng::View::createWithName("test");
        v->setFrameSize(768, 1024);
        v->setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
        eng::Director::get()->setView(v);
        scene = eng::Scene::create();
        eng::Director::get()->runWithScene(scene);
    }
    ~Drawing() override {
        eng::stopEngine();
        eng::setLogSink(nullptr);
    }

    void frame() { eng::Director::get()->runFrame(1.0 / 60.0); }
    uint32_t idOf(const std::string& file) { return eng::TextureCache::get()->findImage(file)->backendId(); }
    // Texture ids of the quads drawn, in order.
    std::vector<uint32_t> quadTextures() const {
        std::vector<uint32_t> out;
        for (const auto& c : render->commands)
            for (uint32_t i = 0; i < c.indexCount / 6; ++i) out.push_back(c.texture);
        return out;
    }
    eng::Sprite* sprite(const std::string& file, eng::Node* parent, int z = 0) {
        eng::Sprite* s = eng::Sprite::create(file);
        parent->addChild(s, z);
        return s;
    }

    RecordingRender* render = nullptr;
    eng::Scene* scene = nullptr;
    std::vector<std::string> logs;
};

TEST_F(Drawing, ChildrenDrawByZThenArrivalNegativeZBeforeTheParent) {
    eng::Sprite* parent = sprite("square100.png", scene);
    parent->setPosition(384, 512);  // children sit on its corner: keep them on the screen
    sprite("red.png", parent, 2);
    sprite("green.png", parent, 0);
    sprite("blue.png", parent, -1);
    sprite("box100x50.png", parent, 0);  // same z as green, added later: after it
    sprite("wide.png", parent, -1);      // same z as blue, added later
    frame();
    EXPECT_EQ(quadTextures(), (std::vector<uint32_t>{idOf("blue.png"), idOf("wide.png"), idOf("square100.png"),
                                                     idOf("green.png"), idOf("box100x50.png"), idOf("red.png")}));
}

TEST_F(Drawing, ReorderingMovesAChildAndKeepsTiesInArrivalOrder) {
    eng::Sprite* a = sprite("red.png", scene);
    sprite("green.png", scene);
    sprite("blue.png", scene);
    a->setLocalZOrder(1);
    frame();
    EXPECT_EQ(quadTextures(), (std::vector<uint32_t>{idOf("green.png"), idOf("blue.png"), idOf("red.png")}));
    EXPECT_EQ(scene->getChildren().back(), a);
}

TEST_F(Drawing, InvisibleNodesHideTheirChildrenAndOpacityDoesNotCascade) {
    eng::Sprite* hidden = sprite("red.png", scene);
    sprite("green.png", hidden);
    hidden->setVisible(false);
    eng::Sprite* faded = sprite("square100.png", scene);
    faded->setPosition(384, 512);
    faded->setOpacity(128);
    eng::Sprite* child = sprite("blue.png", faded);
    frame();
    ASSERT_EQ(quadTextures(), (std::vector<uint32_t>{idOf("square100.png"), idOf("blue.png")}));
    EXPECT_EQ(render->vertices[0].a, 128);
    EXPECT_EQ(render->vertices[4].a, 255);

    faded->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    frame();
    EXPECT_EQ(render->vertices[4].a, 64);
}

TEST_F(Drawing, SpriteQuadKeepsTheFullAffineWorldTransform) {
    // A turned child of a non-uniformly scaled parent is sheared; the quad must stay a
    // parallelogram, not an upright box.
    eng::Node* parent = eng::Node::create();
    parent->setPosition(300, 500);
    parent->setScale(2, 1);
    scene->addChild(parent);
    eng::Sprite* s = sprite("square100.png", parent);
    s->setAnchorPoint(Vec2(0, 0));
    s->setRotation(45);
    frame();
    ASSERT_EQ(render->vertices.size(), 4u);
    const float h = 70.7107f;
    // Design corners (bottom-left, bottom-right, top-right, top-left), then y flipped for the window.
    const Vec2 design[4] = {{300, 500}, {300 + 2 * h, 500 - h}, {300 + 4 * h, 500}, {300 + 2 * h, 500 + h}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(render->vertices[i].x, design[i].x, 0.01) << i;
        EXPECT_NEAR(render->vertices[i].y, 1024 - design[i].y, 0.01) << i;
    }
}

TEST_F(Drawing, WindowPixelsFollowTheFrameSize) {
    eng::Director::get()->getView()->setFrameSize(384, 2048);
    eng::Sprite* s = sprite("red.png", scene);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(100, 100);
    frame();
    ASSERT_EQ(render->vertices.size(), 4u);
    EXPECT_NEAR(render->vertices[0].x, 50, 1e-3);
    EXPECT_NEAR(render->vertices[0].y, 2048 - 200, 1e-3);
    EXPECT_NEAR(render->vertices[2].x, 55, 1e-3);
    EXPECT_NEAR(render->vertices[2].y, 2048 - 220, 1e-3);
}

TEST_F(Drawing, FlipsSwapTextureCoordinates) {
    struct Case {
        bool flipX, flipY;
        Vec2 bottomLeftUv, topRightUv;
    } cases[] = {{false, false, {0, 1}, {1, 0}},
                 {true, false, {1, 1}, {0, 0}},
                 {false, true, {0, 0}, {1, 1}},
                 {true, true, {1, 0}, {0, 1}}};
    eng::Sprite* s = sprite("red.png", scene);
    for (const Case& c : cases) {
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        frame();
        ASSERT_EQ(render->vertices.size(), 4u);
        EXPECT_EQ(Vec2(render->vertices[0].u, render->vertices[0].v), c.bottomLeftUv);
        EXPECT_EQ(Vec2(render->vertices[2].u, render->vertices[2].v), c.topRightUv);
    }
}

TEST_F(Drawing, ConsecutiveQuadsOfOneTextureAndBlendShareACommand) {
    for (int i = 0; i < 3; ++i) sprite("red.png", scene);
    sprite("green.png", scene);
    sprite("red.png", scene);
    eng::Sprite* glow = sprite("red.png", scene);
    glow->setAdditive(true);
    frame();
    ASSERT_EQ(render->commands.size(), 4u);
    EXPECT_EQ(render->commands[0].indexCount, 18u);
    EXPECT_EQ(render->commands[1].texture, idOf("green.png"));
    EXPECT_EQ(render->commands[2].blend, eng::BlendMode::Alpha);
    EXPECT_EQ(render->commands[3].blend, eng::BlendMode::Additive);
    EXPECT_EQ(eng::Director::get()->lastDrawCalls(), 4);
    EXPECT_EQ(eng::Director::get()->lastQuadCount(), 6u);
}

TEST_F(Drawing, QuadsWhollyBesideTheScreenAreLeftOutAndCommandsIndexTheirOwnVertices) {
    // Parked off each edge, straddling or touching an edge, and far away turned.
    struct Case {
        Vec2 at;
        float rotation;
        bool drawn;
    } cases[] = {
        {{-6, 512}, 0, false},    {{774, 512}, 0, false}, {{384, -6}, 0, false}, {{384, 1030}, 0, false},
        {{-4, 512}, 0, true},     {{384, 1028}, 0, true}, {{-5, 512}, 0, true},  {{2000, 2000}, 45, false},
        {{-6, 512}, 45, true},
    };
    for (const Case& c : cases) {
        eng::Sprite* s = sprite("red.png", scene);  // 10 x 10
        s->setPosition(c.at);
        s->setRotation(c.rotation);
        frame();
        EXPECT_EQ(render->vertices.size(), c.drawn ? 4u : 0u) << c.at.x << ", " << c.at.y << " turned " << c.rotation;
        scene->removeChild(s);
    }

    // Three commands: each one's indices count from its own first vertex.
    for (const char* file : {"red.png", "red.png", "green.png", "red.png"}) sprite(file, scene)->setPosition(100, 100);
    frame();
    ASSERT_EQ(render->commands.size(), 3u);
    const uint32_t firsts[] = {0, 8, 12}, counts[] = {8, 4, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(render->commands[i].firstVertex, firsts[i]);
        EXPECT_EQ(render->commands[i].vertexCount, counts[i]);
    }
    EXPECT_EQ(render->indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(eng::Director::get()->lastQuadCount(), 4u);
}

TEST_F(Drawing, ImageMenuItemOpacityReachesItsPicture) {
    eng::ImageMenuItem* dim = eng::ImageMenuItem::create("square100.png", "square100.png", nullptr);
    dim->setOpacity(150);
    scene->addChild(eng::Menu::create({dim}));
    frame();
    ASSERT_EQ(render->vertices.size(), 4u);
    EXPECT_EQ(render->vertices[0].a, 150);
    dim->setOpacity(0);
    frame();
    EXPECT_TRUE(render->vertices.empty());
}

TEST_F(Drawing, ColorLayerIsOneUntexturedQuadWithItsAlphaTimesOpacity) {
    eng::ColorLayer* c = eng::ColorLayer::create(eng::Color4B{10, 20, 30, 200});
    c->setOpacity(128);
    scene->addChild(c);
    frame();
    ASSERT_EQ(render->commands.size(), 1u);
    EXPECT_EQ(render->commands[0].texture, 0u);
    EXPECT_EQ(render->vertices[0].r, 10);
    EXPECT_EQ(render->vertices[0].a, 100);
    // It covers the whole window.
    EXPECT_NEAR(render->vertices[2].x, 768, 1e-3);
    EXPECT_NEAR(render->vertices[2].y, 0, 1e-3);
}

TEST_F(Drawing, LabelTakesTheRenderedSizeAndRendersAgainOnlyWhenChanged) {
    eng::Label* l = eng::Label::create("Rate", "fonts/test.ttf", 20);
    scene->addChild(l);
    const Size first = l->getContentSize();
    EXPECT_GT(first.width, 0);
    EXPECT_GT(first.height, 0);
    frame();
    const size_t textures = render->liveTextures();
    frame();
    EXPECT_EQ(render->liveTextures(), textures);
    l->setString("Rate us now");
    EXPECT_GT(l->getContentSize().width, first.width);
    EXPECT_EQ(render->liveTextures(), textures);  // the old text's texture was given back
    l->setString("");
    frame();
    EXPECT_EQ(l->getContentSize(), Size());
    EXPECT_TRUE(render->commands.empty());
}

TEST_F(Drawing, UnusableFontLogsOnceAndDrawsNothing) {
    eng::Label* a = eng::Label::create("one", "fonts/broken.ttf", 20);
    eng::Label* b = eng::Label::create("two", "fonts/broken.ttf", 20);
    scene->addChild(a);
    scene->addChild(b);
    frame();
    EXPECT_EQ(a->getContentSize(), Size());
    EXPECT_TRUE(render->commands.empty());
    int lines = 0;
    for (const auto& l : logs) lines += l == "cannot load font: fonts/broken.ttf";
    EXPECT_EQ(lines, 1);
}

TEST_F(Drawing, NullChildrenAndSecondParentsAreRefusedWithALogLine) {
    logs.clear();
    scene->addChild(nullptr);
    scene->addChild(nullptr, 3, 4);
    eng::Node* n = eng::Node::create();
    eng::Node* other = eng::Node::create();
    scene->addChild(n);
    other->addChild(n);
    n->addChild(scene);  // a cycle
    EXPECT_EQ(logs.size(), 4u);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(n->getParent(), scene);
    EXPECT_EQ(n->getChildrenCount(), 0u);
}

TEST_F(Drawing, MissingPictureLogsOnceAndGivesAnEmptySprite) {
    eng::Sprite* a = sprite("no_such_picture.png", scene);
    eng::Sprite* b = sprite("no_such_picture.png", scene);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    frame();
    EXPECT_EQ(a->getContentSize(), Size());
    EXPECT_EQ(a->getBoundingBox().size, Size());
    EXPECT_TRUE(render->commands.empty());
    int lines = 0;
    for (const auto& l : logs) lines += l == "cannot load image: no_such_picture.png";
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(a->getFileName(), "no_such_picture.png");
}

TEST_F(Drawing, PicturesLoadOnceAndChangingThePictureKeepsTheFirstSize) {
    eng::Sprite* a = sprite("box100x50.png", scene);
    sprite("box100x50.png", scene);
    EXPECT_EQ(eng::TextureCache::get()->textureCount(), 1u);
    EXPECT_EQ(render->liveTextures(), 1u);
    EXPECT_EQ(a->getContentSize(), Size(100, 50));
    a->setTexture("wide.png");
    EXPECT_EQ(a->getContentSize(), Size(100, 50));
    EXPECT_EQ(a->getFileName(), "wide.png");
    frame();
    EXPECT_EQ(render->commands.at(0).texture, idOf("wide.png"));
    // A missing picture blanks the sprite but keeps its size and logs its name.
    a->setTexture("gone.png");
    EXPECT_EQ(a->getContentSize(), Size(100, 50));
    EXPECT_EQ(a->getTexture(), nullptr);
    EXPECT_EQ(logs.back(), "cannot load image: gone.png");
}

TEST_F(Drawing, UnusedTexturesAreDroppedFromTheCache) {
    eng::Sprite* a = sprite("red.png", scene);
    sprite("green.png", scene);
    a->removeFromParent();
    frame();  // the removed sprite dies at the end of the frame
    eng::TextureCache::get()->removeUnusedTextures();
    EXPECT_EQ(eng::TextureCache::get()->textureCount(), 1u);
    EXPECT_EQ(eng::TextureCache::get()->findImage("red.png"), nullptr);
    EXPECT_EQ(render->liveTextures(), 1u);
    EXPECT_EQ(eng::TextureCache::get()->bytesInUse(), 10u * 10u * 4u);
}


TEST_F(Drawing, AScreenChangeDropsThePicturesOnlyTheOldScreenShowed) {
    eng::TextureCache::get()->setKeptUnusedBytes(0);
    sprite("red.png", scene);
    sprite("green.png", scene);
    // Kept outside any scene by its owner: stays.
    eng::Sprite* held = eng::Sprite::create("blue.png");
    held->retain();
    frame();
    eng::Scene* next = eng::Scene::create();
    sprite("green.png", next);  // shared with the old screen: not decoded again
    sprite("wide.png", next);
    const uint32_t green = idOf("green.png");
    eng::Director::get()->replaceScene(next);
    frame();
    eng::TextureCache* cache = eng::TextureCache::get();
    EXPECT_EQ(cache->findImage("red.png"), nullptr);
    ASSERT_NE(cache->findImage("green.png"), nullptr);
    EXPECT_EQ(idOf("green.png"), green);
    EXPECT_NE(cache->findImage("wide.png"), nullptr);
    EXPECT_NE(cache->findImage("blue.png"), nullptr);
    EXPECT_EQ(cache->textureCount(), 3u);
    EXPECT_EQ(render->liveTextures(), 3u);
    // Coming back decodes the dropped picture again, and it draws.
    eng::Scene* back = eng::Scene::create();
    sprite("red.png", back)->setPosition(384, 512);
    eng::Director::get()->replaceScene(back);
    frame();
    ASSERT_NE(cache->findImage("red.png"), nullptr);
    ASSERT_EQ(render->commands.size(), 1u);
    EXPECT_EQ(render->commands[0].texture, idOf("red.png"));
    held->release();
}

TEST_F(Drawing, AScreenChangeKeepsTheMostRecentlyAskedForUnusedPicturesWithinTheBudget) {
    eng::TextureCache* cache = eng::TextureCache::get();
    // Room for one 10 x 10 picture left unused.
    cache->setKeptUnusedBytes(10 * 10 * 4);
    sprite("red.png", scene);
    sprite("blue.png", scene);
    sprite("green.png", scene);  // asked for last
    frame();
    const uint32_t green = idOf("green.png");
    eng::Scene* next = eng::Scene::create();
    sprite("wide.png", next);
    eng::Director::get()->replaceScene(next);
    frame();
    EXPECT_EQ(cache->findImage("red.png"), nullptr);
    EXPECT_EQ(cache->findImage("blue.png"), nullptr);
    ASSERT_NE(cache->findImage("green.png"), nullptr);
    EXPECT_NE(cache->findImage("wide.png"), nullptr);
    EXPECT_EQ(render->liveTextures(), 2u);
    // Going back finds the kept one as it was, not decoded again.
    eng::Scene* back = eng::Scene::create();
    sprite("green.png", back);
    eng::Director::get()->replaceScene(back);
    frame();
    EXPECT_EQ(idOf("green.png"), green);
    // wide.png is now the one left unused, and at 200 x 40 it is larger than the whole budget.
    EXPECT_EQ(cache->findImage("wide.png"), nullptr);
}

TEST_F(Drawing, AScreenChangeKeepsForTheWayBackOnlyWhatTheScreenLeftShowed) {
    // The budget has room for everything: what goes, goes by the rule alone.
    eng::TextureCache* cache = eng::TextureCache::get();
    cache->setKeptUnusedBytes(size_t{1} << 20);
    sprite("red.png", scene);
    sprite("blue.png", scene)->setTexture("green.png");  // blue is replaced while the screen runs
    frame();
    eng::Scene* next = eng::Scene::create();
    sprite("wide.png", next);
    eng::Director::get()->replaceScene(next);
    frame();
    EXPECT_EQ(cache->findImage("blue.png"), nullptr);
    EXPECT_NE(cache->findImage("red.png"), nullptr);
    EXPECT_NE(cache->findImage("green.png"), nullptr);
    // One screen further on, the first screen's pictures are not on the way back any more.
    eng::Scene* third = eng::Scene::create();
    sprite("red.png", third);
    eng::Director::get()->replaceScene(third);
    frame();
    EXPECT_NE(cache->findImage("red.png"), nullptr);  // in use again
    EXPECT_EQ(cache->findImage("green.png"), nullptr);
    EXPECT_NE(cache->findImage("wide.png"), nullptr);
    EXPECT_EQ(render->liveTextures(), 2u);
}

TEST_F(Drawing, AScreenChangeDecodesTheNewScreensPicturesOnlyAfterTheOldScreensWent) {
    eng::TextureCache::get()->setKeptUnusedBytes(0);
    sprite("red.png", scene);
    frame();
    eng::Scene* next = eng::Scene::create();
    sprite("wide.png", next)->setPosition(384, 512);
    eng::Director::get()->replaceScene(next);
    frame();
    // Built while the old screen ran, decoded after it was let go, drawn in that same frame.
    EXPECT_EQ(render->events, (std::vector<std::string>{"load red.png", "decode red.png", "load wide.png",
                                                        "destroy red.png", "decode wide.png"}));
    ASSERT_EQ(render->commands.size(), 1u);
    EXPECT_EQ(render->commands[0].texture, idOf("wide.png"));
}

TEST_F(Drawing, PicturesLoadedAheadDecodeAFewAFrameAndTheNextScreenChangeTakesWhatItShows) {
    eng::TextureCache* cache = eng::TextureCache::get();
    cache->setKeptUnusedBytes(size_t{1} << 20);
    render->addVirtualImage("wide2.png", 200, 40);
    sprite("red.png", scene);
    sprite("green.png", scene);
    frame();
    eng::Scene* hub = eng::Scene::create();
    eng::Sprite* flap = sprite("wide.png", hub);
    eng::Director::get()->replaceScene(hub);
    frame();
    // A frame of an animation the hub shows from time to time.
    flap->setTexture("wide2.png");
    frame();
    flap->setTexture("wide.png");
    frame();
    render->events.clear();
    // Ahead of a screen showing green (kept for the way back), blue and a button: the other
    // way-back picture goes first, not the hub's frame; the rest are decoded one a frame.
    cache->loadAhead({"green.png", "blue.png", "button.png"});
    EXPECT_NE(cache->findImage("wide2.png"), nullptr) << "the running screen asked for it";
    frame();
    EXPECT_EQ(render->events, (std::vector<std::string>{"destroy red.png", "load blue.png", "load button.png",
                                                        "decode ahead blue.png"}));
    render->events.clear();
    // The screen takes green and blue and a picture nobody listed; what is left decodes at once,
    // and the listed picture it did not take goes with the switch.
    eng::Scene* next = eng::Scene::create();
    sprite("green.png", next);
    sprite("blue.png", next);
    sprite("square100.png", next);
    eng::Director::get()->replaceScene(next);
    frame();
    ASSERT_EQ(render->events.size(), 4u);
    EXPECT_EQ(render->events.front(), "load square100.png");
    std::vector<std::string> gone(render->events.begin() + 1, render->events.end() - 1);
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(gone, (std::vector<std::string>{"destroy button.png", "destroy wide2.png"}));
    EXPECT_EQ(render->events.back(), "decode square100.png");
    EXPECT_NE(cache->findImage("wide.png"), nullptr) << "the hub stays for the way back";
    render->events.clear();
    sprite("red.png", next);
    frame();
    EXPECT_EQ(render->events, (std::vector<std::string>{"load red.png", "decode red.png"}))
        << "decoded whole again once the switch is past";
    // And once all that was loaded ahead is decoded.
    cache->loadAhead({"box100x50.png"});
    frame();
    render->events.clear();
    sprite("square100.png", next)->setTexture("button_on.png");
    frame();
    EXPECT_EQ(render->events, (std::vector<std::string>{"load button_on.png", "decode button_on.png"}));
}

TEST_F(Drawing, PicturesLoadedAheadKeepingTheWayBackGoWithTheNextLoadAheadUnlessABuildTookThem) {
    eng::TextureCache* cache = eng::TextureCache::get();
    cache->setKeptUnusedBytes(size_t{1} << 20);
    sprite("red.png", scene);
    frame();
    eng::Scene* hub = eng::Scene::create();
    sprite("wide.png", hub);
    eng::Director::get()->replaceScene(hub);
    frame();
    // Screens the hub opens at once: red, kept for the way back, stays.
    cache->loadAhead({"green.png", "blue.png"}, eng::WayBack::Keep);
    frame();
    frame();
    EXPECT_NE(cache->findImage("red.png"), nullptr);
    // A popup of the hub takes blue, and closes again.
    eng::Sprite* popup = sprite("blue.png", hub);
    frame();
    popup->removeFromParent();
    frame();
    render->events.clear();
    // A stage is tapped: the way back and what was loaded ahead for nothing go; blue, which the
    // hub itself asked for, stays.
    cache->loadAhead({"button.png"});
    EXPECT_EQ(cache->findImage("red.png"), nullptr);
    EXPECT_EQ(cache->findImage("green.png"), nullptr);
    EXPECT_NE(cache->findImage("blue.png"), nullptr);
    EXPECT_NE(cache->findImage("wide.png"), nullptr);
}

TEST_F(Drawing, APictureLetGoWhenUnusedGoesAtOnceAndIsLoadedAgainWhenAskedFor) {
    eng::TextureCache* cache = eng::TextureCache::get();
    eng::Sprite* worn = sprite("red.png", scene);
    eng::Sprite* other = sprite("blue.png", scene);
    frame();
    worn->setTexture("green.png");
    cache->removeTextureIfUnused("red.png");
    cache->removeTextureIfUnused("blue.png");  // still shown
    EXPECT_EQ(cache->findImage("red.png"), nullptr);
    EXPECT_EQ(cache->findImage("blue.png"), other->getTexture());
    frame();
    render->events.clear();
    worn->setTexture("red.png");
    frame();
    EXPECT_EQ(render->events, (std::vector<std::string>{"load red.png", "decode red.png"}));
}

TEST_F(Drawing, APictureWhosePixelsCannotBeDecodedIsLoggedOnceAndDrawsNothing) {
    render->addVirtualImage("broken-body.png", 30, 20);
    eng::Sprite* broken = sprite("broken-body.png", scene);
    broken->setPosition(384, 512);
    sprite("red.png", scene)->setPosition(100, 100);
    frame();
    frame();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "cannot load image: broken-body.png"), 1);
    EXPECT_EQ(broken->getContentSize(), Size(30, 20));  // sized by its header, as it was made
    ASSERT_EQ(render->commands.size(), 1u);
    EXPECT_EQ(render->commands[0].texture, idOf("red.png"));
    EXPECT_EQ(eng::TextureCache::get()->findImage("broken-body.png"), nullptr);
    EXPECT_EQ(render->liveTextures(), 1u);
    // Asked for again, it is not read again and not logged again.
    sprite("broken-body.png", scene);
    frame();
    EXPECT_EQ(std::count(render->events.begin(), render->events.end(), "load broken-body.png"), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "cannot load image: broken-body.png"), 1);
}

}  // namespace
