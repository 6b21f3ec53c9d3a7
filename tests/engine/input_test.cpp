// Touch priority, claiming and swallowing, menus, the global dispatch switch and keys.
#include <gtest/gtest.h>

#include <functional>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "engine_support.h"

namespace {

using eng::Vec2;
using enginetest::Journal;
using enginetest::listen;

// Drives touches and keys through the engine and compares what listeners, menu items and key
// layers write into a Journal with the expected lines. The harness queues input and a frame hands
// it to the dispatcher, except in one test that calls two dispatchers directly. The order of
// journal lines is the order of delivery, and an empty journal means nobody was told. Listeners
// hang on nodes, so the tests steer delivery by ordering, scaling, hiding or removing nodes.
// Handlers hold their journal by reference, so it has to outlive the events sent to them.
eng::EventDispatcher* dispatcher() { return eng::Director::get()->getEventDispatcher(); }

class Touches : public enginetest::EngineTest {};

// Touches are offered in the reverse of drawing order. Drawing goes under (-1 inside below),
// below, child, then above (order 1 in the scene), so above is asked first and under last. The
// listeners are registered in yet another order and none claims, so the touch travels the whole
// chain.
TEST_F(Touches, NodeDrawnLaterIsAskedFirst) {
    Journal j;
    eng::Layer* below = eng::Layer::create();
    eng::Layer* above = eng::Layer::create();
    eng::Node* child = eng::Node::create();
    eng::Node* under = eng::Node::create();
    below->addChild(child);      // drawn after `below`
    below->addChild(under, -1);  // drawn before `below`
    scene()->addChild(above, 1);
    scene()->addChild(below, 0);
    listen(below, "below", j, false);
    listen(above, "above", j, false);
    listen(child, "child", j, false);
    listen(under, "under", j, false);
    h.tap({10, 10});
    EXPECT_EQ(j.lines, (std::vector<std::string>{"above began", "child began", "below began", "under began"}));
}

// Claiming and swallowing are separate: the value returned from began decides whether a listener
// gets moved and ended, and swallowTouches stops the touch for those below only when the listener
// also claims it. In the third case top returns false, so its swallow flag has no effect and
// bottom gets the complete touch.
TEST_F(Touches, ClaimingGetsMovedAndEndedAndSwallowingStopsTheRest) {
    struct Case {
        const char* name;
        bool topClaims, topSwallows;
        std::vector<std::string> expected;
    } cases[] = {
        {"claim_no_swallow", true, false,
         {"top began", "bottom began", "top moved", "bottom moved", "top ended", "bottom ended"}},
        {"claim_and_swallow", true, true, {"top began", "top moved", "top ended"}},
        {"swallow_without_claim_passes_on", false, true, {"top began", "bottom began", "bottom moved", "bottom ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j;
        eng::Layer* bottom = eng::Layer::create();
        eng::Layer* top = eng::Layer::create();
        scene()->addChild(bottom);
        scene()->addChild(top);
        listen(bottom, "bottom", j, true);
        listen(top, "top", j, c.topClaims, c.topSwallows);
        // One move step, so a claiming listener hears a single "moved".
        h.drag({100, 100}, {120, 100}, 1);
        EXPECT_EQ(j.lines, c.expected);
        // The listeners refer to this pass's journal, so their layers leave the scene before it
        // goes out of scope and before the next case sends its drag.
        scene()->removeAllChildren();
        h.frame();
    }
}

// Being registered is not enough: the node must be under the running scene when the touch comes.
// Both listeners would claim, so silence can only come from where their nodes are.
TEST_F(Touches, ListenersOutsideTheRunningSceneAndRemovedOnesHearNothing) {
    Journal j;
    eng::Layer* off = eng::Layer::create();  // never added
    listen(off, "off", j);
    eng::Layer* gone = eng::Layer::create();
    scene()->addChild(gone);
    listen(gone, "gone", j);
    gone->removeFromParent();  // with cleanup: its listener goes too
    h.tap({10, 10});
    EXPECT_TRUE(j.lines.empty());
    // Both layers are gone by now, and a destroyed node leaves no listener behind.
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

// A touch is converted once, where the platform reports it: the view maps window pixels to
// design points whatever the window, and a queued design point reaches the listeners as it
// was queued, bit for bit, with its start and previous points.
TEST_F(Touches, TouchLocationsAreDesignPointsConvertedOnce) {
    // This window has two pixels per design point across and half a pixel per point vertically,
    // with y counted from the opposite end. Pixel (300, 412) thus becomes x = 300 / 2 = 150 and y
    // = (512 - 412) * 2 = 200.
    eng::testing::HarnessOptions o;
    o.frameSize = eng::Size(1536, 512);
    eng::testing::Harness wide(o);
    wide.run(eng::Scene::create());
    // Fetched after `wide` is built: the expected numbers hold for its view, not for that of the
    // fixture's harness.
    const eng::View* view = eng::Director::get()->getView();
    const Vec2 design = view->convertToDesign({300, 412});
    EXPECT_NEAR(design.x, 150, 1e-3);
    EXPECT_NEAR(design.y, 200, 1e-3);

    Vec2 began, moved, previous, ended, startOfEnd;
    eng::Layer* l = eng::Layer::create();
    wide.scene()->addChild(l);
    eng::TouchListener tl;
    tl.onBegan = [&](eng::Touch* t) {
        began = t->getLocation();
        return true;
    };
    tl.onMoved = [&](eng::Touch* t) {
        moved = t->getLocation();
        previous = t->getPreviousLocation();
    };
    tl.onEnded = [&](eng::Touch* t) {
        ended = t->getLocation();
        startOfEnd = t->getStartLocation();
    };
    eng::Director::get()->getEventDispatcher()->addTouchListener(tl, l);
    // b and c would not survive a round trip through this window's pixels exactly.
    const Vec2 a{392.983f, 588.877f}, b{158.377f, 185.1f}, c{715.437134f, 370.3f};
    // A frame after each queued event delivers it before the next one is queued, so the move's
    // previous point is the press at a.
    wide.down(a);
    wide.frame();
    wide.move(b);
    wide.frame();
    wide.up(c);
    wide.frame();
    EXPECT_EQ(began, a);
    EXPECT_EQ(moved, b);
    EXPECT_EQ(previous, a);
    EXPECT_EQ(ended, c);
    // The start point stays a through the move to b and the release at c.
    EXPECT_EQ(startOfEnd, a);
}

// Each dispatcher (each engine run has its own) keeps its own claims and its own delivery
// state: what one delivers never cuts another's touch short or defers its removals.
TEST_F(Touches, TwoDispatchersShareNoDeliveryState) {
    Journal j;
    eng::Layer* l = eng::Layer::create();
    scene()->addChild(l);
    // Both dispatchers get touch id 0 on the same node, so neither the id nor the node tells their
    // claims apart.
    eng::EventDispatcher a, b;
    int bHandle = 0;
    size_t bListenersInAsDelivery = 0;
    // The handlers copy `name`, because the argument is a temporary that is gone once add()
    // returns. The returned handle is what removeListener() takes.
    auto add = [&](eng::EventDispatcher& d, const std::string& name) {
        eng::TouchListener tl;
        tl.onBegan = [&j, name](eng::Touch*) {
            j.lines.push_back(name + " began");
            return true;
        };
        tl.onEnded = [&j, name](eng::Touch*) { j.lines.push_back(name + " ended"); };
        return d.addTouchListener(tl, l);
    };
    add(a, "a");
    bHandle = add(b, "b");
    a.dispatchTouchBegan(0, {10, 10});
    b.dispatchTouchBegan(0, {10, 10});
    // a's touch ends while b's touch with the same id is still down. Were the claim shared, this
    // would clear it and "b ended" would be missing.
    a.dispatchTouchEnded(0, {10, 10});
    b.dispatchTouchEnded(0, {10, 10});
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a began", "b began", "a ended", "b ended"}));

    eng::TouchListener remover;
    remover.onBegan = [&](eng::Touch*) {
        b.removeListener(bHandle);  // b delivers nothing now: the listener goes at once
        bListenersInAsDelivery = b.listenerCount();
        return false;
    };
    a.addTouchListener(remover, l);
    a.dispatchTouchBegan(1, {10, 10});
    EXPECT_EQ(bListenersInAsDelivery, 0u);
}

TEST_F(Touches, AHandlerMayRemoveItsOwnNode) {
    Journal j;
    eng::Layer* popup = eng::Layer::create();
    scene()->addChild(popup);
    eng::TouchListener tl;
    // The handler still uses its captures after removing the node it hangs on, so the listener
    // being run has to live until the handler returns. The second tap then finds no one, which
    // leaves one "removed" line.
    tl.onBegan = [&](eng::Touch*) {
        popup->removeFromParent();
        j.lines.push_back("removed");
        return true;
    };
    dispatcher()->addTouchListener(tl, popup);
    h.tap({10, 10});
    h.tap({10, 10});
    EXPECT_EQ(j.lines, (std::vector<std::string>{"removed"}));
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

//------------------------------------------------------------------------------------------------
// Menus
//------------------------------------------------------------------------------------------------

// A screen with its own non-swallowing listener, and a popup over it: a full-screen dimming item
// at the bottom of the popup and a button on top, each in its own menu.
struct PopupWorld {
    // The popup is a child of the screen, so its menus are asked before the screen's listener, and
    // the button's menu (500) before the dimming one (0). The screen claims whatever reaches it,
    // so a "screen began" line means that no menu took the touch.
    PopupWorld() {
        enginetest::addPictures(h.render());
        h.run(eng::Scene::create());
        screen = eng::Layer::create();
        h.scene()->addChild(screen);
        listen(screen, "screen", j);
        popup = eng::Layer::create();
        screen->addChild(popup, 10);
        dim = eng::ImageMenuItem::create("square100.png", "square100.png", [this](eng::Node*) { j.lines.push_back("dim"); });
        dim->setScale(11);  // 1100 x 1100 around the centre covers the window
        dimMenu = eng::Menu::create({dim});
        popup->addChild(dimMenu, 0);
        button = eng::ImageMenuItem::create("button.png", "button_on.png", [this](eng::Node*) { j.lines.push_back("button"); });
        buttonMenu = eng::Menu::create({button});
        // The 120 x 60 button is centred here, covering x 140 to 260 and y 270 to 330.
        buttonMenu->setPosition(200, 300);
        popup->addChild(buttonMenu, 500);
    }
    // Declared before the harness because callbacks and the screen's listener refer to it: members
    // are destroyed in reverse order, so it is still there while the engine shuts down.
    Journal j;
    eng::testing::Harness h;
    eng::Layer* screen = nullptr;
    // Plain pointers that keep nothing alive. Once the popup is removed from its parent, it and
    // the items and menus under it must not be used through them.
    eng::Layer* popup = nullptr;
    eng::ImageMenuItem* dim = nullptr;
    eng::ImageMenuItem* button = nullptr;
    eng::Menu* dimMenu = nullptr;
    eng::Menu* buttonMenu = nullptr;
};

class Popup : public ::testing::Test, public PopupWorld {};

// (259, 329) is one point inside the button's right and top edges, (262, 300) two points outside.
// The dimming item reaches 550 points from (384, 512), so x runs from -166 to 934 and y from -38
// to 1062, which takes in even (5, 1020). No "screen" line is expected, since the menus swallow
// what they claim.
TEST_F(Popup, FullScreenItemTakesEveryTouchThatMissesTheButtons) {
    struct Case {
        const char* name;
        Vec2 tap;
        std::vector<std::string> expected;
    } cases[] = {
        {"on_button", {200, 300}, {"button"}},
        {"button_edge", {259, 329}, {"button"}},
        {"just_off_button", {262, 300}, {"dim"}},
        {"far_corner", {5, 1020}, {"dim"}},
        {"centre", {384, 512}, {"dim"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        j.lines.clear();
        h.tap(c.tap);
        EXPECT_EQ(j.lines, c.expected);
    }
}

// Shrinking or hiding the popup takes the dimming item out too, so the tap reaches the screen.
// Switching off just the button or its menu leaves the dimming item to catch it.
TEST(PopupState, WhatTheMenusClaimDependsOnTheirState) {
    struct Case {
        const char* name;
        std::function<void(PopupWorld&)> setup;
        Vec2 tap;
        std::vector<std::string> expected;
    } cases[] = {
        {"popup_at_scale_zero_takes_none", [](PopupWorld& p) { p.popup->setScale(0); }, {200, 300}, {"screen began", "screen ended"}},
        {"popup_invisible", [](PopupWorld& p) { p.popup->setVisible(false); }, {200, 300}, {"screen began", "screen ended"}},
        {"menu_disabled_falls_through", [](PopupWorld& p) { p.buttonMenu->setEnabled(false); }, {200, 300}, {"dim"}},
        {"item_disabled_falls_through", [](PopupWorld& p) { p.button->setEnabled(false); }, {200, 300}, {"dim"}},
        {"item_invisible_falls_through", [](PopupWorld& p) { p.button->setVisible(false); }, {200, 300}, {"dim"}},
        {"item_at_scale_zero_falls_through", [](PopupWorld& p) { p.button->setScale(0); }, {200, 300}, {"dim"}},
        {"no_dim_reaches_screen",
         [](PopupWorld& p) {
             p.dimMenu->setEnabled(false);
             p.buttonMenu->setEnabled(false);
         },
         {200, 300},
         {"screen began", "screen ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since the setups change the nodes for good.
        PopupWorld p;
        c.setup(p);
        p.h.tap(c.tap);
        EXPECT_EQ(p.j.lines, c.expected);
    }
}

TEST_F(Popup, ItemShowsItsSelectedPictureWhileHeldAndFiresOnReleaseInside) {
    h.down({200, 300});
    // down() only queues the touch; the item changes when the frame delivers it.
    h.frame();
    EXPECT_TRUE(button->isSelected());
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    EXPECT_TRUE(button->getSelectedImage()->isVisible());
    EXPECT_TRUE(j.lines.empty());
    h.up({201, 301});
    h.frame();
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(button->getNormalImage()->isVisible());
    EXPECT_EQ(j.lines, (std::vector<std::string>{"button"}));
}

// (600, 900) is off the button but on the dimming item, which stays silent as well: a touch stays
// with the menu that claimed its start and is not offered again on release.
TEST_F(Popup, ReleaseOutsideTheItemCancelsIt) {
    h.drag({200, 300}, {600, 900}, 4);
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(j.lines.empty());  // swallowed by the button's menu, no callback
}

TEST_F(Popup, CallbackMayRemoveThePopup) {
    // Replaces the recording callback set in PopupWorld. The popup is removed while its own menu
    // is still handling the release; the second tap at the same point then reaches the screen.
    button->setCallback([this](eng::Node* sender) {
        j.lines.push_back(sender == button ? "button" : "?");
        popup->removeFromParent();
    });
    h.tap({200, 300});
    h.tap({200, 300});
    EXPECT_EQ(j.lines, (std::vector<std::string>{"button", "screen began", "screen ended"}));
}

//------------------------------------------------------------------------------------------------
// The global switch and keys
//------------------------------------------------------------------------------------------------
class KeyLayer : public eng::Layer {
public:
    // The new layer is autoreleased, so the caller has to add it to a parent or retain it to keep
    // it.
    static KeyLayer* create(Journal* j) {
        auto* l = new KeyLayer();
        l->init();
        l->journal = j;
        l->autorelease();
        return l;
    }
    void onKeyReleased(int code) override { journal->lines.push_back("key " + std::to_string(code)); }
    // Not owned; it must outlive the layer's last key event.
    Journal* journal = nullptr;
};

class Switch : public enginetest::EngineTest {};

TEST_F(Switch, WhileOffTouchesAndKeysAreDroppedNotQueued) {
    Journal j;
    KeyLayer* l = KeyLayer::create(&j);
    l->setKeyboardEnabled(true);
    scene()->addChild(l);
    listen(l, "layer", j);
    // The traces are compared as a whole at the end, so earlier ones are cleared first.
    h.clearRecords();
    dispatcher()->setEnabled(false);
    // Closing a closed gate changes nothing and traces nothing: the final list has a single "gate
    // off".
    dispatcher()->setEnabled(false);
    h.tap({10, 10});
    h.back();
    h.key(4);
    EXPECT_TRUE(j.lines.empty());
    dispatcher()->setEnabled(true);
    // Frames after reopening would bring out any event that had been kept back.
    h.frame(3);
    EXPECT_TRUE(j.lines.empty());
    h.back();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"key 6"}));
    EXPECT_EQ(h.traces(), (std::vector<std::string>{"gate off", "gate on"}));
}

// A closed gate drops events but keeps claims. The move to (20, 20) is lost, yet the press still
// belongs to the layer, so the move to (30, 30) and the release arrive: one "moved", not two.
TEST_F(Switch, TouchClaimedBeforeTheSwitchClosedGetsEventsAfterItOpens) {
    Journal j;
    eng::Layer* l = eng::Layer::create();
    scene()->addChild(l);
    listen(l, "layer", j);
    h.down({10, 10});
    h.frame();
    dispatcher()->setEnabled(false);
    h.move({20, 20});
    h.frame();
    dispatcher()->setEnabled(true);
    h.move({30, 30});
    h.up({30, 30});
    h.frame();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"layer began", "layer moved", "layer ended"}));
}

TEST_F(Switch, KeysReachOnlyRunningLayersWithKeyboardOn) {
    Journal on, off, outside, removed;
    KeyLayer* a = KeyLayer::create(&on);
    a->setKeyboardEnabled(true);
    KeyLayer* b = KeyLayer::create(&off);
    KeyLayer* c = KeyLayer::create(&outside);
    c->setKeyboardEnabled(true);
    // Without this the autoreleased layer could be destroyed before the key comes, and its silence
    // would say nothing about layers outside the scene. The release() at the end balances it.
    c->retain();  // kept but never under the running scene
    KeyLayer* d = KeyLayer::create(&removed);
    d->setKeyboardEnabled(true);
    scene()->addChild(a);
    scene()->addChild(b);
    scene()->addChild(d);
    d->removeFromParent();
    h.back();
    // Turning the keyboard off works on a layer already running: the second back press adds no
    // line to `on`.
    a->setKeyboardEnabled(false);
    h.back();
    EXPECT_EQ(on.lines, (std::vector<std::string>{"key 6"}));
    EXPECT_TRUE(off.lines.empty());
    EXPECT_TRUE(outside.lines.empty());
    EXPECT_TRUE(removed.lines.empty());
    c->release();
}

}  // namespace
