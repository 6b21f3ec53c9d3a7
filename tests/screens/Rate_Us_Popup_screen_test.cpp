// Rate_Us_Popup_screen_test.cpp — the rate-us popup as the level screen shows it.

#include "Rate_Us_Popup_screen.h"

#include "eng/label.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "level_flow_support.h"
#include "level_screen.h"

namespace level_flow_test {
namespace {

// Puts the popup on a running level screen, taps its buttons and checks what follows on screen, in
// the trace and in the stored settings. Most tests go through open(), which hands back the popup
// that the map holds after one frame. Rate and close both move the same six nodes to (2000, 2000),
// so the tests tell them apart by get_rateus_item (2 after rate, 1 after close) and by the stored
// chack_lock_level. The layout, the pulse, the input switch and the squeezed map have tests of
// their own.
class RateUsPopupTest : public LevelFlowTest {
protected:
    // The level screen with the popup its locked dress-up stage brings up.
    Rate_Us_Popup_screen* open() {
        // The scene has to run before h.screen can find the map, and the frame after addChild lets
        // the popup start before a test looks at it.
        h.run(level_screen::createScene());
        level_screen* map = h.screen<level_screen>();
        map->addChild(Rate_Us_Popup_screen::create(), 100);
        h.frame();
        auto shown = childrenOfType<Rate_Us_Popup_screen>(map);
        // With several popups on the map the last child of that type is returned. Null means none
        // was found, so a test that reads the popup's fields should assert on it first.
        return shown.empty() ? nullptr : shown.back();
    }
    // The six parts the buttons put away.
    static std::vector<eng::Node*> parts(Rate_Us_Popup_screen* p) {
        // The background goes away as a whole menu, but rate and close go as items. Their menus
        // keep their places, so a position check on rate_menu or close_menu would not notice the
        // popup closing.
        return {p->background_menu, p->popup_picture, p->first_line,
                p->second_line,     p->rate_item,     p->close_item};
    }
};

TEST_F(RateUsPopupTest, BuildsThePopupAsLaidOut) {
    Rate_Us_Popup_screen* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));

    struct ButtonCase {
        eng::ImageMenuItem* item;
        eng::Menu* menu;
        const char* image;
        float menuX, menuY, itemScale;
        int tag;
    };
    // The menu holds the place on the screen and the item inside it holds the picture and the tag,
    // so position is compared on b.menu and the other two on b.item.
    const ButtonCase buttons[] = {
        {p->background_item, p->background_menu, "black_bg_pebbletoys.png", 384, 512, 1.0f, 1000},
        {p->rate_item, p->rate_menu, "Rate-Us_lumorix.png", 293.144f, 391.198f, 0.9f, 2000},
        {p->close_item, p->close_menu, "Setting_close_lumorix.png", 481.836f, 391.198f, 0.8f, 3000},
    };
    for (const ButtonCase& b : buttons) {
        SCOPED_TRACE(b.image);
        EXPECT_EQ(b.item->dumpName(), b.image);
        EXPECT_EQ(b.item->getParent(), b.menu);
        EXPECT_EQ(b.menu->getParent(), p);
        EXPECT_FLOAT_EQ(b.menu->getPositionX(), b.menuX);
        EXPECT_FLOAT_EQ(b.menu->getPositionY(), b.menuY);
        EXPECT_EQ(b.item->getTag(), b.tag);
        EXPECT_EQ(b.menu->getLocalZOrder(), 0);
    }
    // The rate button's scale is not compared here because it changes with time; RateButtonPulses
    // checks it at fixed moments.
    EXPECT_EQ(p->background_item->getScale(), 1.0f);
    EXPECT_EQ(p->close_item->getScale(), 0.8f);
    EXPECT_EQ(p->close_menu->getScale(), 1.0f);

    EXPECT_EQ(p->popup_picture->getFileName(), "rate_popup_pebbletoys.png");
    EXPECT_EQ(p->popup_picture->getPosition(), eng::Vec2(384, 512));

    struct LineCase {
        eng::Label* label;
        const char* text;
        float x, y;
    };
    for (const LineCase& l : {LineCase{p->first_line, "To Unlock This View", 384.998f, 605.857f},
                              LineCase{p->second_line, "Rate This Game", 384.998f, 550}}) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(l.label->getString(), l.text);
        EXPECT_EQ(l.label->getFontFile(), "fonts/Marker Felt.ttf");
        EXPECT_EQ(l.label->getPointSize(), 40);
        EXPECT_EQ(l.label->getColor(), (eng::Color3B{255, 255, 255}));
        EXPECT_FLOAT_EQ(l.label->getPositionX(), l.x);
        EXPECT_FLOAT_EQ(l.label->getPositionY(), l.y);
        EXPECT_EQ(l.label->getScale(), 1.0f);
    }

    // Bottom to top: background button, picture, the two lines, rate, close.
    const std::vector<eng::Node*> order = {p->background_menu, p->popup_picture, p->first_line,
                                           p->second_line, p->rate_menu, p->close_menu};
    // The comparison is strict and runs over neighbours, so five pairs settle the order of all six
    // nodes. The index printed on failure is that of the upper node in the pair.
    for (size_t i = 1; i < order.size(); ++i) {
        EXPECT_LT(order[i - 1]->getArrivalOrder(), order[i]->getArrivalOrder()) << i;
    }
}

