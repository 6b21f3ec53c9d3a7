// The desktop host's cards on their own: what each shows, which touches it takes, what its
// buttons do and when its time is up, on whole 1/60 s frames.
#include <gtest/gtest.h>

#include <string>

#include "cards_support.h"
#include "design_size.h"

namespace cards_test {
namespace {

class Cards : public ::testing::Test {
protected:
    eng::testing::Harness h;  // the engine the cards' nodes live in
    HostCards cards;
};

TEST_F(Cards, RewardedVideoCountsDownAndGrantsOnItsLastFrame) {
    int granted = 0;
    cards.showRewardedVideo([&granted] { ++granted; });
    EXPECT_TRUE(cards.isModal());
    EXPECT_TRUE(shows(cards, "5"));
    frames(cards, 60);
    EXPECT_TRUE(shows(cards, "4")) << "one second in";
    frames(cards, 239);
    EXPECT_TRUE(shows(cards, "1"));
    EXPECT_EQ(granted, 0) << "a frame before the end";
    frames(cards, 1);
    EXPECT_EQ(granted, 1) << "five seconds are 300 frames";
    EXPECT_FALSE(cards.isModal());
    EXPECT_FALSE(shows(cards, "Skip"));
    frames(cards, 600);
    EXPECT_EQ(granted, 1);
}

TEST_F(Cards, SkippingTheVideoGrantsNothing) {
    int granted = 0;
    cards.showRewardedVideo([&granted] { ++granted; });
    frames(cards, 120);
    press(cards, "Skip");
    EXPECT_FALSE(cards.isModal());
    frames(cards, 600);
    EXPECT_EQ(granted, 0);
}

// Each modal card: the button that closes it, and whether closing says yes.
struct CloseCase {
    const char* name;
    void (*show)(HostCards&, int* yes);
    const char* button;
    int yes;
};
const CloseCase kCloses[] = {
    {"advert", [](HostCards& c, int*) { c.showAdvert("Advertisement"); }, "Close", 0},
    {"question, yes", [](HostCards& c, int* yes) { c.showQuestion("Quit the game?", [yes] { ++*yes; }); }, "Yes", 1},
    {"question, no", [](HostCards& c, int* yes) { c.showQuestion("Quit the game?", [yes] { ++*yes; }); }, "No", 0},
    {"video", [](HostCards& c, int* yes) { c.showRewardedVideo([yes] { ++*yes; }); }, "Skip", 0},
};

TEST_F(Cards, EachCardClosesByItsButtonAndTakesEveryTouchWhileUp) {
    for (const CloseCase& c : kCloses) {
        SCOPED_TRACE(c.name);
        int yes = 0;
        c.show(cards, &yes);
        ASSERT_TRUE(cards.isModal());
        // Anywhere on the screen, the card takes the touch; off its buttons nothing happens.
        for (HostCards::Phase phase : {HostCards::Phase::Down, HostCards::Phase::Move, HostCards::Phase::Up})
            EXPECT_TRUE(cards.handleTouch(phase, {20, 20}));
        EXPECT_TRUE(cards.isModal());
        press(cards, c.button);
        EXPECT_FALSE(cards.isModal());
        EXPECT_EQ(yes, c.yes);
        EXPECT_FALSE(cards.handleTouch(HostCards::Phase::Down, {20, 20})) << "closed, it takes nothing";
    }
}

TEST_F(Cards, AButtonIsPressedOnlyByATouchThatGoesDownAndUpOnIt) {
    int yes = 0;
    cards.showQuestion("Quit the game?", [&yes] { ++yes; });
    const eng::Vec2 yesAt = buttonAt(cards, "Yes"), noAt = buttonAt(cards, "No");
    // Down on yes, slid off and up on no: neither.
    cards.handleTouch(HostCards::Phase::Down, yesAt);
    cards.handleTouch(HostCards::Phase::Move, noAt);
    cards.handleTouch(HostCards::Phase::Up, noAt);
    EXPECT_TRUE(cards.isModal());
    // Down elsewhere, up on yes: neither.
    cards.handleTouch(HostCards::Phase::Down, {20, 20});
    cards.handleTouch(HostCards::Phase::Up, yesAt);
    EXPECT_TRUE(cards.isModal());
    EXPECT_EQ(yes, 0);
    press(cards, "Yes");
    EXPECT_EQ(yes, 1);
}

TEST_F(Cards, ANewCardReplacesTheOneUp) {
    int granted = 0;
    cards.showRewardedVideo([&granted] { ++granted; });
    cards.showAdvert("Advertisement");
    EXPECT_FALSE(shows(cards, "Skip"));
    frames(cards, 600);
    EXPECT_EQ(granted, 0) << "the video it replaced never ends";
    press(cards, "Close");
    EXPECT_FALSE(cards.isModal());
}

TEST_F(Cards, NotesTakeNoTouchAndFadeAfterTheirTime) {
    cards.showNote("first");
    cards.showNote("second");
    EXPECT_FALSE(shows(cards, "first")) << "a new note replaces the last";
    EXPECT_TRUE(shows(cards, "second"));
    EXPECT_FALSE(cards.isModal());
    EXPECT_FALSE(cards.handleTouch(HostCards::Phase::Down, {384, 152}));
    frames(cards, 149);
    EXPECT_TRUE(shows(cards, "second"));
    frames(cards, 1);
    EXPECT_FALSE(shows(cards, "second")) << "2.5 s are 150 frames";
}

// The banner fills the strip the squeeze leaves at the bottom of the design space, and only a
// squeeze a banner can mean shows one.
TEST_F(Cards, BannerFillsTheStripTheSqueezeLeaves) {
    const struct {
        float factor;
        bool shown;
    } kFactors[] = {{0.9f, true}, {0.5f, true}, {1.0f, false}, {0.0f, false}, {1.2f, false}, {-0.5f, false}};
    for (const auto& c : kFactors) {
        SCOPED_TRACE(c.factor);
        HostCards fresh;
        fresh.showBanner(c.factor);
        EXPECT_EQ(shows(fresh, "Your banner advertisement"), c.shown);
        if (!c.shown) continue;
        const eng::Rect strip = fresh.root()->getChildren().at(0)->getChildren().at(0)->getBoundingBox();
        EXPECT_FLOAT_EQ(strip.size.width, kDesignWidth);
        EXPECT_FLOAT_EQ(strip.size.height, kDesignHeight * (1.0f - c.factor));
        EXPECT_FLOAT_EQ(strip.origin.y, 0.0f);
    }
}

}  // namespace
}  // namespace cards_test
