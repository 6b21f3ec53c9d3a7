// The F1 inspector is drawn in the window only: the window shows it, screenshots do not.
#include <gtest/gtest.h>

#include "eng/director.h"
#include "sdl_support.h"
#include "sdl_window.h"
#include "tools/inspector.h"

namespace {

TEST(InspectorWindow, ShowsInTheWindowButNeverInAScreenshot) {
    sdltest::SdlEngine engine;
    if (!eng::sdl::window() || !engine.renderer().ready()) GTEST_SKIP() << "no SDL window to draw in";
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(eng::ColorLayer::create({40, 160, 90, 255}, 768, 1024));
    engine.run(scene, 2);
    eng::Director* d = eng::Director::get();
    const eng::sdl::Image without = engine.screenshot();

    Inspector inspector(eng::sdl::window(), engine.renderer().nativeRenderer());
    inspector.toggle();
    ASSERT_TRUE(inspector.isOpen());
    eng::sdl::Image window;
    for (int i = 0; i < 3; ++i) {  // ImGui lays a new window out over its first frames
        d->updateFrame(1.0 / 60.0);
        d->drawScene();
        inspector.draw();
        ASSERT_TRUE(engine.renderer().readWindow(&window));
        d->presentFrame();
    }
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

}  // namespace
