// GamesLink_Screen_test.cpp — the games link screen: layout, swinging boxes, links, video gate.

#include "GamesLink_Screen.h"

#include "eng/node.h"
#include "eng/sprite.h"
#include "level_flow_support.h"
#include "level_screen.h"

namespace level_flow_test {
namespace {

// Drives the games link screen through the test harness with simulated taps, keys and frames, then
// checks node state, traces and logs. Most tests get a running screen from start(), while the
// layout test builds one directly and never runs it. Taps on buttons go through pointOf(), which
// looks for a point inside the target's box and outside the others, so a recorded host call can be
// tied to one target. Records are cleared before an action when its traces are to be counted from
// zero.
class GamesLinkTest : public LevelFlowTest {
protected:
    GamesLink_Screen* start() {
        h.run(GamesLink_Screen::createScene());
        return h.screen<GamesLink_Screen>();
    }
    // Every box the handler tests, but the one at `except`.
    static std::vector<eng::Rect> otherBoxes(GamesLink_Screen* s, const eng::Node* except) {
        // The boxes are measured at the time of the call; the thumbnails swing, so a result kept
        // for later frames goes stale.
        std::vector<eng::Rect> out;
        std::vector<eng::Node*> all{s->video_button, s->back_arrow};
        for (auto* t : s->game_thumbnail) all.push_back(t);
        for (auto* n : all) {
            if (n != except) out.push_back(box(n));
        }
        return out;
    }
    eng::Vec2 pointOf(GamesLink_Screen* s, const eng::Node* node) {
        const auto p = pointOnlyIn(box(node), otherBoxes(s, node));
        // A failed search marks the test as failed but does not stop it: the caller then gets a
        // default Vec2.
        EXPECT_TRUE(p.has_value());
        return p.value_or(eng::Vec2{});
    }
};

struct LayoutRow {
    const char* image;
    float x, y;
    float anchorY;  // every anchor is centred in x
    float scale;
};

// Rows stand in the order the children were added, because the layout test compares them index by
// index. An anchorY of 1 hangs a thumbnail from its top edge, so rotation swings its bottom.
const LayoutRow kLayout[] = {
    {"main_IPadSize_lumorix.png", 384, 512, 0.5f, 1.0f},
    {"linkgameonenew.png", 170, 890, 1.0f, 1.0f},
    {"linkgametwonew.png", 600, 890, 1.0f, 1.0f},
    {"linkgamethreenew.png", 170, 490, 1.0f, 1.0f},
    {"linkgamefournew.png", 600, 490, 1.0f, 1.0f},
    {"Previous_lumorix.png", 100, 958, 0.5f, 1.0f},
    {"video_ads_button_lumorix.png", 700.431f, 958.251f, 0.5f, 0.9f},
};

TEST_F(GamesLinkTest, BuildsTheScreenAsLaidOut) {
    GamesLink_Screen* s = GamesLink_Screen::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));

    const auto& children = s->getChildren();
    // Must be fatal: the loop below indexes kLayout by child position.
    ASSERT_EQ(children.size(), std::size(kLayout));
    for (size_t i = 0; i < children.size(); ++i) {
        const LayoutRow& row = kLayout[i];
        SCOPED_TRACE(row.image);
        auto* sprite = dynamic_cast<eng::Sprite*>(children[i]);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getFileName(), row.image);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), row.x);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), row.y);
        EXPECT_EQ(sprite->getAnchorPoint(), eng::Vec2(0.5f, row.anchorY));
        EXPECT_EQ(sprite->getScaleX(), row.scale);
        EXPECT_EQ(sprite->getScaleY(), row.scale);
        EXPECT_EQ(sprite->getLocalZOrder(), 0);
    }

    const std::vector<std::string> expected{"1_level", "2_level", "3_level", "6_level"};
    std::vector<std::string> built;
    for (const auto& line : h.logs()) {
        // The length test comes first so that size() - 6 cannot wrap around on a short line.
        // "1_level" has 7 characters and is kept.
        if (line.size() > 6 && line.compare(line.size() - 6, 6, "_level") == 0) {
            built.push_back(line);
        }
    }
    EXPECT_EQ(built, expected);
}

