// atlas_test.cpp — small pictures on shared atlas pages: batching, edges, pages given back.
#include <gtest/gtest.h>

#include <string>

#include "sdl_support.h"

namespace {

using namespace eng;

// A w x h picture of one colour, written into the shared resource folder once.
void writePicture(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const std::string path = sdltest::resourceDir() + "/" + name;
    sdl::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = 255;
    }
    ASSERT_TRUE(sdl::savePng(path, img));
}

Sprite* addSprite(Scene* scene, const char* file, float x, float y, float scale = 1.0f) {
    Sprite* s = Sprite::create(file);
    s->setPosition(x, y);
    s->setScale(scale);
    scene->addChild(s);
    return s;
}

TEST(Atlas, SmallPicturesOfOnePageBatchAndLargeOnesDrawAlone) {
    writePicture("atlas_large.png", 600, 600, 200, 200, 200);
    sdltest::SdlEngine engine;
    Scene* scene = Scene::create();
    // card and dot run together; the large picture has a texture of its own and splits the runs.
    const char* order[] = {"card.png", "dot.png", "card.png", "atlas_large.png", "dot.png", "card.png"};
    float x = 100;
    for (const char* file : order) {
        addSprite(scene, file, x, 500, 0.2f);
        x += 100;
    }
    engine.run(scene);
    EXPECT_EQ(Director::get()->lastQuadCount(), 6u);
    EXPECT_EQ(Director::get()->lastDrawCalls(), 3);
    EXPECT_EQ(engine.renderer().atlasPages(), 1u);
}

TEST(Atlas, EdgesSampleTheirOwnPixelsNotTheNeighbours) {
    // Blue goes on the page first, red right beside it; red drawn fifty times its size must show
    // no blue at its border, as a texture of its own would (edges clamp).
    writePicture("atlas_blue.png", 4, 4, 0, 0, 255);
    writePicture("atlas_red.png", 4, 4, 255, 0, 0);
    sdltest::SdlEngine engine;
    Scene* scene = Scene::create();
    addSprite(scene, "atlas_blue.png", 40, 40);
    Sprite* red = addSprite(scene, "atlas_red.png", 384, 512, 50.0f);
    engine.run(scene);
    ASSERT_EQ(engine.renderer().atlasPages(), 1u);
    const sdl::Image shot = engine.screenshot();
    const Rect box = red->getBoundingBox();  // 200 x 200 around the middle
    const int left = static_cast<int>(box.minX()) + 1, right = static_cast<int>(box.maxX()) - 2;
    const int top = 1024 - static_cast<int>(box.maxY()) + 1, bottom = 1024 - static_cast<int>(box.minY()) - 2;
    for (const auto& [px, py] : {std::pair{left, 512}, std::pair{right, 512}, std::pair{384, top},
                                 std::pair{384, bottom}, std::pair{left, top}, std::pair{right, bottom}}) {
        const sdltest::Rgba p = sdltest::pixel(shot, px, py);
        EXPECT_GE(p.r, 250) << px << ", " << py;
        EXPECT_LE(p.b, 4) << px << ", " << py;
    }
}

TEST(Atlas, APageGoesWithItsLastPicture) {
    sdltest::SdlEngine engine;
    sdl::SdlRenderer& r = engine.renderer();
    ASSERT_TRUE(r.ready());
    const size_t pages = r.atlasPages(), bytes = r.textureBytes();
    Size size;
    const uint32_t card = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    const uint32_t dot = r.loadTexture(sdltest::resourceDir() + "/dot.png", &size);
    ASSERT_NE(card, 0u);
    ASSERT_NE(dot, 0u);
    EXPECT_EQ(r.atlasPages(), pages + 1);
    EXPECT_GT(r.textureBytes(), bytes);
    r.destroyTexture(card);
    EXPECT_EQ(r.atlasPages(), pages + 1);  // the disc is still on it
    r.destroyTexture(dot);
    EXPECT_EQ(r.atlasPages(), pages);
    EXPECT_EQ(r.textureBytes(), bytes);
}

}  // namespace