TEST_F(RateUsPopupTest, RateButtonPulses) {
    Rate_Us_Popup_screen* p = open();
    const double t0 = h.time();
    h.seconds(0.8);
    EXPECT_NEAR(p->rate_item->getScale(), 0.85f, 0.003f);
    // The second wait is what is left of 1.6 s since t0, not another 0.8 s, so frame rounding in
    // the first wait does not add up. If the first wait ended at 0.81 s, this one asks for 0.79 s.
    h.seconds(1.6 - (h.time() - t0));
    // One full pulse lasts 1.6 s: from 0.9 down to 0.85 at 0.8 s and back to 0.9.
    EXPECT_NEAR(p->rate_item->getScale(), 0.9f, 0.003f);
}

TEST_F(RateUsPopupTest, BuildingSwitchesInputBackOn) {
    h.run(level_screen::createScene());
    eng::Director::get()->getEventDispatcher()->setEnabled(false);
    // The popup is not added to the map and no frame runs after this, so the dispatcher must be
    // switched on inside create() itself.
    Rate_Us_Popup_screen* p = Rate_Us_Popup_screen::create();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
}

TEST_F(RateUsPopupTest, RateOpensTheStageForGood) {
    Rate_Us_Popup_screen* p = open();
    // Dropping the records made while opening means that the indices below can come only from the
    // tap.
    h.clearRecords();
    h.tap(centre(box(p->rate_item)));

    const int click = traceIndex("sound click.mp3");
    const int host = traceIndex("host rateUs ()V");
    const int store = traceIndex("store chack_lock_level 2");
    // traceIndex gives -1 for a missing entry. Once the click is known to be at 0 or later, each
    // "greater than" below proves both that its entry exists and that it comes later: click, host
    // call, store.
    ASSERT_GE(click, 0);
    EXPECT_GT(host, click);
    EXPECT_GT(store, host);
    // The search for the flush starts at the store entry, so a flush made before the new level was
    // written does not count.
    EXPECT_GE(traceIndex("flush", store), 0);
    EXPECT_EQ(get_rateus_item, 2);
    EXPECT_EQ(chack_lock, eng::Settings::get());
    EXPECT_EQ(eng::Settings::get()->getInt("chack_lock_level"), 2);
    for (eng::Node* n : parts(p)) EXPECT_EQ(n->getPosition(), eng::Vec2(2000, 2000));
    // The layer stays, only its parts have gone.
    EXPECT_EQ(p->getParent(), h.screen<level_screen>());
}

TEST_F(RateUsPopupTest, RateWorksWhenTheHostHasNoStorePage) {
    // The host method is taken away before the popup opens. The tap then leaves a host-missing
    // trace, and the stage must be unlocked all the same.
    registry->remove(AppActivityClassName, "rateUs", "()V");
    Rate_Us_Popup_screen* p = open();
    h.tap(centre(box(p->rate_item)));
    EXPECT_TRUE(h.hasTrace("host-missing rateUs ()V"));
    EXPECT_EQ(get_rateus_item, 2);
    EXPECT_EQ(eng::Settings::get()->getInt("chack_lock_level"), 2);
}

TEST_F(RateUsPopupTest, CloseStoresNothing) {
    Rate_Us_Popup_screen* p = open();
    h.clearRecords();
    h.tap(centre(box(p->close_item)));
    EXPECT_TRUE(h.hasTrace("sound click.mp3"));
    EXPECT_FALSE(h.hasTrace("host rateUs ()V"));
    EXPECT_EQ(traceIndex("store chack_lock_level 2"), -1);
    EXPECT_EQ(get_rateus_item, 1);
    for (eng::Node* n : parts(p)) EXPECT_EQ(n->getPosition(), eng::Vec2(2000, 2000));
    // The map gets three frames to react before the lock picture is compared. It must still lie on
    // the dress-up stage's picture, which shows that closing unlocks nothing.
    h.frame(3);
    EXPECT_EQ(h.screen<level_screen>()->lock_picture->getPosition(),
              h.screen<level_screen>()->stage_picture[level_screen::kDressup]->getPosition());
}

TEST_F(RateUsPopupTest, BackgroundButtonTakesTheTapAndDoesNothing) {
    Rate_Us_Popup_screen* p = open();
    // The point lies in the background's box but outside the rate and close boxes, so no other
    // button can take the tap. There may be no such point, hence the assert before it is
    // dereferenced.
    const auto point = pointOnlyIn(box(p->background_item),
                                   {box(p->rate_item), box(p->close_item)});
    ASSERT_TRUE(point.has_value());
    h.clearRecords();
    h.tap(*point);
    EXPECT_FALSE(h.hasTrace("sound click.mp3"));
    EXPECT_EQ(p->background_menu->getPosition(), eng::Vec2(384, 512));
    EXPECT_EQ(get_rateus_item, 1);
}

TEST_F(RateUsPopupTest, IsSqueezedAtOnceInsideTheSqueezedMap) {
    // The host's scale is set before the scene is created, and the map has half a second to reach
    // 0.9 before the popup is added to it.
    hostScale = 0.9f;
    h.run(level_screen::createScene());
    h.seconds(0.5);
    level_screen* map = h.screen<level_screen>();
    ASSERT_FLOAT_EQ(map->getScaleY(), 0.9f);

    map->addChild(Rate_Us_Popup_screen::create(), 100);
    Rate_Us_Popup_screen* p = childrenOfType<Rate_Us_Popup_screen>(map).at(0);
    // delay_5_second, getscale_method, view_scale with a scale action of no length.
    h.frame(6);
    EXPECT_FLOAT_EQ(p->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(p->getScaleX(), 1.0f);
    const eng::Rect drawn = box(p->popup_picture);
    // The popup's own 0.9 multiplies with the map's 0.9, so a picture 100 units high is drawn 81
    // high. Width is not squeezed.
    EXPECT_NEAR(drawn.size.height, p->popup_picture->getContentSize().height * 0.81f, 0.05f);
}

}  // namespace
}  // namespace level_flow_test