TEST_F(GamesLinkTest, ThumbnailsSwingOppositeWaysAndTheArrowPulses) {
    GamesLink_Screen* s = start();
    // Clockwise first for games 1 and 3, the other way for 2 and 4.
    const float first[GamesLink_Screen::kGameCount] = {3, -3, 3, -3};
    const double t0 = h.time() - h.kFrame;  // the animations took their first step on frame one

    // Runs only the rest of the first half second: with one frame already played, that is 0.5
    // minus kFrame.
    h.seconds(0.5 - (h.time() - t0));
    for (int i = 0; i < GamesLink_Screen::kGameCount; ++i) {
        EXPECT_NEAR(s->game_thumbnail[i]->getRotation(), first[i], 0.2f) << i;
    }
    EXPECT_NEAR(s->back_arrow->getScale(), 0.9f, 0.01f);

    // One second after t0 each thumbnail is at its opposite extreme, game 1 having gone from 3 to
    // -3 degrees, and the arrow is back to full size.
    h.seconds(0.5);
    for (int i = 0; i < GamesLink_Screen::kGameCount; ++i) {
        EXPECT_NEAR(s->game_thumbnail[i]->getRotation(), -first[i], 0.2f) << i;
    }
    EXPECT_NEAR(s->back_arrow->getScale(), 1.0f, 0.01f);
    EXPECT_EQ(s->video_button->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(s->background->getNumberOfRunningActions(), 0u);
}

TEST_F(GamesLinkTest, TouchAreasSwingWithTheThumbnails) {
    GamesLink_Screen* s = start();
    eng::Sprite* game1 = s->game_thumbnail[0];
    // Wait until game 1 leans clockwise: its bottom has swung out past its upright left edge.
    for (int i = 0; i < 120 && game1->getRotation() < 2.9f; ++i) h.frame();
    const eng::Rect leaning = box(game1);
    const float uprightLeft = game1->getPositionX() - game1->getContentSize().width / 2;
    // Proves the point chosen next lies outside the upright thumbnail, so a hit there can only
    // come from a touch area that follows the rotation.
    ASSERT_LT(leaning.minX() + 1, uprightLeft);
    const eng::Vec2 outside{leaning.minX() + 1, leaning.midY()};

    h.clearRecords();
    h.tap(outside);
    EXPECT_EQ(countTrace("host game1_link ()V"), 1);

    // Leaning the other way, the same point is off the thumbnail.
    for (int i = 0; i < 120 && game1->getRotation() > -2.9f; ++i) h.frame();
    // Checked before tapping, since the wait loop also ends after 120 frames without reaching the
    // angle.
    ASSERT_FALSE(box(game1).containsPoint(outside));
    h.clearRecords();
    h.tap(outside);
    EXPECT_EQ(countTrace("host game1_link ()V"), 0);
}

TEST_F(GamesLinkTest, EachThumbnailOpensItsGameEveryTime) {
    GamesLink_Screen* s = start();
    const char* links[] = {"host game1_link ()V", "host game2_link ()V", "host game3_link ()V",
                           "host game4_link ()V"};
    for (int i = 0; i < GamesLink_Screen::kGameCount; ++i) {
        SCOPED_TRACE(links[i]);
        h.clearRecords();
        const eng::Vec2 p = pointOf(s, s->game_thumbnail[i]);
        h.tap(p);
        // The second tap shows that opening a link neither disables the thumbnail nor leaves the
        // screen.
        h.tap(p);
        EXPECT_EQ(countTrace(links[i]), 2);
        EXPECT_EQ(countTrace("sound level_viewtap.mp3"), 2);
        for (int j = 0; j < GamesLink_Screen::kGameCount; ++j) {
            if (j != i) {
                EXPECT_EQ(countTrace(links[j]), 0) << links[j];
            }
        }
        EXPECT_EQ(h.screen<GamesLink_Screen>(), s);
    }
}

TEST_F(GamesLinkTest, VideoButtonShutsInputForEightTenthsOfASecond) {
    GamesLink_Screen* s = start();
    // Picked before the video tap and reused after input returns, so it has to stay inside game
    // 4's box while that swings.
    const eng::Vec2 game = pointOf(s, s->game_thumbnail[3]);
    h.clearRecords();
    h.tap(pointOf(s, s->video_button));
    EXPECT_TRUE(h.hasTrace("sound click.mp3"));
    EXPECT_EQ(countTrace("host displayVideoAds ()V"), 1);
    EXPECT_FALSE(eng::Director::get()->getEventDispatcher()->isEnabled());

    // Both inputs fall in the shut period and must have no effect; the 0.6 s wait keeps the checks
    // short of the 0.8 s limit.
    h.tap(game);
    h.back();
    h.seconds(0.6);
    EXPECT_EQ(countTrace("host game4_link ()V"), 0);
    EXPECT_EQ(h.screen<GamesLink_Screen>(), s);

    h.seconds(0.2);
    EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
    h.tap(game);
    // A count of exactly one also shows that the tap made while input was shut was dropped, not
    // delivered late.
    EXPECT_EQ(countTrace("host game4_link ()V"), 1);
}

TEST_F(GamesLinkTest, BackArrowAndBackKeyReturnToTheLevelScreen) {
    GamesLink_Screen* s = start();
    h.clearRecords();
    h.tap(pointOf(s, s->back_arrow));
    EXPECT_TRUE(h.hasTrace("sound level_viewtap.mp3"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);

    // The arrow has already left the first screen, so the key checks need a new one; s is not used
    // after this.
    eng::Director::get()->replaceScene(GamesLink_Screen::createScene());
    h.frame();
    // Another key must leave the screen up, so that the change below is due to the back key.
    h.key(7);
    EXPECT_NE(h.screen<GamesLink_Screen>(), nullptr);
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

TEST_F(GamesLinkTest, LowerHalfTapsAreCorrectedOnASqueezedScreen) {
    // Set before start() so that the screen is built with it; the scale assertion below confirms
    // it took effect.
    hostScale = 0.9f;
    GamesLink_Screen* s = start();
    h.seconds(0.5);
    ASSERT_FLOAT_EQ(s->getScaleY(), 0.9f);
    // The touch-began handler tests the corrected point; only it applies the correction.
    struct Case {
        // The y where the finger goes down, and the y the handler must have tested.
        float y, tested;
    };
    // Touches at 512 or below move down by 40, so 400 becomes 360 and 512 becomes 472, while 513
    // stays as it is. The pair 512 and 513 pins the boundary.
    for (const Case c : {Case{400, 360}, Case{512, 472}, Case{513, 513}, Case{600, 600}}) {
        h.down({300, c.y});
        h.frame();
        // Read while the finger is still down, before the release can replace the corrected point.
        EXPECT_NEAR(s->lastTouch().y, c.tested, 0.01f) << c.y;
        h.up({300, c.y});
        h.frame();
    }
}

}  // namespace
}  // namespace level_flow_test
