// LanguageSelection_test.cpp — the language popup over the main menu: layout, reveal timing,
// the blocker, choosing a language and closing.

#include "LanguageSelection.h"

#include "Baby_setting_panel.h"
#include "HelloWorld.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "front_screens_support.h"

namespace front_test {
namespace {

// Fixture that reaches the popup as a player does, through the language button of a running menu.
// The times in the tests count from opened.
class LanguageSelectionTest : public FrontTest {
protected:
    // The main menu, past its zoom, with the popup just opened by its language button.
    LanguageSelection* open() {
        h.run(HelloWorld::createScene());
        h.seconds(0.6);
        return openAgain();
    }
    // Needs a menu at scale 1, an open gate and no popup over the button. If the tap does not
    // land, the result is null, or an earlier popup when there is one, so a caller opening a
    // second one must compare the two.
    LanguageSelection* openAgain() {
        HelloWorld* s = menu();
        h.tap(centre(s->language_button->getBoundingBox()));
        // Set again at every opening, so after a second popup it no longer fits the first.
        opened = h.time() - eng::testing::Harness::kFrame;
        const auto popups = childrenOfType<LanguageSelection>(s);
        return popups.empty() ? nullptr : popups.back();
    }
    HelloWorld* menu() { return h.screen<HelloWorld>(); }
    // Boxes on the screen of every button of the popup.
    std::vector<eng::Rect> buttonBoxes(LanguageSelection* p) {
        // The boxes are those at the moment of the call; ask for them once the popup has settled.
        std::vector<eng::Rect> out{box(p->close_item)};
        for (auto* item : p->language_item) out.push_back(box(item));
        return out;
    }

