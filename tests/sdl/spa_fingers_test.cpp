// The spa stage played with fingers as a phone sends them: pushed SDL finger events through the
// SDL backend into the real stage.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "eng/director.h"
#include "eng/math.h"
#include "eng/node.h"
#include "globals.h"
#include "host.h"
#include "sdl_support.h"
#include "sdl_window.h"
#include "spa_screen_playarea.h"

namespace {

using namespace eng;

// A finger event at a design point (origin bottom-left) of the 768 x 1024 headless window.
void finger(Uint32 type, SDL_FingerID id, Vec2 design) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = design.x / 768.0f;
    e.tfinger.y = (1024.0f - design.y) / 1024.0f;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

Vec2 centre(const Node* n) {
    const Rect r = n->getWorldBoundingBox();
    return {r.midX(), r.midY()};
}

// While the first finger holds the applier, a second finger taps elsewhere: the applier stays in
// the first finger's hand, where it was, and keeps following it.
TEST(SpaByFinger, TheToolFollowsTheFirstFingerWhileASecondOneTapsElsewhere) {
    resetGlobalsForTest();
    setHostLookup(nullptr);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdltest::SdlEngine engine(MOONLIT_RESOURCE_DIR);
    engine.run(spa_screen_playarea::createScene(), 2);
    auto* spa = dynamic_cast<spa_screen_playarea*>(Director::get()->getRunningScene()->getChildren().front());
    ASSERT_NE(spa, nullptr);
    auto deliver = [&] {
        EXPECT_TRUE(sdl::pumpEvents());
        engine.frames(1);
    };
    const Node* held = spa->part(kHeldApplier);

    finger(SDL_FINGERDOWN, 41, centre(spa->part(kTrayApplier)));
    deliver();
    ASSERT_EQ(spa->tool_using, 1);
    finger(SDL_FINGERMOTION, 41, {300, 500});
    deliver();
    EXPECT_NEAR(held->getPositionX(), 300, 0.5);
    EXPECT_NEAR(held->getPositionY(), 500, 0.5);

    finger(SDL_FINGERDOWN, 42, {650, 900});
    deliver();
    finger(SDL_FINGERMOTION, 42, {640, 880});
    finger(SDL_FINGERUP, 42, {640, 880});
    deliver();
    EXPECT_EQ(spa->tool_using, 1);  // not put down by the other finger's lift
    EXPECT_NEAR(held->getPositionX(), 300, 0.5);
    EXPECT_NEAR(held->getPositionY(), 500, 0.5);

    finger(SDL_FINGERMOTION, 41, {320, 520});
    deliver();
    EXPECT_NEAR(held->getPositionX(), 320, 0.5);
    EXPECT_NEAR(held->getPositionY(), 520, 0.5);
    finger(SDL_FINGERUP, 41, {320, 520});
    deliver();
    EXPECT_EQ(spa->tool_using, 500);  // the first finger's lift puts it down
    resetGlobalsForTest();
}

}  // namespace
