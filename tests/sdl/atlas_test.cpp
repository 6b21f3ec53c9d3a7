// atlas_test.cpp — small pictures on shared atlas pages as the renderer draws them: batching,
// edges, page textures given back and made anew (where pictures go is tests/atlas/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/director.h"
#include "eng/sprite.h"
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

// A w x h picture whose red and green step steeply across and down it, blue naming it: a
// picture drawn from the wrong place, shifted by a pixel or flipped, shows.
void writePattern(const std::string& name, int w, int h, uint8_t blue) {
    sdl::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37);
            p[1] = static_cast<uint8_t>(y * 53);
            p[2] = blue;
            p[3] = 255;
        }
    }
    ASSERT_TRUE(sdl::savePng(sdltest::resourceDir() + "/" + name, img));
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

TEST(Atlas, APageGoesWithItsLastPictureDecodedOrNot) {
    sdltest::SdlEngine engine;
    sdl::SdlRenderer& r = engine.renderer();
    ASSERT_TRUE(r.ready());
    const size_t pages = r.atlasPages(), bytes = r.textureBytes();
    Size size;
    const uint32_t card = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    const uint32_t dot = r.loadTexture(sdltest::resourceDir() + "/dot.png", &size);
    ASSERT_NE(card, 0u);
    ASSERT_NE(dot, 0u);
    r.decodePendingTextures(nullptr);
    EXPECT_EQ(r.atlasPages(), pages + 1);
    EXPECT_GT(r.textureBytes(), bytes);
    r.destroyTexture(card);
    EXPECT_EQ(r.atlasPages(), pages + 1);  // the disc is still on it
    r.destroyTexture(dot);
    EXPECT_EQ(r.atlasPages(), pages);
    EXPECT_EQ(r.textureBytes(), bytes);
    // The same for pictures placed (their page made) but not decoded yet.
    const uint32_t card2 = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    const uint32_t dot2 = r.loadTexture(sdltest::resourceDir() + "/dot.png", &size);
    r.decodeSomePendingTextures(1, nullptr);  // places both and makes their page, decodes neither
    ASSERT_EQ(r.pendingTextures(), 2u);
    EXPECT_EQ(r.atlasPages(), pages + 1);
    r.destroyTexture(card2);
    EXPECT_EQ(r.atlasPages(), pages + 1);
    r.destroyTexture(dot2);
    EXPECT_EQ(r.atlasPages(), pages);
    EXPECT_EQ(r.textureBytes(), bytes);
    EXPECT_EQ(r.pendingTextures(), 0u);
}

TEST(Atlas, APageIsAsTallAsItsBatchNeedsAndLaterPicturesTakeANewOne) {
    // Eight 500 x 500 pictures decoded together fill two shelves, so their page is made 1024 rows
    // tall at once. A ninth decoded later has no room left there and gets a page of its own:
    // pages never grow.
    const uint8_t colours[9][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0}, {255, 0, 255},
                                   {0, 255, 255}, {128, 0, 0},   {0, 128, 0},     {0, 0, 128}};
    for (int i = 0; i < 9; ++i) {
        writePicture("atlas_grow_" + std::to_string(i) + ".png", 500, 500, colours[i][0], colours[i][1],
                     colours[i][2]);
    }
    sdltest::SdlEngine engine;
    sdl::SdlRenderer& r = engine.renderer();
    ASSERT_TRUE(r.ready());
    const size_t bytes = r.textureBytes();
    Scene* scene = Scene::create();
    auto add = [&](int i) {
        const std::string file = "atlas_grow_" + std::to_string(i) + ".png";
        addSprite(scene, file.c_str(), 40.0f + 80.0f * static_cast<float>(i), 512, 0.1f);
    };
    for (int i = 0; i < 8; ++i) add(i);
    EXPECT_EQ(r.textureBytes(), bytes) << "nothing made before the batch is decoded";
    r.decodePendingTextures(nullptr);
    EXPECT_EQ(r.atlasPages(), 1u);
    EXPECT_EQ(r.textureBytes() - bytes, 2048u * 1024u * 4u);
    engine.run(scene);
    EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
    add(8);
    r.decodePendingTextures(nullptr);
    EXPECT_EQ(r.atlasPages(), 2u);
    EXPECT_EQ(r.textureBytes() - bytes, 2048u * (1024u + 512u) * 4u);
    engine.frames(1);
    EXPECT_EQ(Director::get()->lastDrawCalls(), 2);
    const sdl::Image shot = engine.screenshot();
    for (int i = 0; i < 9; ++i) {
        const sdltest::Rgba p = sdltest::pixel(shot, 40 + 80 * i, 512);
        EXPECT_EQ(p.r, colours[i][0]) << "picture " << i;
        EXPECT_EQ(p.g, colours[i][1]) << "picture " << i;
        EXPECT_EQ(p.b, colours[i][2]) << "picture " << i;
    }
}

