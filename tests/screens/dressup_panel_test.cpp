// The dress-up item panel: opening a category with its button's press, and the page counter of
// the next and back arrows.
#include "dressup_support.h"
#include "eng/node.h"
#include "eng/sprite.h"

namespace stage_test {
namespace {

using DressupPanel = DressupTest;

TEST_F(DressupPanel, AButtonOpensItsCategoryAndClosesTheOthers) {
    startSettled();
    open(dress::kHair);
    nextPage();
    const size_t from = h.traces().size();
    tap(button(dress::kEaring));
    EXPECT_EQ(d->earing_open, 1);
    EXPECT_EQ(d->hair_open, 0);
    EXPECT_EQ(d->panel_page, 0);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound tap_sound.mp3"});
    // Marks of the other categories are set at once.
    for (int row = 0; row < dress::kRows; ++row) {
        if (row == dress::kEaring) continue;
        for (int k = 1; k <= kPageItems; ++k) expectAt(mark(row, k), 1500, 710);
    }
    h.seconds(0.9);
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    h.seconds(0.1);
    EXPECT_EQ(tracesFrom(from, "gate"), (std::vector<std::string>{"gate off", "gate on"}));
    expectAt(d->item_panel, 700, 500);
    expectAt(d->next_arrow, 726.44, 171.56);
    expectAt(d->back_arrow, 1500, 820);
    const float open[5] = {750, 630, 515, 415, 300};
    for (int k = 1; k <= kPageItems; ++k) expectAt(thumb(dress::kEaring, k), 715, open[k - 1]);
    const float closed[10] = {810, 710, 610, 510, 410, 310, 810, 710, 610, 510};
    for (int row = 0; row < dress::kRows; ++row) {
        if (row == dress::kEaring) continue;
        for (int k = 1; k <= kCategoryItems; ++k) expectAt(thumb(row, k), 1500, closed[k - 1]);
    }
}

TEST_F(DressupPanel, TheNextArrowComesToItsCategorysPlace) {
    startSettled();
    open(dress::kDress);
    expectAt(d->next_arrow, 726.44, 170.56);
    for (int row : {dress::kHair, dress::kNeckless, dress::kShoes, dress::kBraclate}) {
        open(row);
        expectAt(d->next_arrow, 726.44, 171.56);
    }
    // Back from page 2 it comes to the common place, the dress's included.
    open(dress::kDress);
    nextPage();
    backPage();
    expectAt(d->next_arrow, 726.44, 171.56);
}

TEST_F(DressupPanel, TheHairButtonPressesForASecondTheOthersForLess) {
    struct Press {
        int row;
        double half;
    };
    for (const Press& p : {Press{dress::kHair, 0.5}, Press{dress::kBraclate, 0.2}, Press{dress::kDress, 0.2}}) {
        SCOPED_TRACE(p.row);
        h.restart();
        SetUp();
        startSettled();
        eng::Sprite* b = button(p.row);
        tap(b);  // the press starts with the touch, one frame before the tap ends
        h.seconds(p.half - 2 * eng::testing::Harness::kFrame);
        EXPECT_NEAR(b->getScaleX(), 0.9f, 1e-4);
        EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
        h.seconds(p.half - eng::testing::Harness::kFrame);
        EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
        // Float durations may leave the end a hair past the last whole frame.
        h.frame(2);
        EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);
        EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(DressupPanel, TheOpenCategorysButtonDoesNothing) {
    startSettled();
    open(dress::kNeckless);
    const size_t from = h.traces().size();
    const eng::Vec2 first = thumb(dress::kNeckless, 1)->getPosition();
    tap(button(dress::kNeckless));
    EXPECT_EQ(button(dress::kNeckless)->getNumberOfRunningActions(), 0u);
    h.seconds(1.0);
    EXPECT_TRUE(tracesFrom(from, "sound").empty());
    EXPECT_TRUE(tracesFrom(from, "gate").empty());
    EXPECT_EQ(thumb(dress::kNeckless, 1)->getPosition(), first);
}

TEST_F(DressupPanel, PagesTurnWithTheirMarksAndComeBack) {
    startSettled();
    open(dress::kBraclate);
    size_t from = h.traces().size();
    nextPage();
    EXPECT_EQ(d->panel_page, 1);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
    EXPECT_TRUE(tracesFrom(from, "gate").empty());
    expectAt(d->next_arrow, 1500, 170);
    expectAt(d->back_arrow, 716, 839.46);
    const float items[5] = {725, 610, 485, 365, 260};
    const float marks[5] = {730, 620, 500, 370, 260};
    const float out[5] = {760, 610, 500, 375, 250};
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(thumb(dress::kBraclate, k + 5), 715, items[k - 1]);
        expectAt(mark(dress::kBraclate, k), 715, marks[k - 1]);
        expectAt(thumb(dress::kBraclate, k), 1500, out[k - 1]);
    }
    from = h.traces().size();
    backPage();
    EXPECT_EQ(d->panel_page, 0);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound tap_sound.mp3"});
    expectAt(d->back_arrow, 1500, 820);
    const float back[5] = {740, 610, 485, 365, 250};
    const float marksAway[5] = {780, 780, 680, 580, 480};
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(thumb(dress::kBraclate, k), 715, back[k - 1]);
        expectAt(thumb(dress::kBraclate, k + 5), 1500, out[k - 1]);
        expectAt(mark(dress::kBraclate, k), 1500, marksAway[k - 1]);
    }
}

TEST_F(DressupPanel, TwoQuickNextTapsCountToTwoAndTheNextBackTapMovesNothing) {
    startSettled();
    open(dress::kDress);
    tap(d->next_arrow);
    tap(d->next_arrow);  // still on its way out
    EXPECT_EQ(d->panel_page, 2);
    h.seconds(1.0);
    const float page2[5] = {750, 620, 495, 375, 255};
    for (int k = 1; k <= kPageItems; ++k) expectAt(thumb(dress::kDress, k + 5), 715, page2[k - 1]);

    backPage();
    EXPECT_EQ(d->panel_page, 1);
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(thumb(dress::kDress, k + 5), 715, page2[k - 1]);
        EXPECT_FALSE(onScreen(thumb(dress::kDress, k)));
    }
    // The next arrow came back with the back tap and brings the counter to 2 again: still nothing.
    nextPage();
    EXPECT_EQ(d->panel_page, 2);
    for (int k = 1; k <= kPageItems; ++k) expectAt(thumb(dress::kDress, k + 5), 715, page2[k - 1]);
    // A category button puts the counter back to 0.
    open(dress::kShoes);
    EXPECT_EQ(d->panel_page, 0);
}

