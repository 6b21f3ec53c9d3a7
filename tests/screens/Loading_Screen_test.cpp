// Loading_Screen_test.cpp — the loading screen: its layout, its animations and the fixed 10 s.

#include "Loading_Screen.h"

#include "layout_rows.h"
#include "navigation.h"

#include "HelloWorld.h"
#include "eng/sprite.h"
#include "front_screens_support.h"

namespace front_test {
namespace {

// Fixture for the loading screen. It keeps no start time, so a test that needs one takes t0 itself
// right after start(), one frame back from the clock.
class LoadingScreenTest : public FrontTest {
protected:
    Loading_Screen* start() {
        h.run(Loading_Screen::createScene());
        return h.screen<Loading_Screen>();
    }
};

//------------------------------------------------------------------------------------------------
// Layout
//------------------------------------------------------------------------------------------------

struct LoadingRow {
    eng::Sprite* Loading_Screen::*member;
    const char* picture;
    float x, y;
    // The trees are anchored at their bottom edge, so they sway about the foot; the other sprites
    // turn about their middle. The horizontal anchor is 0.5 throughout.
    float anchorY;
    // The loading sign starts at 0 because it grows in later.
    float scale;
};

// Row i is compared with child i, so the order of the rows is the drawing order. The three birds
// begin with the same picture and are told apart by member and position.
const LoadingRow kLoadingLayout[] = {
    {&Loading_Screen::background, "Loading_Background_lumorix.png", 384, 512, 0.5f, 1},
    {&Loading_Screen::cloud1, "Cloud-1_lumorix.png", 1000, 680, 0.5f, 1},
    {&Loading_Screen::cloud2, "Cloud-2_lumorix.png", -384, 830, 0.5f, 1},
    {&Loading_Screen::cloud3, "Cloud-3_lumorix.png", 1000, 950, 0.5f, 1},
    {&Loading_Screen::tree1, "Tree-1_lumorix.png", 252.216034f, 108.498505f, 0.0f, 1},
    {&Loading_Screen::tree2, "Tree-2_lumorix.png", 396.978241f, 135.454239f, 0.0f, 1},
    {&Loading_Screen::tree3, "Tree-3_lumorix.png", 528.761841f, 133.45752f, 0.0f, 1},
    {&Loading_Screen::bird1, "Bird-1_lumorix.png", -30, 650.772095f, 0.5f, 1},
    {&Loading_Screen::bird2, "Bird-1_lumorix.png", -120, 700.772095f, 0.5f, 1},
    {&Loading_Screen::bird3, "Bird-1_lumorix.png", -210, 500.772095f, 0.5f, 1},
    {&Loading_Screen::title, "WillowLanterns_Title_lumorix.png", 384, 1500, 0.5f, 1},
    {&Loading_Screen::loading_sign, "Loading-1_lumorix.png", 384, 480, 0.5f, 0},
    {&Loading_Screen::boy, "boy1_lumorix.png", 800, 175.552643f, 0.5f, 1},
    {&Loading_Screen::girl, "girl1_lumorix.png", -200, 175.552643f, 0.5f, 1},
};

TEST_F(LoadingScreenTest, LaysOutEverySpriteInTableOrderAtZeroZ) {
    Loading_Screen* s = start();
    ASSERT_NE(s, nullptr);
    const auto& kids = s->getChildren();
    // The sprites are the only children, so anything else added to the screen fails here.
    ASSERT_EQ(kids.size(), std::size(kLoadingLayout));
    for (size_t i = 0; i < std::size(kLoadingLayout); ++i) {
        const LoadingRow& row = kLoadingLayout[i];
        SCOPED_TRACE(row.picture);
        eng::Sprite* sprite = s->*row.member;
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(kids[i], sprite) << "drawing order";
        EXPECT_EQ(sprite->getLocalZOrder(), 0);
        EXPECT_EQ(sprite->getAnchorPoint(), eng::Vec2(0.5f, row.anchorY));
        EXPECT_FLOAT_EQ(sprite->getScaleX(), row.scale);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), row.scale);
    }
    // Positions one frame in, before anything has moved far: the still ones exactly.
    for (const LoadingRow& row : kLoadingLayout) {
        SCOPED_TRACE(row.picture);
        const eng::Sprite* sprite = s->*row.member;
        // These move from the first frame. The girl, the title and the sign wait for seconds, so
        // they are compared exactly; a sprite that is changed to start at once has to join this
        // list.
        if (sprite == s->cloud1 || sprite == s->cloud2 || sprite == s->cloud3 || sprite == s->bird1 ||
            sprite == s->bird2 || sprite == s->bird3 || sprite == s->boy) {
            // Bird 1, for example, covers about 800 units in 5 s, or 160 a second, so a single
            // frame takes it just a few units.
            EXPECT_NEAR(sprite->getPositionX(), row.x, 15.0f);
            EXPECT_NEAR(sprite->getPositionY(), row.y, 2.0f);
        } else {
            EXPECT_EQ(sprite->getPosition(), eng::Vec2(row.x, row.y));
        }
    }
    // This is the pivot of the later squeeze, which shrinks the screen towards its top edge.
    EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_TRUE(s->isKeyboardEnabled());
}