TEST(Atlas, PicturesPackedBesideEachOtherDrawTheirOwnPixels) {
    // A 500 x 500 picture and eighteen 250 x 100 in rows beside it (how they pack is the atlas
    // test's): each draws its own pixels from its place on the one page.
    writePicture("atlas_big.png", 500, 500, 7, 8, 9);
    for (int i = 0; i < 18; ++i) writePicture("atlas_strip_" + std::to_string(i) + ".png", 250, 100, 10 * i, 200, 50);
    sdltest::SdlEngine engine;
    Scene* scene = Scene::create();
    for (int i = 0; i < 18; ++i) {
        const std::string file = "atlas_strip_" + std::to_string(i) + ".png";
        addSprite(scene, file.c_str(), 40.0f + 40.0f * static_cast<float>(i), 300, 0.1f);
    }
    addSprite(scene, "atlas_big.png", 384, 700, 0.1f);
    engine.run(scene);
    EXPECT_EQ(engine.renderer().atlasPages(), 1u);
    EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
    const sdl::Image shot = engine.screenshot();
    for (int i = 0; i < 18; ++i) {
        const sdltest::Rgba p = sdltest::pixel(shot, 40 + 40 * i, 1024 - 300);
        EXPECT_EQ(p.r, 10 * i) << "strip " << i;
        EXPECT_EQ(p.g, 200) << "strip " << i;
    }
    const sdltest::Rgba p = sdltest::pixel(shot, 384, 1024 - 700);
    EXPECT_EQ(p.r, 7);
    EXPECT_EQ(p.b, 9);
}