    double opened = 0;
};

//------------------------------------------------------------------------------------------------
// Layout
//------------------------------------------------------------------------------------------------

const eng::Vec2 kGrid[] = {{180, 740}, {380, 740}, {580, 740}, {180, 570}, {380, 570}, {580, 570},
                           {180, 400}, {380, 400}, {580, 400}, {180, 235}, {380, 235}};

TEST_F(LanguageSelectionTest, BuildsTheBlockerTheSlidingPanelAndTheButtons) {
    LanguageSelection* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->blocker_item->getTag(), 1000);
    EXPECT_EQ(p->blocker_menu->getPosition(), eng::Vec2(384, 512));
    EXPECT_EQ(p->blocker_menu->getLocalZOrder(), 0);
    EXPECT_EQ(p->getChildren().front(), p->blocker_menu) << "the blocker lies under everything";
    EXPECT_EQ(p->close_item->getTag(), 420);
    EXPECT_EQ(p->close_item->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_EQ(p->close_menu->getLocalZOrder(), 100);
    for (int i = 0; i < kLanguageCount; ++i) {
        SCOPED_TRACE(i + 1);
        // Tags count from 0 and pictures from 1: the seventh button has tag 6 and shows picture 7.
        EXPECT_EQ(p->language_item[i]->getTag(), i);
        EXPECT_EQ(p->language_item[i]->getNormalImage()->getFileName(),
                  "Language_" + std::to_string(i + 1) + "_lumorix.png");
        // kGrid needs a point for every language; its eleven fill three rows of three and one of
        // two.
        EXPECT_EQ(p->language_menu[i]->getPosition(), kGrid[i]);
        EXPECT_EQ(p->language_menu[i]->getLocalZOrder(), 0);
        // The buttons exist from the start, hidden and already at their 0.7 scale, and are shown
        // later.
        EXPECT_FALSE(p->language_item[i]->isVisible());
        EXPECT_NEAR(p->language_item[i]->getScaleX(), 0.7f, 0.01f);
    }
    // The panel, a child of the blocker picture, slides in from 500 units left of its middle.
    ASSERT_EQ(p->blocker_item->getChildren().size(), 3u);
    const eng::Node* panel = p->blocker_item->getChildren().back();
    const eng::Size backdrop = p->blocker_item->getContentSize();
    // The panel is already moving when the test looks, so its start is checked loosely and its
    // end, below, exactly.
    EXPECT_NEAR(panel->getPositionX(), backdrop.width / 2 - 500, 20.0f) << "two frames in";
    EXPECT_FALSE(p->close_menu->isVisible());

    // Slide over and languages showing, while the close button is in place but stays hidden until
    // about 2 s.
    runUntil(opened + 1.05);
    EXPECT_EQ(panel->getPosition(), eng::Vec2(backdrop.width / 2, backdrop.height / 2));
    EXPECT_EQ(p->close_menu->getPosition(), eng::Vec2(670, 860));
    EXPECT_FALSE(p->close_menu->isVisible());
    for (auto* item : p->language_item) EXPECT_TRUE(item->isVisible());
    runUntil(opened + 2.05);
    EXPECT_TRUE(p->close_menu->isVisible());
}

//------------------------------------------------------------------------------------------------
// Touches
//------------------------------------------------------------------------------------------------

TEST_F(LanguageSelectionTest, ButtonsCannotBePressedBeforeTheyShow) {
    LanguageSelection* p = open();
    const eng::Vec2 seven = centre(box(p->language_item[6]));
    h.tap(seven);
    // At 1.5 s the language buttons show but the close button does not, so this tap tests the
    // close button's own later start.
    runUntil(opened + 1.5);
    h.tap(centre(box(p->close_item)));
    EXPECT_FALSE(h.hasTrace("store set_language 7"));
    // Closing moves the popup away, so an unmoved position means the tap on the close button had
    // no effect.
    EXPECT_EQ(p->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(countTrace("sound click.mp3"), 1) << "only the menu's own button click";
}

TEST_F(LanguageSelectionTest, BlockerTakesTapsThatMissItsButtons) {
    LanguageSelection* p = open();
    // The close button has appeared by now, so every button of the popup is live and has to be
    // avoided when points are picked.
    runUntil(opened + 2.1);
    HelloWorld* s = menu();
    // Drops the click made by opening the popup, which would otherwise fail the sound check below.
    h.clearRecords();
    // The menu's own buttons and panel under the popup, where no popup button is.
    std::vector<eng::Vec2> points;
    for (const eng::Node* n : {static_cast<const eng::Node*>(s->video_button),
                               static_cast<const eng::Node*>(s->language_button),
                               static_cast<const eng::Node*>(s->play_button)}) {
        const auto point = pointOnlyIn(box(n), buttonBoxes(p));
        ASSERT_TRUE(point.has_value());
        points.push_back(*point);
    }
    for (Baby_setting_panel* panel : childrenOfType<Baby_setting_panel>(s)) {
        const auto point = pointOnlyIn(box(panel->settings_item), buttonBoxes(p));
        ASSERT_TRUE(point.has_value());
        points.push_back(*point);
    }
    // One more point near the corner, to see that the blocker reaches that far.
    points.push_back({20, 20});
    for (const eng::Vec2& point : points) h.tap(point);

    // A tap that got through to the language button would have added a second popup.
    EXPECT_EQ(childrenOfType<LanguageSelection>(s).size(), 1u);
    EXPECT_EQ(h.screen<HelloWorld>(), s);
    EXPECT_FALSE(h.hasTrace("sound click.mp3"));
    EXPECT_FALSE(h.hasTrace("host displayVideoAds ()V"));
    EXPECT_FALSE(h.hasTrace("sound tap_sound.mp3"));
    EXPECT_FALSE(logStartsWith("x= ")) << "the menu's own listener saw a touch";
    EXPECT_EQ(p->getPosition(), eng::Vec2(0, 0));
}

TEST_F(LanguageSelectionTest, ChoosingALanguageSavesItAndRebuildsTheMenuWithItsTitle) {
    LanguageSelection* p = open();
    runUntil(opened + 1.1);
    h.clearRecords();
    h.tap(centre(box(p->language_item[6])));
    // The index is 6 while the saved value is 7, the number in the title's file name; 0 in the
    // store is thus left free to mean no choice.
    EXPECT_EQ(LanguageID, 6);
    EXPECT_TRUE(h.hasLog("lang_id6"));
    EXPECT_EQ(eng::Settings::get()->getInt("set_language"), 7);
    const auto& t = h.traces();
    const auto write = std::find(t.begin(), t.end(), "store set_language 7");
    ASSERT_NE(write, t.end());
    // The search starts at the write, so a flush that came before it does not count.
    EXPECT_TRUE(std::find(write, t.end(), "flush") != t.end());
    EXPECT_FALSE(h.hasTrace("sound click.mp3")) << "a choice makes no sound";

    // The old menu is replaced by this tap and the popup goes with it, so p must not be used from
    // here on.
    HelloWorld* rebuilt = menu();
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_NE(rebuilt->title, nullptr);
    EXPECT_EQ(rebuilt->title->getFileName(), "Language_title_7_lumorix.png");
    EXPECT_TRUE(childrenOfType<LanguageSelection>(rebuilt).empty());
}

TEST_F(LanguageSelectionTest, ChoosingTheSavedLanguageAgainStillRebuildsTheMenu) {
    eng::Settings::get()->setInt("set_language", 4);
    LanguageSelection* p = open();
    HelloWorld* first = menu();
    ASSERT_EQ(first->title->getFileName(), "Language_title_4_lumorix.png");
    runUntil(opened + 1.1);
    h.clearRecords();
    h.tap(centre(box(p->language_item[3])));
    EXPECT_TRUE(h.hasTrace("store set_language 4"));
    // The title is the same before and after, so it proves nothing here. The scene trace and the
    // log line do, because the records were cleared just before the tap.
    EXPECT_TRUE(h.hasTrace("scene HelloWorld"));
    EXPECT_TRUE(h.hasLog("lockopen"));
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->title->getFileName(), "Language_title_4_lumorix.png");
}

TEST_F(LanguageSelectionTest, ClosingMovesItFarAwayAndTheMenuWorksAtOnce) {
    LanguageSelection* p = open();
    runUntil(opened + 2.1);
    h.tap(centre(box(p->close_item)));
    // Exact comparison works because both numbers fit a float: at these sizes floats lie 64 and 4
    // apart, and the values are multiples of those.
    EXPECT_EQ(p->getPosition(), eng::Vec2(564654592.0f, 56456456.0f));
    // One click for opening and one for closing.
    EXPECT_EQ(countTrace("sound click.mp3"), 2);
    // The closed popup still belongs to the menu, so p stays valid for the checks below.
    EXPECT_EQ(p->getParent(), menu()) << "closed, not removed";

    HelloWorld* s = menu();
    h.tap(centre(s->video_button->getBoundingBox()));
    EXPECT_EQ(countTrace("host displayVideoAds ()V"), 1);

    // Open again once the gate is open: a second popup, the first stays where it went.
    h.seconds(0.9);
    // The 0.9 s wait outlasts the 0.8 s for which the video button shuts the gate; sooner, the tap
    // on the language button would be lost.
    LanguageSelection* second = openAgain();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, p);
    EXPECT_EQ(childrenOfType<LanguageSelection>(s).size(), 2u);
    EXPECT_EQ(p->getPosition(), eng::Vec2(564654592.0f, 56456456.0f));
}

TEST_F(LanguageSelectionTest, PopupOpensTheGateWhenBuilt) {
    h.run(HelloWorld::createScene());
    eng::Director::get()->getEventDispatcher()->setEnabled(false);
    // Added by hand, since with the dispatcher off no tap could reach the language button.
    menu()->addChild(LanguageSelection::create(), 5000);
    EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
}

}  // namespace
}  // namespace front_test
