// Opening a makeup category and turning the item panel's pages.
#include "eng/node.h"
#include "eng/sprite.h"
#include "makeup_support.h"

namespace stage_test {
namespace {

using MakeupPanel = MakeupTest;

// Taps category buttons and page arrows, then checks where thumbnails, marks and arrows come to
// rest and which sound and gate traces the tap left. Tests of the first moments call showBarPage()
// and tap() and move the clock themselves, while open() returns only when every move has ended. A
// trace index taken before a tap keeps earlier traces out of the comparison. The suite at the end
// repeats one quick switch with several waits. Entry k - 1 of each height table belongs to item k.
const float kTop[5] = {925, 810, 695, 580, 465};

TEST_F(MakeupPanel, OpeningBringsThePanelAndTheItemsInAndSendsTheOthersOut) {
    start();
    showBarPage(1);
    // Taken after the bar has been turned, so that only what the category button causes is
    // compared below.
    const size_t from = h.traces().size();
    tap(button(kLens));
    EXPECT_EQ(m->lens_open, 1);
    // Row 0 is the lens, the one just opened, so the loop over the closed categories starts at 1.
    for (int row = 1; row < kMakeupRows; ++row) EXPECT_EQ(*cat(row).open, 0);
    EXPECT_EQ(m->panel_page, 0);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound tap_sound.mp3"});
    EXPECT_EQ(tracesFrom(from, "gate"), std::vector<std::string>{"gate off"});
    // Placed at once: the hair thumbnails, and every other category's marks.
    const float hairAtOnce[10] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
    // This has to come before the clock is moved on below, since it is about where the tap itself
    // puts the thumbnails. Items 9 and 10 share the height 580.
    for (int k = 1; k <= kCategoryItems; ++k) expectAt(thumb(kHair, k), 1500, hairAtOnce[k - 1]);
    for (int row = 1; row < kMakeupRows; ++row) {
        for (int k = 1; k <= kPageItems; ++k) expectAt(mark(row, k), 1500, 710);
    }

    h.seconds(0.7);
    EXPECT_EQ(tracesFrom(from, "gate"), (std::vector<std::string>{"gate off", "gate on"}));
    // Together with the 0.7 s above this makes 0.9 s, past the 0.8 s a thumbnail slides, so the
    // places below are final ones.
    h.seconds(0.2);
    expectAt(m->item_panel, 700, 680);
    expectAt(m->next_arrow, 725.437134, 370);
    expectAt(m->back_arrow, 1500, 970);
    for (int k = 1; k <= kPageItems; ++k) expectAt(thumb(kLens, k), 715, kTop[k - 1]);
    // The other categories slid out; item 10 of lips, earrings and necklace lower than the rest.
    const float leave[10] = {810, 710, 610, 510, 410, 310, 810, 710, 610, 510};
    // Hair is not in this list because it is placed at once instead of sliding out, and the lens
    // because it is the open category.
    for (int row : {kLash, kShadow, kBlush}) {
        for (int k = 1; k <= kCategoryItems; ++k) expectAt(thumb(row, k), 1500, leave[k - 1]);
    }
    for (int row : {kLips, kEaring, kNeckless}) expectAt(thumb(row, 10), 1500, 465);
    // Items 6 to 10 belong to page 1, so the sixth stays away while page 0 is shown.
    EXPECT_FALSE(onScreen(thumb(kLens, 6)));
}

TEST_F(MakeupPanel, OpeningHairPlacesTheEyeLashThumbnailsAtOnce) {
    start();
    showBarPage(2);
    tap(button(kHair));
    const float atOnce[10] = {770, 605, 580, 480, 380, 280, 780, 680, 580, 580};
    for (int k = 1; k <= kCategoryItems; ++k) expectAt(thumb(kLash, k), 1500, atOnce[k - 1]);
    h.seconds(1.0);
    // The arrow's height depends on the category: 375 for hair, 370 for the lens.
    expectAt(m->next_arrow, 725.437134, 375);
    for (int k = 1; k <= kPageItems; ++k) expectAt(thumb(kHair, k), 715, kTop[k - 1]);
}

TEST_F(MakeupPanel, AQuickSecondOpeningSendsHairAwayWhileItIsStillSlidingIn) {
    // The gate opens at 0.7 s, the thumbnails slide for 0.8 s: a category opened in between
    // must not find hair landing on its panel a moment later.
    start();
    showBarPage(2);
    tap(button(kHair));
    // 0.75 s is past the gate's 0.7 s, so the next tap is taken, and 0.05 s short of the end of
    // hair's slide.
    h.seconds(0.75);
    tap(button(kLips));
    h.seconds(1.0);
    for (int k = 1; k <= kPageItems; ++k) {
        EXPECT_FALSE(onScreen(thumb(kHair, k))) << k;
        EXPECT_TRUE(onScreen(thumb(kLips, k))) << k;
    }
}

TEST_F(MakeupPanel, TheEarringsButtonClicks) {
    start();
    showBarPage(3);
    const size_t from = h.traces().size();
    tap(button(kEaring));
    // The lens button plays tap_sound.mp3 instead, so the sound has to be checked per button.
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
    EXPECT_EQ(m->earing_open, 1);
}

TEST_F(MakeupPanel, TheOpenCategorysButtonDoesNothingOnEitherPage) {
    start();
    open(kLash);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        if (page == 1) nextPage();
        const size_t from = h.traces().size();
        // Read after the page turn, because items 1 and 6 change places with the page. The tap
        // must leave both where they are now.
        const eng::Vec2 lash1 = thumb(kLash, 1)->getPosition();
        const eng::Vec2 lash6 = thumb(kLash, 6)->getPosition();
        tap(button(kLash));
        h.seconds(1.0);
        EXPECT_TRUE(tracesFrom(from, "sound").empty());
        EXPECT_TRUE(tracesFrom(from, "gate").empty());
        EXPECT_EQ(m->panel_page, page);
        EXPECT_EQ(thumb(kLash, 1)->getPosition(), lash1);
        EXPECT_EQ(thumb(kLash, 6)->getPosition(), lash6);
    }
}

TEST_F(MakeupPanel, PagesTurnWithTheirMarksAndComeBack) {
    start();
    open(kNeckless);
    size_t from = h.traces().size();
    nextPage();
    EXPECT_EQ(m->panel_page, 1);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
    // Turning a page leaves the gate alone, unlike opening a category, which shuts and reopens it.
    EXPECT_TRUE(tracesFrom(from, "gate").empty());
    expectAt(m->next_arrow, 1500, 170);
    expectAt(m->back_arrow, 716, 1000);
    const float page1[5] = {915, 810, 695, 580, 450};
    const float out1[5] = {790, 650, 518, 376, 248};
    for (int k = 1; k <= kPageItems; ++k) {
        // Mark k lies on item k + 5: for k = 1, thumbnail 6 and mark 1 both rest at (715, 915).
        expectAt(thumb(kNeckless, k + 5), 715, page1[k - 1]);
        expectAt(mark(kNeckless, k), 715, page1[k - 1]);
        expectAt(thumb(kNeckless, k), 1500, out1[k - 1]);
    }

    from = h.traces().size();
    backPage();
    EXPECT_EQ(m->panel_page, 0);
    EXPECT_EQ(tracesFrom(from, "sound"), std::vector<std::string>{"sound click.mp3"});
    expectAt(m->back_arrow, 1500, 970);
    // Coming back leaves the arrow one unit further right than opening the lens does, 726.437134
    // against 725.437134.
    expectAt(m->next_arrow, 726.437134, 370);
    const float back0[5] = {920, 810, 695, 580, 465};
    const float out6[5] = {730, 620, 500, 370, 260};
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(thumb(kNeckless, k), 715, back0[k - 1]);
        expectAt(thumb(kNeckless, k + 5), 1500, out6[k - 1]);
        // The marks keep their page 1 heights and move only in x, while the thumbnails above go to
        // 1500 and change height too.
        expectAt(mark(kNeckless, k), 7150, page1[k - 1]);
    }
}