TEST(Atlas, PicturesLoadedAheadTakeAFewFramesArePackedAsOneBatchAndDrawWhenAskedFirst) {
    // Eight 500 x 500 pictures loaded ahead of a screen: the frame after, their page is made as
    // tall as all eight need (1024 rows) and nothing more; from then on each frame starts two
    // decoding on threads of their own, and makes the textures of those started three frames
    // before. Drawn before then, a picture is waited for.
    const uint8_t colours[8][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},   {255, 255, 0},
                                   {255, 0, 255}, {0, 255, 255}, {128, 0, 0}, {0, 128, 0}};
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("atlas_ahead_" + std::to_string(i) + ".png");
        writePicture(names.back(), 500, 500, colours[i][0], colours[i][1], colours[i][2]);
    }
    sdltest::SdlEngine engine;
    sdl::SdlRenderer& r = engine.renderer();
    ASSERT_TRUE(r.ready());
    Scene* scene = Scene::create();
    engine.run(scene);
    const size_t pages = r.atlasPages(), bytes = r.textureBytes();
    TextureCache::get()->loadAhead(names);
    EXPECT_EQ(r.pendingTextures(), 8u);
    engine.frames(1);
    EXPECT_EQ(r.pendingTextures(), 8u) << "making the page was that frame's work";
    EXPECT_EQ(r.atlasPages(), pages + 1);
    EXPECT_EQ(r.textureBytes() - bytes, 2048u * 1024u * 4u);
    engine.frames(3);
    EXPECT_EQ(r.pendingTextures(), 8u) << "six started, none made yet";
    engine.frames(1);
    EXPECT_EQ(r.pendingTextures(), 6u);
    // 5 and 7 are still decoding when drawn.
    addSprite(scene, names[5].c_str(), 200, 512, 0.2f);
    addSprite(scene, names[7].c_str(), 500, 512, 0.2f);
    engine.frames(1);
    EXPECT_EQ(r.pendingTextures(), 2u);
    const sdl::Image shot = engine.screenshot();
    for (const auto& [i, x] : {std::pair{5, 200}, std::pair{7, 500}}) {
        const sdltest::Rgba p = sdltest::pixel(shot, x, 512);
        EXPECT_EQ(p.r, colours[i][0]) << "picture " << i;
        EXPECT_EQ(p.g, colours[i][1]) << "picture " << i;
        EXPECT_EQ(p.b, colours[i][2]) << "picture " << i;
    }
    engine.frames(2);
    EXPECT_EQ(r.pendingTextures(), 0u);
    EXPECT_EQ(r.atlasPages(), pages + 1) << "all eight on the page made for them";
    EXPECT_EQ(r.textureBytes() - bytes, 2048u * 1024u * 4u);
}

using LargePictures = sdltest::RendererTest;

TEST_F(LargePictures, APictureOfOneColourIsKeptAsOneTexel) {
    // A full-screen dimming layer, 768 x 1024 of one colour, drawn over a white one: both show
    // the same everywhere, edges too, from 4 bytes each instead of 3 MB.
    writePicture("atlas_white.png", 768, 1024, 255, 255, 255);
    writePicture("atlas_one_colour.png", 768, 1024, 20, 60, 200);
    Scene* scene = Scene::create();
    addSprite(scene, "atlas_white.png", 384, 512);
    Sprite* layer = addSprite(scene, "atlas_one_colour.png", 384, 512, 0.5f);
    layer->setOpacity(128);
    engine.run(scene);
    EXPECT_EQ(r.textureBytes(), 2u * 4u);
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    const sdl::Image shot = engine.screenshot();
    for (const auto& [x, y] : {std::pair{384, 512}, std::pair{193, 257}, std::pair{574, 766}}) {
        const sdltest::Rgba p = sdltest::pixel(shot, x, y);
        EXPECT_NEAR(p.r, 137, 2) << x << ", " << y;
        EXPECT_NEAR(p.g, 157, 2) << x << ", " << y;
        EXPECT_NEAR(p.b, 227, 2) << x << ", " << y;
    }
    EXPECT_EQ(sdltest::pixel(shot, 180, 512).r, 255);  // outside the layer
}

