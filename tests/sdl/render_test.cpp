// render_test.cpp — the SDL renderer driven with draw lists directly: geometry calls, blend
// modes, render-target rows, pictures, text, screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "eng/director.h"
#include "eng/sprite.h"
#include "sdl_support.h"
#include "sdl_window.h"

namespace {

using eng::BlendMode;
using eng::Color4B;
using eng::DrawList;
using eng::Vec2;
using sdltest::pixel;

// A rectangle in target pixels (y down on screen), texture v = 0 at its top edge.
void addRect(DrawList& list, uint32_t texture, BlendMode blend, float x0, float y0, float x1, float y1,
             Color4B color) {
    // The corners run bottom left, bottom right, top right, top left on screen, and each pairs
    // with the texture coordinate at the same index. Changing the order of one array alone would
    // turn or mirror the picture.
    const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    list.addQuad(texture, blend, corners, uvs, color);
}

// The identity transform makes the coordinates given to addRect the target's own pixels; w and h
// should match the frame or render target the list is drawn to.
DrawList newList(float w, float h) {
    DrawList list;
    list.reset(w, h, eng::Affine::identity());
    return list;
}

// Each channel is compared by itself, so a pixel passes only if none of the four is off by more
// than the tolerance. The default of 3 absorbs rounding in blending, such as 127 against 128.
bool near(sdltest::Rgba p, sdltest::Rgba want, int tolerance = 3) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance && std::abs(p.a - want.a) <= tolerance;
}