TEST_F(DressupPanel, OpeningFromPageTwoParksAllTenOfTheOtherCategory) {
    startSettled();
    open(dress::kShoes);
    nextPage();
    open(dress::kHair);
    EXPECT_EQ(d->panel_page, 0);
    EXPECT_FALSE(onScreen(d->back_arrow));
    expectAt(d->next_arrow, 726.44, 171.56);
    for (int k = 1; k <= kCategoryItems; ++k) EXPECT_FALSE(onScreen(thumb(dress::kShoes, k)));
    for (int k = 1; k <= kPageItems; ++k) expectAt(mark(dress::kShoes, k), 1500, 710);
    const float open[5] = {755, 650, 530, 400, 280};
    for (int k = 1; k <= kPageItems; ++k) expectAt(thumb(dress::kHair, k), 715, open[k - 1]);
}

// The locked category's marks slide in with its page 1; another category opened before they
// land places them off the screen at once, and there they stay.
class DressupQuickSwitch : public DressupTest, public ::testing::WithParamInterface<double> {};

TEST_P(DressupQuickSwitch, TheLockedCategorysMarksStayOffTheScreen) {
    const double after = GetParam();
    startSettled();
    open(dress::kHair);
    tap(d->next_arrow);
    h.seconds(after);
    tap(button(dress::kDress));
    h.seconds(1.0);
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(mark(dress::kHair, k), 1500, 710);
        EXPECT_TRUE(onScreen(thumb(dress::kDress, k))) << k;
    }
}

// Seconds between the next arrow and the other category's button.
INSTANTIATE_TEST_SUITE_P(Wait, DressupQuickSwitch, ::testing::Values(0.0, 0.1, 0.4, 0.75), waitName);

}  // namespace
}  // namespace stage_test
