// The F1 inspector is drawn in the window only: the window shows it, screenshots do not. Opened
// at any time, it leaves the game's picture as it was, under it and once it is closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "eng/director.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "sdl_support.h"
#include "sdl_window.h"
#include "tools/devtools.h"

namespace {

using sdltest::SdlEngine;

// One frame as the live loop draws it: the game, the inspector over it, the window read back
// before it is presented.
eng::sdl::Image drawnFrame(SdlEngine& engine, DevTools& inspector) {
    eng::Director* d = eng::Director::get();
    d->updateFrame(1.0 / 60.0);
    d->drawScene();
    inspector.draw();
    eng::sdl::Image window;
    EXPECT_TRUE(engine.renderer().readWindow(&window));
    d->presentFrame();
    return window;
}

// Rows [top, height) of a picture.
eng::sdl::Image rowsFrom(const eng::sdl::Image& image, int top) {
    eng::sdl::Image rows;
    rows.width = image.width;
    rows.height = image.height - top;
    rows.rgba.assign(image.rgba.begin() + static_cast<std::ptrdiff_t>(top) * image.width * 4, image.rgba.end());
    return rows;
}

// A screen of pictures only (nothing untextured drawn between them): a background stretched over
// the window and a card turned on it.
eng::Scene* pictureScreen(float turn) {
    eng::Scene* scene = eng::Scene::create();
    eng::Sprite* background = eng::Sprite::create("card.png");
    background->setPosition(384, 512);
    background->setScale(12.5f, 11.0f);
    scene->addChild(background);
    eng::Sprite* card = eng::Sprite::create("card.png");
    card->setPosition(384, 200);
    card->setScale(2.0f);
    card->setRotation(turn);
    scene->addChild(card);
    return scene;
}

TEST(DevToolsWindow, ShowsInTheWindowButNeverInAScreenshot) {
    SdlEngine engine;
    if (!eng::sdl::window() || !engine.renderer().ready()) GTEST_SKIP() << "no SDL window to draw in";
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::ColorLayer::create({40, 160, 90, 255}, 768, 1024));
    engine.run(scene, 2);
    const eng::sdl::Image without = engine.screenshot();

    DevTools inspector(eng::sdl::window(), engine.renderer().nativeRenderer());
    inspector.toggle();
    ASSERT_TRUE(inspector.isOpen());
    eng::sdl::Image window;
    for (int i = 0; i < 3; ++i) window = drawnFrame(engine, inspector);  // ImGui lays a new window out over its first frames
    // The window has the inspector's dark panel near its top-left corner, over the green.
    const sdltest::Rgba panel = sdltest::pixel(window, window.width / 4, window.height / 8);
    EXPECT_LT(panel.g, 100) << panel.r << "," << panel.g << "," << panel.b;
    const sdltest::Rgba game = sdltest::pixel(window, window.width / 2, window.height - 4);
    EXPECT_EQ(game.g, 160);

    // The screenshot of that very frame is the game alone.
    const eng::sdl::Image with = engine.screenshot();
    const sdltest::Difference diff = sdltest::compareImages(without, with, 0);
    EXPECT_FALSE(diff.sizeDiffers);
    EXPECT_EQ(diff.pixelsOff, 0);
}

// What came before F1 was first pressed, long after the game's last texture was made.
struct LateCase {
    const char* name;
    void (*before)(SdlEngine& engine);
};
const LateCase kLate[] = {
    {"OnTheFirstScreen", [](SdlEngine&) {}},
    {"AfterAScreenChange",
     [](SdlEngine& engine) {
         eng::Director::get()->replaceScene(pictureScreen(-20));
         engine.frames(30);
     }},
    {"AfterACapture",
     [](SdlEngine& engine) {
         std::unique_ptr<eng::RenderTarget> target = eng::RenderTarget::create(768, 1024);
         target->render(eng::Director::get()->getRunningScene());
         target->saveToFile("capture.png");
         engine.frames(30);
     }},
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class DevToolsOpenedLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(DevToolsOpenedLate, LeavesTheGamesPictureAsItWas) {
    SdlEngine engine;
    if (!eng::sdl::window() || !engine.renderer().ready()) GTEST_SKIP() << "no SDL window to draw in";
    engine.run(pictureScreen(30), 30);
    GetParam().before(engine);
    const eng::sdl::Image without = engine.screenshot();
    engine.frames(30);  // a second of frames with nothing new made

    DevTools inspector(eng::sdl::window(), engine.renderer().nativeRenderer());
    inspector.toggle();
    ASSERT_TRUE(inspector.isOpen());
    // The panel stands at the top left (540 x 430 from (8, 8)): below it the game shows through.
    constexpr int kBelowPanel = 460;
    for (int frame = 0; frame < 3; ++frame) {
        const eng::sdl::Image window = drawnFrame(engine, inspector);
        const sdltest::Difference below = sdltest::compareImages(rowsFrom(window, kBelowPanel), rowsFrom(without, kBelowPanel), 2);
        EXPECT_FALSE(below.sizeDiffers);
        EXPECT_EQ(below.pixelsOff, 0) << "frame " << frame << " with the inspector open, worst " << below.worst;
        const sdltest::Rgba panel = sdltest::pixel(window, 100, 300);
        EXPECT_LT(panel.r + panel.g + panel.b, 200) << "the inspector's dark panel, frame " << frame;
    }

    inspector.toggle();
    ASSERT_FALSE(inspector.isOpen());
    for (int frame = 0; frame < 2; ++frame) {
        const sdltest::Difference diff = sdltest::compareImages(drawnFrame(engine, inspector), without, 2);
        EXPECT_FALSE(diff.sizeDiffers);
        EXPECT_EQ(diff.pixelsOff, 0) << "frame " << frame << " after it closed, worst " << diff.worst;
    }
}

INSTANTIATE_TEST_SUITE_P(Opened, DevToolsOpenedLate, ::testing::ValuesIn(kLate),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