::testing::AssertionResult pixelIs(const eng::sdl::Image& img, int x, int y, sdltest::Rgba want,
                                   int tolerance = 3) {
    // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print the position, the
    // colour found and the colour wanted.
    const sdltest::Rgba p = pixel(img, x, y);
    if (near(p, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.r << "," << p.g << ","
                                         << p.b << "," << p.a << ", expected " << want.r << "," << want.g << ","
                                         << want.b << "," << want.a;
}

using Renderer = sdltest::RendererTest;

TEST_F(Renderer, DrawsEveryCommandAsOneGeometryCallWhereTheVerticesSay) {
    ASSERT_TRUE(r.ready());
    eng::Size size;
    const uint32_t card = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    ASSERT_NE(card, 0u);

    r.beginFrame(768, 1024);
    DrawList list = newList(768, 1024);
    addRect(list, 0, BlendMode::Alpha, 10, 10, 110, 60, {255, 0, 0, 255});
    addRect(list, 0, BlendMode::Alpha, 10, 70, 110, 120, {0, 255, 0, 255});  // same command
    addRect(list, card, BlendMode::Alpha, 200, 100, 264, 196, {255, 255, 255, 255});
    addRect(list, card, BlendMode::Alpha, 300, 100, 364, 196, {255, 255, 255, 255});
    addRect(list, 0, BlendMode::Additive, 10, 300, 110, 350, {0, 0, 255, 255});
    // Neighbouring rectangles with the same texture and blend mode share a command. The five here
    // become three: two solid ones with Alpha, two cards with Alpha, and the Additive one, whose
    // blend mode differs.
    ASSERT_EQ(list.commands().size(), 3u);
    r.drawList(list, 0, false);
    EXPECT_EQ(r.drawCallsThisFrame(), 3);

    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    EXPECT_TRUE(pixelIs(window, 50, 30, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(window, 50, 100, {0, 255, 0, 255}));
    EXPECT_TRUE(pixelIs(window, 50, 325, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(window, 150, 30, {0, 0, 0, 255}));  // cleared black
    // The card upright: its red marker is in the top-left corner, the border is dark.
    EXPECT_TRUE(pixelIs(window, 200 + 10, 100 + 10, {230, 30, 30, 255}));
    EXPECT_TRUE(pixelIs(window, 300 + 10, 100 + 10, {230, 30, 30, 255}));
    // The card's green rises down the picture: at row 10 of rows 0 to 95 it is 60 + 160 * 10 / 95
    // = 76 in whole numbers. The wider tolerance of 8 allows for sampling and rounding along the
    // gradient.
    EXPECT_TRUE(pixelIs(window, 200 + 54, 100 + 10, {40, 60 + 160 * 10 / 95, 220, 255}, 8));

    // Starting a frame sets the draw call count back to 0, so it covers one frame and not the
    // whole run.
    r.beginFrame(768, 1024);
    EXPECT_EQ(r.drawCallsThisFrame(), 0);
}

TEST_F(Renderer, BlendModesComposeAsTheirFactorsSay) {
    ASSERT_TRUE(r.ready());
    // The software driver only approximates some blends, so its results are compared just where
    // they are expected to match: Alpha on the window.
    const bool exact = r.driverName() != "software";
    struct Case {
        BlendMode mode;
        Color4B source;       // drawn over opaque blue on screen, and over nothing in a target
        sdltest::Rgba screen;
        sdltest::Rgba target;
    };
    // Red at alpha 128 over opaque blue with Alpha gives red 128 and blue 255 * 127 / 255 = 127;
    // with Additive the blue stays at 255. Over an empty target every mode leaves {128, 0, 0,
    // 128}: the target holds colour already multiplied by its alpha.
    const Case cases[] = {
        {BlendMode::Alpha, {255, 0, 0, 128}, {128, 0, 127, 255}, {128, 0, 0, 128}},
        {BlendMode::Additive, {255, 0, 0, 128}, {128, 0, 255, 255}, {128, 0, 0, 128}},
        // Premultiplied colours come in already multiplied.
        {BlendMode::Premultiplied, {128, 0, 0, 128}, {128, 0, 127, 255}, {128, 0, 0, 128}},
    };
    // One target serves all the cases, so each has to clear it first or it would blend with the
    // pixels of the case before.
    const uint32_t target = r.createRenderTarget(64, 64);
    ASSERT_NE(target, 0u);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        r.beginFrame(768, 1024);
        DrawList list = newList(768, 1024);
        addRect(list, 0, BlendMode::Alpha, 0, 0, 100, 100, {0, 0, 255, 255});
        addRect(list, 0, c.mode, 20, 20, 80, 80, c.source);
        r.drawList(list, 0, false);
        eng::sdl::Image window;
        ASSERT_TRUE(r.readWindow(&window));
        if (exact || c.mode == BlendMode::Alpha) {
            EXPECT_TRUE(pixelIs(window, 50, 50, c.screen));
        }

        DrawList into = newList(64, 64);
        // Only the left half is covered. The right half, read at x = 48, shows that the clear
        // reached the pixels no rectangle touched.
        addRect(into, 0, c.mode, 0, 0, 32, 64, c.source);
        r.drawList(into, target, true);
        eng::sdl::Image picture;
        ASSERT_TRUE(r.readRenderTarget(target, &picture));
        if (exact) {
            EXPECT_TRUE(pixelIs(picture, 16, 32, c.target));
        }
        EXPECT_TRUE(pixelIs(picture, 48, 32, {0, 0, 0, 0}));  // cleared transparent
    }
}

TEST_F(Renderer, PremultipliedPicturesHaveNoBrightFringe) {
    ASSERT_TRUE(r.ready());
    if (r.driverName() == "software") GTEST_SKIP() << "premultiplied blending is approximated there";
    eng::Size size;
    const uint32_t dot = r.loadTexture(sdltest::resourceDir() + "/dot.png", &size);
    ASSERT_NE(dot, 0u);
    r.beginFrame(768, 1024);
    DrawList list = newList(768, 1024);
    addRect(list, dot, BlendMode::Premultiplied, 0, 0, 256, 256, {255, 255, 255, 255});
    r.drawList(list, 0, false);
    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    // The disc's rim is nearly transparent: over black it must stay nearly black, not white.
    const sdltest::Rgba rim = pixel(window, 128 + 120, 128);
    EXPECT_LT(rim.r, 40);
    // The centre has to be bright; otherwise a disc that was never drawn would pass the rim check
    // as well.
    EXPECT_GT(pixel(window, 128, 128).r, 220);
    EXPECT_LT(pixel(window, 2, 2).r, 5);  // corner outside the disc
}

TEST_F(Renderer, RenderTargetsHoldRowsBottomUpAndSaveUpright) {
    ASSERT_TRUE(r.ready());
    const uint32_t target = r.createRenderTarget(40, 30);
    ASSERT_NE(target, 0u);
    DrawList list = newList(40, 30);
    addRect(list, 0, BlendMode::Alpha, 0, 0, 40, 10, {255, 0, 0, 255});    // rows 0..9 = the bottom
    addRect(list, 0, BlendMode::Alpha, 0, 20, 40, 30, {0, 255, 0, 255});   // rows 20..29 = the top
    r.drawList(list, target, true);

    eng::sdl::Image memory;
    ASSERT_TRUE(r.readRenderTarget(target, &memory));
    // Row 2 of the memory image is red, from the rectangle at y 0 to 10: readRenderTarget returns
    // the rows as stored, the bottom one first.
    EXPECT_TRUE(pixelIs(memory, 5, 2, {255, 0, 0, 255}));

    sdltest::TempDir dir;
    ASSERT_TRUE(r.saveRenderTarget(target, dir.file("target.png"), nullptr));
    eng::sdl::Image file;
    ASSERT_TRUE(eng::sdl::loadImage(dir.file("target.png"), &file));
    ASSERT_EQ(file.width, 40);
    ASSERT_EQ(file.height, 30);
    // Saving flips the 30 rows, so row y of the file is row 29 - y of the target. File row 2 is
    // target row 27 (green), file row 27 is target row 2 (red), and file row 15 is target row 14,
    // between the two rectangles.
    EXPECT_TRUE(pixelIs(file, 5, 2, {0, 255, 0, 255}));    // top of the picture
    EXPECT_TRUE(pixelIs(file, 5, 27, {255, 0, 0, 255}));   // bottom
    EXPECT_TRUE(pixelIs(file, 5, 15, {0, 0, 0, 0}));       // nothing drawn: transparent
    std::string error;
    // Taken before the failing calls: a caller that passes an error string gets the reason there,
    // and the log must not grow.
    const size_t logged = engine.logs().size();
    EXPECT_FALSE(r.saveRenderTarget(9999, dir.file("none.png"), &error));
    EXPECT_EQ(error, "no such render target");
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.png")));
    // A folder that is not there: the reason comes back instead of going to the log.
    EXPECT_FALSE(r.saveRenderTarget(target, dir.file("no_such_folder/target.png"), &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_EQ(engine.logs().size(), logged);
}

TEST_F(Renderer, PicturesLoadWithTheirSizeAndBrokenFilesGiveNothing) {
    ASSERT_TRUE(r.ready());
    sdltest::TempDir dir;
    {
        // The inner scope closes the stream, so the text is on disk before the renderer tries to
        // load the file.
        std::ofstream bad(dir.file("broken.png"));
        bad << "not a picture";
    }
    eng::Size size;
    const size_t before = r.liveTextures();
    const uint32_t card = r.loadTexture(sdltest::resourceDir() + "/card.png", &size);
    ASSERT_NE(card, 0u);
    EXPECT_EQ(size, eng::Size(64, 96));
    // An unlikely size as a marker: a failed load must leave the caller's size as it was, not set
    // it to zero.
    eng::Size untouched(7, 7);
    EXPECT_EQ(r.loadTexture(dir.file("missing.png"), &untouched), 0u);
    EXPECT_EQ(r.loadTexture(dir.file("broken.png"), &untouched), 0u);
    EXPECT_EQ(untouched, eng::Size(7, 7));
    // Only the card counts as live; the two failed loads left no entry behind.
    EXPECT_EQ(r.liveTextures(), before + 1);
    r.destroyTexture(card);
    r.destroyTexture(card);  // twice is harmless
    EXPECT_EQ(r.liveTextures(), before);

    // Drawing with a texture that is gone skips that command and nothing else.
    r.beginFrame(768, 1024);
    DrawList list = newList(768, 1024);
    addRect(list, card, BlendMode::Alpha, 0, 0, 50, 50, {255, 255, 255, 255});
    addRect(list, 0, BlendMode::Additive, 0, 60, 50, 110, {255, 255, 255, 255});
    r.drawList(list, 0, false);
    // The list holds two commands, and only the solid rectangle is drawn. Texture 0 means no
    // picture, so it is not treated like the destroyed id.
    EXPECT_EQ(r.drawCallsThisFrame(), 1);
}

TEST_F(Renderer, TextIsDrawnInItsColourAndBadFontsGiveNothing) {
    ASSERT_TRUE(r.ready());
    const std::string font = sdltest::resourceDir() + "/fonts/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(font)) << "install fonts-dejavu-core";
    eng::Size size;
    const uint32_t text = r.renderText(font, 40, "Moonlit", {255, 40, 40}, &size);
    ASSERT_NE(text, 0u);
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 40);
    EXPECT_LT(size.height, 60);
    eng::Size bigger;
    // Only the size is wanted here, so the texture is destroyed at once.
    r.destroyTexture(r.renderText(font, 80, "Moonlit", {255, 40, 40}, &bigger));
    // Doubling the font size should about double the width. The factor 1.8 leaves room for glyph
    // widths that are rounded at each size.
    EXPECT_GT(bigger.width, size.width * 1.8f);

    r.beginFrame(768, 1024);
    DrawList list = newList(768, 1024);
    // Drawn at its own size with a white tint, so the colours read back are those renderText gave
    // the texture.
    addRect(list, text, BlendMode::Alpha, 0, 0, size.width, size.height, {255, 255, 255, 255});
    r.drawList(list, 0, false);
    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    int red = 0, other = 0;
    for (int y = 0; y < static_cast<int>(size.height); ++y) {
        for (int x = 0; x < static_cast<int>(size.width); ++x) {
            const sdltest::Rgba p = pixel(window, x, y);
            if (p.r > 200 && p.g < 80) ++red;
            // Partly covered edge pixels over black are a darker red: at half coverage about {128,
            // 20, 20}. Red stays the largest channel, so a pixel where green or blue leads by more
            // than 10 means a wrong colour, for example swapped channels.
            if (p.g > p.r + 10 || p.b > p.r + 10) ++other;
        }
    }
    EXPECT_GT(red, 300);
    EXPECT_EQ(other, 0);

    eng::Size empty;
    EXPECT_EQ(r.renderText(font, 40, "", {255, 255, 255}, &empty), 0u);
    // No texture is made for an empty text, yet the size is still filled in: width 0 and the
    // height of a line in that font.
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, size.height);  // an empty label keeps its line height

    eng::Size none;
    EXPECT_EQ(r.renderText("/nowhere/font.ttf", 20, "x", {255, 255, 255}, &none), 0u);
    // A second text with the same missing font: the first failure must not leave something behind
    // that makes a later call succeed or crash.
    EXPECT_EQ(r.renderText("/nowhere/font.ttf", 20, "y", {255, 255, 255}, &none), 0u);
    // This file exists but holds a picture, so the failure comes from opening it as a font and not
    // from a missing path.
    EXPECT_EQ(r.renderText(sdltest::resourceDir() + "/card.png", 20, "y", {255, 255, 255}, &none), 0u);
}

TEST_F(Renderer, ScreenshotsRedrawTheFrameAtTheAskedSizeAfterPresent) {
    ASSERT_TRUE(r.ready());
    // A frame laid out for 384 x 512 fills the 768 x 1024 window and a 768 x 1024 screenshot.
    r.beginFrame(384, 512);
    DrawList list = newList(384, 512);
    addRect(list, 0, BlendMode::Alpha, 0, 0, 384, 512, {30, 30, 90, 255});
    addRect(list, 0, BlendMode::Alpha, 100, 50, 200, 150, {250, 200, 0, 255});
    addRect(list, 0, BlendMode::Alpha, 150, 100, 300, 200, {0, 200, 100, 128});
    r.drawList(list, 0, false);
    eng::sdl::Image window;
    ASSERT_TRUE(r.readWindow(&window));
    ASSERT_EQ(window.width, 768);
    // Kept to show that the redraw done for a screenshot doesn't change the frame's draw call
    // count.
    const int calls = r.drawCallsThisFrame();
    r.present();

    sdltest::TempDir dir;
    // The frame has been presented by now, so the picture is made by drawing its list again, at a
    // size that needn't be the window's.
    ASSERT_TRUE(r.saveScreenshot(dir.file("shot.png"), 768, 1024));
    EXPECT_EQ(r.drawCallsThisFrame(), calls);
    eng::sdl::Image shot;
    ASSERT_TRUE(eng::sdl::loadImage(dir.file("shot.png"), &shot));
    const sdltest::Difference d = sdltest::compareImages(shot, window, 3);
    EXPECT_FALSE(d.sizeDiffers);
    EXPECT_LT(d.pixelsOff, 800) << "worst " << d.worst;  // edges may round differently
    // At a scale of 2 this is (125, 75) in the frame's own units: inside the yellow rectangle and
    // clear of the half-transparent green one, which starts at (150, 100).
    EXPECT_TRUE(pixelIs(shot, 250, 150, {250, 200, 0, 255}));

    ASSERT_TRUE(r.saveScreenshot(dir.file("small.png"), 192, 256));
    eng::sdl::Image small;
    ASSERT_TRUE(eng::sdl::loadImage(dir.file("small.png"), &small));
    EXPECT_EQ(small.width, 192);
    // At half scale, (62, 37) is (124, 74) in the frame's units, nearly the same yellow spot as
    // above, and (5, 5) is (10, 10), where only the background lies.
    EXPECT_TRUE(pixelIs(small, 62, 37, {250, 200, 0, 255}));
    EXPECT_TRUE(pixelIs(small, 5, 5, {30, 30, 90, 255}));
}

TEST(Png, WritesAtomicallyAndLeavesNothingBehindOnFailure) {
    sdltest::TempDir dir;
    eng::sdl::Image img;
    img.width = 3;
    img.height = 2;
    // The alphas include 255, 128, 0 and small values. A writer or reader that multiplied colour
    // by alpha would lose the blue under alpha 0 and fail the exact comparison.
    img.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(eng::sdl::savePng(dir.file("a.png"), img));
    eng::sdl::Image back;
    ASSERT_TRUE(eng::sdl::loadImage(dir.file("a.png"), &back));
    EXPECT_EQ(back.rgba, img.rgba);  // alpha kept exactly
    // A row is 3 pixels of 4 bytes, so the stride is 12. The last argument writes the last row
    // first, which puts the pixel {1, 2, 3, 4} at the top left, hence the red of 1 below.
    ASSERT_TRUE(eng::sdl::savePng(dir.file("flipped.png"), 3, 2, img.rgba.data(), 12, true));
    ASSERT_TRUE(eng::sdl::loadImage(dir.file("flipped.png"), &back));
    EXPECT_EQ(sdltest::pixel(back, 0, 0).r, 1);

    EXPECT_FALSE(eng::sdl::savePng(dir.file("no/such/folder/b.png"), img));
    EXPECT_FALSE(eng::sdl::savePng(dir.file("empty.png"), 0, 0, nullptr, 0, false));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        // No temporary file may stay behind, neither from the two saves that worked nor from the
        // two that failed. The count of 2 below stands for a.png and flipped.png.
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
    }
    EXPECT_EQ(files, 2);
}

}  // namespace

namespace {

TEST(HeadlessFallback, WithoutAnyVideoDriverTheSoftwareRendererDrawsOnASurface) {
    // SDL may still be running from an earlier test with other options; it is shut down so that
    // the driver name below is used by a fresh start.
    eng::sdlShutdown();
    eng::SdlOptions options;
    options.headless = true;
    options.headlessDriver = "no-such-driver";
    // Starting has to succeed although no video driver has this name.
    ASSERT_TRUE(eng::sdlInit(options));
    {
        // The engine lives in this inner scope so that it and its renderer are gone before SDL is
        // shut down after it.
        sdltest::SdlEngine engine;
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(eng::ColorLayer::create(eng::Color4B{0, 0, 80, 255}));
        eng::Sprite* card = eng::Sprite::create("card.png");
        // The position is the card's centre, with y counted upwards. A 64 x 96 card therefore
        // spans x 168 to 232 and y 752 to 848, and its top edge is 1024 - 848 = 176 pixels below
        // the top of the window.
        card->setPosition(200, 800);
        scene->addChild(card);
        engine.run(scene);
        EXPECT_EQ(eng::sdl::videoDriverName(), "none");
        EXPECT_EQ(engine.renderer().driverName(), "software");
        EXPECT_EQ(eng::Director::get()->getView()->getFrameSize(), eng::Size(768, 1024));

        const eng::sdl::Image shot = engine.screenshot();
        ASSERT_EQ(shot.width, 768);
        // This is pixel (179, 187): 11 right of and 11 below the card's top left corner, inside
        // the red marker. An upside-down picture would show another part of the card.
        EXPECT_TRUE(pixelIs(shot, 200 - 32 + 11, 1024 - 848 + 11, {230, 30, 30, 255}));  // marker top-left
        EXPECT_TRUE(pixelIs(shot, 20, 20, {0, 0, 80, 255}));

        std::unique_ptr<eng::RenderTarget> target = eng::RenderTarget::create(768, 1024);
        // Only the card is rendered into the target, not the scene. The pixel at (20, 20), blue in
        // the screenshot, therefore has to be transparent in the saved file.
        target->render(card);
        target->saveToFile("capture.png");
        // A frame is run between asking for the file and reading it, so the test doesn't depend on
        // the file being there as soon as saveToFile returns.
        engine.frames(1);
        eng::sdl::Image saved;
        ASSERT_TRUE(eng::sdl::loadImage(engine.writableDir() + "/capture.png", &saved));
        EXPECT_TRUE(pixelIs(saved, 200 - 32 + 11, 1024 - 848 + 11, {230, 30, 30, 255}));
        EXPECT_EQ(pixel(saved, 20, 20).a, 0);
    }
    eng::sdlShutdown();  // the next test starts SDL again as usual
}

}  // namespace