TEST_F(LargePictures, OnlyTheDrawnPartOfAPictureIsKeptAndItDrawsAsTheWholeDid) {
    // 700 x 600, drawn only in a stepped 300 x 280 block (a shift by a texel shows). Its
    // reference has one texel of alpha 1 in two far corners, so all of it is kept: drawn turned,
    // scaled, flipped and partly off the screen, both must look the same.
    const auto write = [](const std::string& name, bool corners) {
        sdl::Image img;
        img.width = 700;
        img.height = 600;
        img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 0);
        for (int y = 150; y < 430; ++y) {
            for (int x = 100; x < 400; ++x) {
                uint8_t* p = img.at(x, y);
                p[0] = static_cast<uint8_t>(x * 37);
                p[1] = static_cast<uint8_t>(y * 53);
                p[2] = 90;
                p[3] = static_cast<uint8_t>(x < 104 ? 100 : 255);  // a soft left edge
            }
        }
        if (corners) img.at(0, 0)[3] = img.at(699, 599)[3] = 1;
        ASSERT_TRUE(sdl::savePng(sdltest::resourceDir() + "/" + name, img));
    };
    write("large_drawn_part.png", false);
    write("large_whole.png", true);
    struct Case {
        float x, y, rotation, scale;
        bool flipX;
    };
    for (const Case c : {Case{384, 512, 0, 1, false}, Case{400, 500, 33, 0.7f, false}, Case{300, 600, -120, 1.3f, true},
                         Case{60, 980, 10, 1, false}}) {
        SCOPED_TRACE(c.rotation);
        sdl::Image shots[2];
        for (int k = 0; k < 2; ++k) {
            Scene* scene = Scene::create();
            Sprite* s = addSprite(scene, k == 0 ? "large_drawn_part.png" : "large_whole.png", c.x, c.y, c.scale);
            s->setRotation(c.rotation);
            s->setFlippedX(c.flipX);
            engine.run(scene);
            shots[k] = engine.screenshot();
        }
        const sdltest::Difference d = sdltest::compareImages(shots[0], shots[1], 2);
        EXPECT_EQ(d.pixelsOff, 0) << "worst channel off by " << d.worst;
    }
    // What each keeps: the block with two transparent texels around it, and the whole.
    EXPECT_EQ(r.textureBytes(), (304u * 284u + 700u * 600u) * 4u);
}

TEST(Atlas, APageLeftLessThanHalfFullIsEmptiedOntoOneAsTallAsWhatStays) {
    // Eight 500 x 500 pictures make a page of 1024 rows; the two drawn are on its second shelf.
    // When six others go, the two move to a page of 512 rows and draw exactly as before; when
    // only three go, the page is more than half full and stays.
    for (int i = 0; i < 8; ++i) writePattern("atlas_move_" + std::to_string(i) + ".png", 500, 500, static_cast<uint8_t>(30 * i));
    struct Case {
        int leaving;
        unsigned rowsAfter;
    };
    for (const Case c : {Case{6, 512}, Case{3, 1024}}) {
        SCOPED_TRACE(c.leaving);
        sdltest::SdlEngine engine;
        sdl::SdlRenderer& r = engine.renderer();
        ASSERT_TRUE(r.ready());
        const size_t bytes = r.textureBytes();
        Size size;
        std::vector<uint32_t> others;
        for (int i = 0; i < 6; ++i) {
            others.push_back(r.loadTexture(sdltest::resourceDir() + "/atlas_move_" + std::to_string(i) + ".png", &size));
            ASSERT_NE(others.back(), 0u);
        }
        Scene* scene = Scene::create();
        addSprite(scene, "atlas_move_6.png", 384, 768);
        addSprite(scene, "atlas_move_7.png", 384, 256);
        engine.run(scene);
        ASSERT_EQ(r.atlasPages(), 1u);
        ASSERT_EQ(r.textureBytes() - bytes, 2048u * 1024u * 4u);
        const sdl::Image before = engine.screenshot();
        for (int i = 0; i < c.leaving; ++i) r.destroyTexture(others[static_cast<size_t>(i)]);
        engine.frames(sdl::Atlas::kCompactAfterFrames + 1);
        EXPECT_EQ(r.atlasPages(), 1u);
        EXPECT_EQ(r.textureBytes() - bytes, 2048u * c.rowsAfter * 4u);
        EXPECT_EQ(Director::get()->lastDrawCalls(), 1);
        // Sampling the same texels at other page coordinates may round a channel the other way.
        const sdltest::Difference d = sdltest::compareImages(before, engine.screenshot(), 2);
        EXPECT_EQ(d.pixelsOff, 0) << "worst channel off by " << d.worst;
        EXPECT_EQ(sdltest::pixel(before, 384 - 249, 1024 - 768 - 249).b, 180);  // rows from the top
        EXPECT_EQ(sdltest::pixel(before, 384 + 249, 1024 - 256 + 249).b, 210);
    }
}

}  // namespace
