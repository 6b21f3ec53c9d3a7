// The makeup button bar: three pages placed at once by the bar arrows, and a button placed by a
// bar arrow's tap that opens within that same touch.
#include "eng/node.h"
#include "eng/sprite.h"
#include "makeup_support.h"

namespace stage_test {
namespace {

using MakeupBar = MakeupTest;

// Where each page's buttons and the bar arrows stand.
struct PageLook {
    int page;
    bool forward;  // reached by the bar next arrow
    std::vector<std::pair<int, eng::Vec2>> buttons;
    double nextX, backX;
};

TEST_F(MakeupBar, EachPagePlacesItsButtonsAtOnce) {
    start();
    const PageLook looks[] = {
        {2, true, {{kShadow, {150, 230}}, {kHair, {380, 180}}, {kLips, {650, 220}}}, 735.422363, 30},
        {3, true, {{kBlush, {150, 200}}, {kEaring, {380, 200}}, {kNeckless, {650, 210}}}, 7350.422363, 30},
        // Back from page 3 the hair button stands 10 units further left.
        {2, false, {{kShadow, {150, 230}}, {kHair, {370, 180}}, {kLips, {650, 220}}}, 735.422363, 30},
        {1, false, {{kLens, {150, 180}}, {kLash, {600, 210}}}, 735.422363, -30},
    };
    for (const PageLook& look : looks) {
        SCOPED_TRACE(look.page);
        const size_t from = h.traces().size();
        tapOnly(look.forward ? m->bar_next_arrow : m->bar_back_arrow, tappable(), buttonSpots());
        EXPECT_EQ(m->bar_page, look.page);
        // Placed within the touch: no move runs on any button.
        for (const auto& [row, at] : look.buttons) {
            expectAt(button(row), at.x, at.y);
            EXPECT_EQ(button(row)->getNumberOfRunningActions(), 0u);
        }
        int shown = 0;
        for (int row = 0; row < kMakeupRows; ++row) shown += onScreen(button(row));
        EXPECT_EQ(shown, static_cast<int>(look.buttons.size()));
        EXPECT_FLOAT_EQ(m->bar_next_arrow->getPositionX(), static_cast<float>(look.nextX));
        EXPECT_FLOAT_EQ(m->bar_back_arrow->getPositionX(), static_cast<float>(look.backX));
        EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
        EXPECT_TRUE(tracesFrom(from, "gate").empty());
    }
}

TEST_F(MakeupBar, TurningTheBarNeitherOpensNorClosesACategory) {
    start();
    open(kLens);
    showBarPage(3);
    showBarPage(1);
    EXPECT_EQ(m->lens_open, 1);
    EXPECT_TRUE(onScreen(thumb(kLens, 1)));
}

TEST_F(MakeupBar, ArrowTapOnAFreshlyPlacedButtonOpensItInTheSameTouch) {
    start();
    // Make the lips button wide enough that, at its page-2 place, it covers the bar next arrow.
    const eng::Rect arrow = box(m->bar_next_arrow);
    eng::Sprite* lips = button(kLips);
    const float w = 2.0f * (arrow.maxX() - 650.0f) + 10.0f;
    const float hgt = 2.0f * std::max(arrow.maxY() - 220.0f, 220.0f - arrow.minY()) + 10.0f;
    lips->setContentSize({w, hgt});
    ASSERT_FALSE(lips->getBoundingBox().containsPoint(centre(arrow)));

    const size_t from = h.traces().size();
    std::vector<eng::Node*> avoid = tappable();
    avoid.erase(std::remove(avoid.begin(), avoid.end(), lips), avoid.end());
    tapOnly(m->bar_next_arrow, avoid, {boxAt(button(kShadow), {150, 230}), boxAt(button(kHair), {380, 180})});
    EXPECT_EQ(m->bar_page, 2);
    EXPECT_EQ(m->lips_open, 1);
    EXPECT_EQ(tracesFrom(from, "sound"), (std::vector<std::string>{"sound click.mp3", "sound tap_sound.mp3"}));
    // Thumbnails only start moving, so none of the new items was hit in that touch.
    EXPECT_EQ(lips_count, 0);
}

}  // namespace
}  // namespace stage_test