//------------------------------------------------------------------------------------------------
// Animations
//------------------------------------------------------------------------------------------------

struct Moment {
    // Seconds from the build. The clock runs forward only, so a row placed after a later one would
    // be checked at the wrong time.
    double time;
    eng::Sprite* Loading_Screen::*member;
    float x, y;
    float scale;  // < 0: not checked
    bool visible;
    // Wide for a bird caught in flight: at 4.98 s it is 0.02 s short of the corner, about 3 units
    // at 160 a second, and a frame may add as much again.
    float tolerance;
};

// Where the moving sprites are at given times after the build, in time order. The title waits
// above the screen for 2 s and drops to 800 by 4 s; the loading sign is invisible for 3 s and
// full size at 6 s; the boy walks in at once, the girl after 2 s; the first bird reaches the far
// corner at 5 s, jumps hidden to a start point other than its first and shows again.
const Moment kTimeline[] = {
    {1.9, &Loading_Screen::title, 384, 1500, -1, true, 1.0f},
    {1.95, &Loading_Screen::girl, -200, 175.552643f, -1, true, 1.0f},
    {2.05, &Loading_Screen::boy, 642.574829f, 225.552643f, -1, true, 1.0f},
    {2.95, &Loading_Screen::loading_sign, 384, 480, 0.0f, true, 1.0f},
    {4.05, &Loading_Screen::title, 384, 800, -1, true, 1.0f},
    {4.05, &Loading_Screen::girl, 135.414459f, 210.552643f, -1, true, 1.0f},
    {4.5, &Loading_Screen::loading_sign, 384, 480, 0.5f, true, 1.0f},
    {4.98, &Loading_Screen::bird1, 770, 940, -1, true, 8.0f},
    {5.05, &Loading_Screen::bird1, 0, 0, -1, false, 1.0f},
    {5.12, &Loading_Screen::bird1, -210, 650, -1, true, 8.0f},
    {6.05, &Loading_Screen::loading_sign, 384, 480, 1.0f, true, 1.0f},
};

TEST_F(LoadingScreenTest, AnimatesOnItsTimeline) {
    Loading_Screen* s = start();
    const double t0 = h.time() - eng::testing::Harness::kFrame;
    for (const Moment& m : kTimeline) {
        runUntil(t0 + m.time);
        const eng::Sprite* sprite = s->*m.member;
        SCOPED_TRACE(testing::Message() << sprite->getFileName() << " at " << m.time << " s");
        EXPECT_EQ(sprite->isVisible(), m.visible);
        // A hidden sprite is not checked for position, so the zeros in its row are mere fillers.
        if (!m.visible) continue;
        EXPECT_NEAR(sprite->getPositionX(), m.x, m.tolerance);
        EXPECT_NEAR(sprite->getPositionY(), m.y, m.tolerance);
        // Halfway between 3 and 6 s the sign should have half its size, hence 0.5 at 4.5 s.
        if (m.scale >= 0) {
            EXPECT_NEAR(sprite->getScaleX(), m.scale, 0.02f);
        }
    }
    // Trees sway between -2 and 2 degrees; the title between 5 and -5.
    EXPECT_LE(std::abs(s->tree1->getRotation()), 2.0f + 1e-3f);
    EXPECT_LE(std::abs(s->title->getRotation()), 5.0f + 1e-3f);
}

TEST_F(LoadingScreenTest, FramesCycleInNumberOrder) {
    Loading_Screen* s = start();
    const double t0 = h.time() - eng::testing::Harness::kFrame;
    // 0.5 s per frame for the walkers and the sign, 0.2 s for the birds' flap.
    runUntil(t0 + 0.55);
    // In 0.55 s the walkers have made one step of 0.5 s, giving picture 2, and the birds two steps
    // of 0.2 s, giving picture 3.
    EXPECT_EQ(s->boy->getFileName(), "boy2_lumorix.png");
    EXPECT_EQ(s->loading_sign->getFileName(), "Loading-2_lumorix.png");
    EXPECT_EQ(s->bird1->getFileName(), "Bird-3_lumorix.png");
    runUntil(t0 + 2.05);
    EXPECT_EQ(s->loading_sign->getFileName(), "Loading-1_lumorix.png") << "starts again at the first";
    // Four steps by 2.05 s bring the sign back to its first picture but the girl to her fifth. Her
    // pictures run from the build, although she starts walking at 2 s.
    EXPECT_EQ(s->girl->getFileName(), "girl5_lumorix.png");
}

