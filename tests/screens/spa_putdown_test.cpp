// spa_putdown_test.cpp — picking and putting down the spa tools: the rules that surprise.
//
// Touch ends run the current step's put-down whether or not a tool was picked; a few tools stay
// in hand when let go; the end of a finishing touch is lost while input is off; after the last
// step only the log lines remain.
#include "eng/particles.h"
#include "spa_support.h"

namespace spa_test {
namespace {

using Sounds = std::vector<std::string>;

// The three lines the last touch end wrote (the view-scale chain writes its own between frames).
void expectEndLines(const eng::testing::Harness& h, int using_, int step, eng::Vec2 at) {
    const auto& logs = h.logs();
    size_t i = logs.size();
    while (i > 0 && logs[i - 1].rfind("TOOL USING =", 0) != 0) --i;
    ASSERT_GT(i, 0u) << "no touch end was logged";
    ASSERT_GE(logs.size(), i + 2);
    char where[64];
    std::snprintf(where, sizeof where, "x= %f  y = %f", static_cast<double>(at.x), static_cast<double>(at.y));
    EXPECT_EQ(logs[i - 1], "TOOL USING =" + std::to_string(using_));
    EXPECT_EQ(logs[i], "tool_needto_use =" + std::to_string(step));
    EXPECT_EQ(logs[i + 1], where);
}

TEST_F(SpaTest, AnyTouchEndInStepOneReturnsTheApplierFiveHigher) {
    start();
    struct Case {
        const char* what;
        bool onApplier;
        eng::Vec2 at;
    };
    const Case cases[] = {{"tap on nothing", false, {600, 620}}, {"tap on the applier", true, {}},
                          {"tap on the shower", false, centreOf(part(kTrayShower))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::Vec2 at = c.onApplier ? centreOf(part(kTrayApplier)) : c.at;
        h.down(at);
        h.frame();
        EXPECT_EQ(spa->tool_using != 500 && spa->tool_using != 0, c.onApplier);
        h.up(at);
        h.frame();
        expectAt(part(kTrayApplier), 158.377, 180);
        expectAt(part(kHeldApplier), 154.377, -2000);
        expectAt(part(kMarker1), 154.377, -2000);
        EXPECT_EQ(spa->tool_using, 500);
        EXPECT_EQ(spa->tool_needto_use, 1);
        expectEndLines(h, 500, 1, at);
    }
    // The shower was never taken: a later step's item does not answer.
    expectAt(part(kTrayShower), 550.537, 230.497);
    expectAt(part(kHeldShower), 414.949, -2000);
    EXPECT_EQ(h.countLog("TOOL USING =500"), 3);
    int clicks = 0;
    for (const auto& t : h.traces()) clicks += t == "sound click.mp3";
    EXPECT_EQ(clicks, 1);
}

// One row per step: where a pick puts the companions, and what a put-down after one movement
// away from the face leaves behind.
struct StepRow {
    int step;
    SpaPart marker, spray;
    bool markerAtPick, sprayAtPick;       // placed by the pick at the offsets below
    float pickDx, pickDy, sprayDx, sprayDy;
    double heldX, heldY, markerX, markerY, sprayX, sprayY;  // after the put-down (marker, spray
                                                           // only when they move)
    bool markerMoves, sprayMoves;
    double trayX, trayY;
    int usingAfter;
    bool stopsSounds;
};
const StepRow kSteps[] = {
    {1, kMarker1, kSpaNone, true, false, 0, 0, 0, 0, 154.377, -2000, 154.377, -2000, 0, 0, true, false, 158.377, 180, 500, true},
    {2, kMarker2, kShowerSpray, true, true, -80, 70, -70, 60, 414.949, -2000, 414.949, -2000, 414.949, -2000, true, true, 550.537, 230.497, 500, true},
    {3, kMarker3, kSpaNone, true, false, -80, 70, 0, 0, 922, 185.549, 0, 0, 0, 0, false, false, 922, 185.549, 3, false},
    {4, kMarker4, kSpaNone, false, false, 0, 0, 0, 0, 660.537, -2000, 660.537, -2000, 0, 0, true, false, 1368, 177.549, 500, true},
    {5, kMarker5, kSpaNone, false, false, 0, 0, 0, 0, 665.537, -2000, 665.537, -2000, 0, 0, true, false, 1736, 170.549, 500, true},
    {6, kMarker6, kSpaNone, false, false, 0, 0, 0, 0, 665.537, -2000, 665.537, -2000, 0, 0, true, false, 2139.639, 222.476, 500, true},
    {7, kMarker7, kSpaNone, false, false, 0, 0, 0, 0, 154.377, -2000, 154.377, -2200, 0, 0, true, false, 2458, 187.549, 500, true},
    {8, kMarker8, kSecondShowerSpray, true, true, -80, 50, -70, 60, 414.949, -2000, 414.949, -2000, 414.949, -2000, true, true, 2699, 240.549, 500, true},
    {9, kSpaNone, kSpaNone, false, false, 0, 0, 0, 0, 2000, 2000, 0, 0, 0, 0, false, false, 2854, 180.417, 9, false},
    {10, kSpaNone, kSpaNone, false, false, 0, 0, 0, 0, 2000, 2000, 0, 0, 0, 0, false, false, 2904, 180.417, 10, false},
    {11, kSpaNone, kSteam, false, false, 0, 0, 0, 0, 190.949, -2000, 0, 0, 170.949, -2000, false, true, 3442, 230, 11, true},
};

TEST_F(SpaTest, PickAndPutDownOfEveryStep) {
    start();
    for (const StepRow& r : kSteps) {
        SCOPED_TRACE("step " + std::to_string(r.step));
        jumpToStep(r.step);
        eng::Node* marker = part(r.marker);
        eng::Node* spray = part(r.spray);
        const eng::Vec2 markerBefore = marker ? marker->getPosition() : eng::Vec2{};
        const eng::Vec2 itemAt = part(kTrayOf[r.step])->getPosition();
        pick();
        EXPECT_EQ(spa->tool_using, r.step);
        EXPECT_EQ(spa->loop_sound_state, 1);
        // The held copy takes the item's numbers inside the tray; the item leaves the tray.
        EXPECT_EQ(part(kHeldOf[r.step])->getPosition(), itemAt);
        expectAt(part(kTrayOf[r.step]), 2000, 2000);
        if (marker) {
            const eng::Vec2 want = r.markerAtPick ? eng::Vec2{itemAt.x + r.pickDx, itemAt.y + r.pickDy} : markerBefore;
            EXPECT_EQ(marker->getPosition(), want);
        }
        if (spray && r.sprayAtPick) {
            EXPECT_EQ(spray->getPosition(), (eng::Vec2{itemAt.x + r.sprayDx, itemAt.y + r.sprayDy}));
        }
        moveTo({740, 1000});
        ASSERT_EQ(spa->tool_needto_use, r.step);
        const size_t from = h.traces().size();
        lift({740, 1000});
        EXPECT_EQ(soundsAndGates(from), r.stopsSounds ? Sounds{"stop-sounds"} : Sounds{});
        EXPECT_EQ(spa->tool_using, r.usingAfter);
        expectAt(part(kHeldOf[r.step]), r.heldX, r.heldY);
        if (r.markerMoves) expectAt(marker, r.markerX, r.markerY);
        if (spray && r.sprayMoves) expectAt(spray, r.sprayX, r.sprayY);
        expectAt(part(kTrayOf[r.step]), r.trayX, r.trayY);
        expectEndLines(h, r.usingAfter, r.step, {740, 1000});
    }
}

TEST_F(SpaTest, AfterPutDownADragDoesNothingUntilTheToolIsPickedAgain) {
    start();
    pick();
    workOn(1, part(kFaceMask));
    lift();
    EXPECT_EQ(part(kFaceMask)->getOpacity(), 3);
    h.down({600, 620});
    h.frame();
    workOn(1, part(kFaceMask));
    EXPECT_EQ(part(kFaceMask)->getOpacity(), 3);
    lift();
    // Picked again, it goes on from where it stopped and starts its sound again.
    const size_t from = h.traces().size();
    pick();
    workOn(1, part(kFaceMask));
    EXPECT_EQ(part(kFaceMask)->getOpacity(), 6);
    EXPECT_EQ(soundsAndGates(from), (Sounds{"sound click.mp3", "stop-sounds", "sound-loop Cream_playing.mp3"}));
}

TEST_F(SpaTest, DarkCircleRemoverStaysInHandAfterADrag) {
    start();
    jumpToStep(3);
    pick();
    for (int i = 0; i < 10; ++i) workOn(3, part(kLeftDarkCircle));
    EXPECT_EQ(part(kLeftDarkCircle)->getOpacity(), 235);
    const size_t from = h.traces().size();
    lift();
    EXPECT_EQ(spa->tool_using, 3);
    EXPECT_TRUE(soundsAndGates(from).empty());  // no sound is stopped or played
    expectAt(part(kTrayRemover), 922, 185.549);
    expectAt(part(kHeldRemover), 922, 185.549);
    expectEndLines(h, 3, 3, {384, 900});
    // A drag that starts anywhere brings the remover back under the finger and goes on.
    h.down({600, 900});
    h.frame();
    workOn(3, part(kLeftDarkCircle));
    EXPECT_EQ(part(kLeftDarkCircle)->getOpacity(), 233);
    const eng::Vec2 at = part(kMarker3)->getPosition();
    expectAt(part(kHeldRemover), at.x + 45, at.y - 40);
}

TEST_F(SpaTest, TappingTheDarkCircleRemoverPutsItAwayWhenItMeetsItsMarker) {
    start();
    jumpToStep(3);
    pick();
    expectAt(part(kMarker3), 842, 250.549);
    // At release the held copy goes back to the tray's numbers; it is put away only if its box
    // meets the marker's there.
    eng::Node* held = part(kHeldRemover);
    const eng::Vec2 keep = held->getPosition();
    held->setPosition(922, 185.549f);
    const bool meets = spa_screen_playarea::overlaps(held, part(kMarker3));
    held->setPosition(keep);
    const size_t from = h.traces().size();
    lift();
    if (meets) {
        EXPECT_EQ(spa->tool_using, 500);
        expectAt(held, 2000, 2000);
        EXPECT_EQ(soundsAndGates(from), Sounds{"sound ohwow.mp3"});
    } else {
        EXPECT_EQ(spa->tool_using, 3);
        expectAt(held, 922, 185.549);
        EXPECT_TRUE(soundsAndGates(from).empty());
    }
    // Moved onto the held copy's spot, the marker makes the same tap put it away.
    pick();
    part(kMarker3)->setPosition(922, 185.549f);
    lift();
    EXPECT_EQ(spa->tool_using, 500);
    expectAt(held, 2000, 2000);
    EXPECT_TRUE(h.hasTrace("sound ohwow.mp3"));
}

TEST_F(SpaTest, CucumbersAndSteamerStayInHandWhenLetGo) {
    start();
    struct Case {
        int step;
        SpaPart tray, held;
        double homeX, homeY, heldX, heldY;
    };
    const Case cases[] = {
        {9, kTrayLeftCucumber, kHeldLeftCucumber, 2854, 180.417, 2000, 2000},
        {10, kTrayRightCucumber, kHeldRightCucumber, 2904, 180.417, 2000, 2000},
        {11, kTraySteamer, kHeldSteamer, 3442, 230, 190.949, -2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        jumpToStep(c.step);
        pick();
        EXPECT_EQ(spa->tool_using, c.step);
        expectAt(part(c.tray), 2000, 2000);
        moveTo({700, 950});
        lift({700, 950});
        EXPECT_EQ(spa->tool_using, c.step);
        expectAt(part(c.tray), c.homeX, c.homeY);
        expectAt(part(c.held), c.heldX, c.heldY);
        // A drag starting anywhere goes on with it.
        h.down({650, 900});
        h.frame();
        moveTo({690, 940});
        expectAt(part(c.held), 690, 940);
        lift({690, 940});
    }
    if (part(kSteam)) expectAt(part(kSteam), 170.949, -2000);
    // Letting a cucumber go away from its eye does not place it.
    EXPECT_FALSE(part(kLeftEyeCucumber)->isVisible());
    EXPECT_FALSE(part(kRightEyeCucumber)->isVisible());
}

TEST_F(SpaTest, FinishingTouchEndIsLostWhileTheGateIsClosed) {
    start();
    pick();
    for (int i = 0; i < 80; ++i) workOn(1, part(kFaceMask));
    ASSERT_EQ(spa->tool_needto_use, 2);
    const int ends = h.countLog("tool_needto_use =2");
    h.seconds(0.5);
    lift({300, 300});
    EXPECT_EQ(h.countLog("tool_needto_use =2"), ends);
    EXPECT_FALSE(h.hasLog("x= 300.000000  y = 300.000000"));
    // Keys do nothing either.
    h.back();
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    EXPECT_EQ(h.screen<spa_screen_playarea>(), spa);
}

TEST_F(SpaTest, FingerLiftedAfterTheGateRunsTheNextStepsPutDown) {
    start();
    pick();
    for (int i = 0; i < 80; ++i) workOn(1, part(kFaceMask));
    ASSERT_EQ(spa->tool_needto_use, 2);
    h.seconds(1.1);
    ASSERT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
    // The touch claimed before the gate still ends here, now with the shower's put-down.
    part(kMarker2)->setPosition(10, 10);
    const size_t from = h.traces().size();
    lift({300, 300});
    EXPECT_EQ(soundsAndGates(from), Sounds{"stop-sounds"});
    expectAt(part(kMarker2), 414.949, -2000);
    expectEndLines(h, 500, 2, {300, 300});
}

TEST_F(SpaTest, AfterTheLastStepOnlyTheLogLinesRemain) {
    start();
    jumpToStep(11);
    pick();
    moveTo({400, 600});
    lift({400, 600});
    h.seconds(6.1);
    ASSERT_EQ(spa->tool_needto_use, 12);

    std::vector<eng::Vec2> before;
    for (eng::Node* n : spa->parts) before.push_back(n ? n->getPosition() : eng::Vec2{});
    const size_t from = h.traces().size();
    // Every old tray spot, a drag over the face, the ends.
    for (int k = 1; k <= 11; ++k) {
        const eng::Vec2 at = centreOf(part(kTrayOf[k]));
        h.down(at);
        h.frame();
        moveTo({384, 600});
        moveTo({390, 610});
        lift({390, 610});
        expectEndLines(h, 500, 12, {390, 610});
    }
    EXPECT_TRUE(soundsAndGates(from).empty());
    EXPECT_EQ(spa->tool_using, 500);
    for (size_t i = 0; i < before.size(); ++i) {
        if (spa->parts[i]) {
            EXPECT_EQ(spa->parts[i]->getPosition(), before[i]) << "part " << i;
        }
    }
}

// A pulled hair keeps its empty box at its spot: the tweezers over it make a burst on every
// movement. Played-out bursts leave the layer; the last one stays reachable.
TEST_F(SpaTest, TweezersOverAPulledHairBurstOnEveryMovement) {
    start();
    jumpToStep(4);
    pick();
    eng::Node* hair = part(kEyebrow1 + 5);
    const eng::Vec2 at = hair->getPosition();
    int expected = 0;
    for (int i = 0; i < 10; ++i) {
        const eng::Vec2 p = touchFor(4, {at.x + static_cast<float>(i % 2), at.y});
        for (int j = 0; j < kEyebrowCount; ++j)
            expected += markerBoxAt(4, p).intersectsRect(part(kEyebrow1 + j)->getBoundingBox());
        moveTo(p);
    }
    EXPECT_EQ(hair->getScaleX(), 0.0f);
    EXPECT_EQ(spa->tool_needto_use, 4);
    ASSERT_NE(spa->eyebrow_burst, nullptr);
    EXPECT_EQ(spa->eyebrow_burst->getParent(), spa);
    EXPECT_EQ(spa->eyebrow_burst->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(spa->eyebrow_burst->getPositionX(), part(kMarker4)->getPositionX());
    EXPECT_FLOAT_EQ(spa->eyebrow_burst->getPositionY(), part(kMarker4)->getPositionY());
    // A burst per hair under the marker per movement, this one every time.
    EXPECT_GE(expected, 10);
    EXPECT_EQ(countParticles("eyebrow.plist"), expected);
    h.seconds(3.0);
    EXPECT_EQ(countParticles("eyebrow.plist"), 0);
    ASSERT_NE(spa->eyebrow_burst, nullptr);
    EXPECT_EQ(spa->eyebrow_burst->getParent(), nullptr);
    EXPECT_TRUE(spa->eyebrow_burst->isFinished());
}

TEST_F(SpaTest, TheShowerStartsItsSoundAwayFromTheFaceAndShowsDropsWhereItPasses) {
    start();
    jumpToStep(2);
    pick();
    const size_t from = h.traces().size();
    moveTo({740, 1000});
    EXPECT_EQ(soundsAndGates(from), (Sounds{"stop-sounds", "sound-loop shower.mp3"}));
    EXPECT_EQ(part(kFaceMask)->getOpacity(), 255);
    // A second movement does not start it again.
    moveTo({741, 1000});
    EXPECT_EQ(soundsAndGates(from).size(), 2u);
    for (int i = 0; i < kWaterDropCount; ++i) {
        const eng::Vec2 spot = part(kWaterDrop1 + i)->getPosition();
        moveTo(touchFor(2, spot));
        EXPECT_EQ(part(kWaterDrop1 + i)->getNumberOfRunningActions(), 1u);
        h.seconds(0.2);
        EXPECT_FLOAT_EQ(part(kWaterDrop1 + i)->getScaleX(), 1.0f);
    }
}

}  // namespace
}  // namespace spa_test