TEST_F(MakeupPanel, LensItemsSixToTenLeaveFarRight) {
    start();
    open(kLens);
    nextPage();
    backPage();
    const float out[5] = {925, 810, 695, 580, 580};
    for (int k = 1; k <= kPageItems; ++k) {
        // The lens's thumbnails leave to the same x as its marks, where those of the necklace stop
        // at 1500. The last two share the height 580.
        expectAt(thumb(kLens, k + 5), 7150, out[k - 1]);
        expectAt(mark(kLens, k), 7150, out[k - 1]);
    }
}

TEST_F(MakeupPanel, OpeningAnotherCategoryFromPageOneStartsItOnPageZero) {
    start();
    open(kLens);
    // Leaves page 1 showing, so the next opening has to reset the page and also clear away the
    // lens's second five items and their marks.
    nextPage();
    open(kLash);
    EXPECT_EQ(m->panel_page, 0);
    EXPECT_EQ(m->lens_open, 0);
    EXPECT_EQ(m->lash_open, 1);
    expectAt(m->next_arrow, 725.437134, 375);
    EXPECT_FALSE(onScreen(m->back_arrow));
    const float open[5] = {915, 810, 695, 580, 465};
    for (int k = 1; k <= kPageItems; ++k) {
        expectAt(thumb(kLash, k), 715, open[k - 1]);
        EXPECT_FALSE(onScreen(thumb(kLens, k + 5)));
        EXPECT_FALSE(onScreen(mark(kLens, k)));
    }
    // The next arrow brings the eye lashes' page 1, not the lens's.
    nextPage();
    EXPECT_TRUE(onScreen(thumb(kLash, 6)));
    EXPECT_FALSE(onScreen(thumb(kLens, 6)));
}

// The locked category's marks slide in with its page 1; another category opened before they
// land places them off the screen at once, and there they stay: they never come down over the
// new category's free items.
class MakeupQuickSwitch : public MakeupTest, public ::testing::WithParamInterface<double> {};

TEST_P(MakeupQuickSwitch, TheLockedCategorysMarksStayOffTheScreen) {
    const double after = GetParam();
    start();
    open(kLens);
    // A plain tap, not nextPage(), after which the other tests already read resting places: here
    // the marks must still be on their way.
    tap(m->next_arrow);
    h.seconds(after);
    // Lens and eye lash buttons share bar page 1, so no bar turn comes between and `after` is the
    // whole wait.
    tap(button(kLash));
    h.seconds(1.0);
    for (int k = 1; k <= kPageItems; ++k) {
        // The same parking place that opening a category gives the marks of the others.
        expectAt(mark(kLens, k), 1500, 710);
        EXPECT_TRUE(onScreen(thumb(kLash, k))) << k;
    }
}

// Seconds between the next arrow and the other category's button.
INSTANTIATE_TEST_SUITE_P(Wait, MakeupQuickSwitch, ::testing::Values(0.0, 0.1, 0.4, 0.75), waitName);

}  // namespace
}  // namespace stage_test