TEST_F(LoadingScreenTest, ItsLaterPicturesAreEveryFrameItShowsOnceInTheOrderTheyComeUp) {
    start();
    const double t0 = h.time() - eng::testing::Harness::kFrame;
    eng::TextureCache* cache = eng::TextureCache::get();
    // Counted after the build, so the difference taken at the end is what the animations loaded.
    const size_t built = cache->textureCount();
    PictureList pictures;
    screenPictures(ScreenId::Loading, pictures);
    const std::vector<std::string> later = pictures.later();
    for (const std::string& file : pictures.built()) {
        EXPECT_NE(cache->findImage(file), nullptr) << file << " is put on the screen by the build";
    }
    // When each later picture is first asked for, frame by frame, up to the switch.
    std::vector<double> firstAsked(later.size(), -1);
    // Up to the last second, when the main menu's pictures start loading.
    while (h.time() < t0 + 8.95) {
        // One frame at a time, as the order can be told no finer than the gap between two looks at
        // the cache.
        h.frame();
        for (size_t i = 0; i < later.size(); ++i) {
            // findImage has to look without loading; otherwise this polling would itself bring in
            // the pictures it waits for.
            if (firstAsked[i] < 0 && cache->findImage(later[i])) firstAsked[i] = h.time();
        }
    }
    // A picture missing from the list makes the left side larger, a repeated one the right side.
    // One missing and one superfluous entry would cancel out, but the superfluous one fails in the
    // loop below.
    EXPECT_EQ(cache->textureCount() - built, later.size()) << "every picture shown after the build is listed, once";
    for (size_t i = 0; i < later.size(); ++i) {
        SCOPED_TRACE(later[i]);
        EXPECT_GE(firstAsked[i], 0) << "listed but never shown";
        if (i > 0) {
            // Pictures first seen in the same frame may stand in either order. Comparing
            // neighbours is enough to cover the whole list.
            EXPECT_GE(firstAsked[i], firstAsked[i - 1]) << "listed after one it comes up before";
        }
    }
}

//------------------------------------------------------------------------------------------------
// The ten seconds
//------------------------------------------------------------------------------------------------

TEST_F(LoadingScreenTest, MainMenuReplacesItAtTenSecondsWhateverIsTouched) {
    start();
    const double t0 = h.time() - eng::testing::Harness::kFrame;
    // Taps, a drag and a held touch over the pictures change nothing.
    h.tap({384, 480});
    // The first tap is on the loading sign's place, this one where the boy comes to rest.
    h.tap({642, 225});
    h.drag({100, 100}, {700, 900}, 20);
    runUntil(t0 + 6.0);
    // Pressed where the title has landed and held across the change of scene.
    h.down({384, 800});
    runUntil(t0 + 9.9);
    EXPECT_NE(h.screen<Loading_Screen>(), nullptr);
    runUntil(t0 + 10.05);
    EXPECT_NE(h.screen<HelloWorld>(), nullptr);
    // The release reaches the menu, which did not see the press; it must stay on the screen all
    // the same.
    h.up({384, 800});
    h.frame();
    EXPECT_NE(h.screen<HelloWorld>(), nullptr);
}

TEST_F(LoadingScreenTest, BackKeyAsksForTheExitDialogAndTheTimerRunsOn) {
    start();
    const double t0 = h.time() - eng::testing::Harness::kFrame;
    runUntil(t0 + 3.0);
    // A key other than back is tried first, so that the log line can be put down to the back key.
    h.key(4);
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_EQ(countTrace("host extiDialog ()V"), 1);
    // The times still count from the first t0: asking for the dialog neither pauses nor restarts
    // the ten seconds.
    runUntil(t0 + 9.9);
    EXPECT_NE(h.screen<Loading_Screen>(), nullptr);
    runUntil(t0 + 10.05);
    EXPECT_NE(h.screen<HelloWorld>(), nullptr);
}

TEST_F(LoadingScreenTest, AsksForTheSqueezeFromFiveSecondsAndSqueezesOverOneSecond) {
    // An answer of 1.0 means no squeeze yet, so the screen goes on asking.
    hostScale = 1.0f;
    Loading_Screen* s = start();
    const double t0 = h.time() - eng::testing::Harness::kFrame;
    runUntil(t0 + 4.95);
    EXPECT_EQ(scaleAsks, 0);
    runUntil(t0 + 5.5);
    // From 5 to 5.5 s, 25 asks come to 50 a second, which leaves some slack below one ask per
    // frame.
    EXPECT_GE(scaleAsks, 25) << "asked every frame while the host answers 1.0";
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);

    hostScale = 0.9f;
    const int asks = scaleAsks;
    // Two frames but one more ask: the first gets 0.9 and ends the asking, the second must stay
    // silent.
    h.frame(2);
    EXPECT_EQ(scaleAsks, asks + 1) << "asking stops with the first answer other than 1.0";
    // Read after those two frames, so the squeeze began slightly earlier. Half a second on it is
    // still under way, near 0.95, and after 1.05 s it is surely over.
    const double squeezeStart = h.time();
    runUntil(squeezeStart + 0.5);
    EXPECT_GT(s->getScaleY(), 0.9f);
    runUntil(squeezeStart + 1.05);
    EXPECT_NEAR(s->getScaleY(), 0.9f, 1e-4f);
}

}  // namespace
}  // namespace front_test
