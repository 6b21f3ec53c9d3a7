// A lost GL context, as a phone loses it in the background: with every GL texture deleted the
// picture is gone; SDL's SDL_RENDER_DEVICE_RESET then has the renderer make every texture again
// (pictures on atlas pages and of their own, text, the photo's render target from its saved file),
// and the next frame is the one drawn before the loss. Run on SDL's OpenGL renderer and, as a
// phone draws, on its OpenGL ES 2 one (MOONLIT_GL_DRIVER=opengles2).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "eng/director.h"
#include "eng/engine.h"
#include "eng/label.h"
#include "eng/node.h"
#include "navigation.h"
#include "phone_support.h"
#include "photo_view_playarea.h"
#include "sdl_png.h"
#include "sdl_renderer.h"
#include "sdl_support.h"

namespace {

using phonetest::pushEvent;
using phonetest::VirtualClock;

eng::sdl::SdlRenderer& renderer() { return dynamic_cast<eng::sdl::SdlRenderer&>(*eng::renderBackend()); }

// What a lost context leaves: none of the GL textures made so far exists any more.
int deleteEveryGlTexture() {
    using IsTexture = unsigned char (*)(unsigned);
    using DeleteTextures = void (*)(int, const unsigned*);
    auto isTexture = reinterpret_cast<IsTexture>(SDL_GL_GetProcAddress("glIsTexture"));
    auto deleteTextures = reinterpret_cast<DeleteTextures>(SDL_GL_GetProcAddress("glDeleteTextures"));
    if (!isTexture || !deleteTextures) return 0;
    int deleted = 0;
    for (unsigned name = 1; name < 65536; ++name) {
        if (!isTexture(name)) continue;
        deleteTextures(1, &name);
        ++deleted;
    }
    return deleted;
}

class LostContext : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loop.start(phonetest::loopSetup(data.path(), clock), phonetest::app())); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(loop.frame());
    }
    eng::sdl::Image screenshot(const std::string& name) {
        eng::sdl::Image image;
        const std::string file = shots.file(name + ".png");
        EXPECT_TRUE(eng::Director::get()->saveScreenshot(file, 768, 1024));
        EXPECT_TRUE(eng::sdl::loadImage(file, &image));
        return image;
    }

    sdltest::TempDir data, shots;
    VirtualClock clock;
    platform::FrameLoop loop;
};

TEST_F(LostContext, EveryTextureIsMadeAgainAndTheFrameIsAsBefore) {
    ASSERT_EQ(renderer().driverName().rfind("opengl", 0), 0u) << "drawn with " << renderer().driverName();
    frames(2);
    // The photo stage with its popup up: the captured picture is a render target saved to its file.
    eng::Director* director = eng::Director::get();
    director->replaceScene(createScreenScene(ScreenId::Photo));
    frames(30);
    auto* stage = dynamic_cast<photo_view_playarea*>(director->getRunningScene()->getChildren().front());
    ASSERT_NE(stage, nullptr);
    stage->complete_popup(0);
    // And a line of text over it all.
    eng::Label* label = eng::Label::create("Moonlit Style Show", "fonts/Marker Felt.ttf", 48);
    label->setPosition({384, 980});
    stage->addChild(label, 1000);
    frames(90);
    ASSERT_GT(renderer().atlasPages(), 0u);
    const size_t textures = renderer().liveTextures();

    // The same moment from here on.
    clock.shared->step = 0;
    loop.redraw();
    frames(1);
    const eng::sdl::Image before = screenshot("before");

    ASSERT_GT(deleteEveryGlTexture(), 0);
    loop.redraw();
    frames(1);
    const sdltest::Difference lost = sdltest::compareImages(before, screenshot("lost"), 8);
    EXPECT_GT(lost.pixelsOff, 768 * 1024 / 2) << "the loss did not show";

    pushEvent(SDL_RENDER_DEVICE_RESET);
    frames(1);
    EXPECT_EQ(renderer().liveTextures(), textures);
    const sdltest::Difference back = sdltest::compareImages(before, screenshot("after"), 0);
    EXPECT_FALSE(back.sizeDiffers);
    EXPECT_EQ(back.pixelsOff, 0) << "worst channel off by " << back.worst;
}

}  // namespace
