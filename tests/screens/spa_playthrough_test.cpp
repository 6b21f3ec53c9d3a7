// spa_playthrough_test.cpp — the whole spa, first tool to last, driven move event by move event.
//
// Every threshold is checked on the event before it and on the event that reaches it; every
// finished step is checked for its sounds, its burst (none for the tweezers), its tray slide and
// its 1.0 s input gate.
#include "eng/action.h"
#include "spa_support.h"

namespace spa_test {
namespace {

constexpr const char* kStarBurst = "attrection_star.plist";

// Adds the checks that the steps have in common. They work on differences, such as events since an
// index or bursts since a count, because traces, logs and nodes pile up over the whole run.
class SpaPlaythroughTest : public SpaTest {
protected:
    // Plays one move event that finishes a step and returns the sound and gate events it made.
    template <class Move>
    std::vector<std::string> finishingEvent(Move move) {
        // Remembering the length of the trace first limits the result to what this one event
        // produced, however much the earlier steps recorded.
        const size_t from = h.traces().size();
        move();
        return soundsAndGates(from);
    }

    // After a finished step: the end of the finishing touch is lost while the gate is closed,
    // input comes back 1.0 s later, and the tray stands on `page` (1..5) once its slide is over.
    void expectGateAndPage(int page) {
        // Besides checking, this moves the clock on by about 1.1 s. Callers count on that time,
        // for instance where a cucumber's or a water drop's timer is already running.
        auto* dispatcher = eng::Director::get()->getEventDispatcher();
        EXPECT_FALSE(dispatcher->isEnabled());
        const int ends = countEnds();
        lift();
        EXPECT_EQ(countEnds(), ends) << "a touch end got through the closed gate";
        // 0.9 s is still closed and 0.9 + 0.2 = 1.1 s is open, which brackets the 1.0 s gate from
        // both sides.
        h.seconds(0.9);
        EXPECT_FALSE(dispatcher->isEnabled());
        h.seconds(0.2);
        EXPECT_TRUE(dispatcher->isEnabled());
        // Page 1 stands at 0 and each further page 768 more to the left, so page 3 is at -1536.
        EXPECT_FLOAT_EQ(spa->tool_tray->getPositionX(), -768.0f * static_cast<float>(page - 1));
    }
    int countEnds() const {
        int n = 0;
        // rfind with position 0 only tests the start of the line; the comparison yields 0 or 1 and
        // is added up. Each matching line stands for one touch end that reached the stage.
        for (const std::string& l : h.logs()) n += l.rfind("TOOL USING =", 0) == 0;
        return n;
    }
    int bursts() const { return countParticles(kStarBurst); }
    // Checks one burst more than `before` when the description exists.
    void expectBurst(int before, int more = 1) const {
        // Without the description file no particle node is made, so there would be nothing to
        // count.
        if (hasParticleFile(kStarBurst)) {
            EXPECT_EQ(bursts(), before + more);
        }
    }
    // A touch point for step k whose marker box meets none of `avoid`.
    eng::Vec2 awayFrom(int k, const std::vector<eng::Node*>& avoid) const {
        // Searches a grid of 20 from the top right, row by row, and takes the first free point. If
        // none is free it records a failure and still returns a point, so the caller can go on.
        for (float y = 1000; y > 100; y -= 20) {
            for (float x = 740; x > 20; x -= 20) {
                const eng::Rect m = markerBoxAt(k, {x, y});
                bool clear = true;
                // Edges that touch count as meeting, so a point is only taken when the boxes are
                // really apart.
                for (eng::Node* n : avoid) clear = clear && !m.intersectsRect(n->getBoundingBox());
                if (clear) return {x, y};
            }
        }
        ADD_FAILURE() << "no free spot for the marker of step " << k;
        return {740, 1000};
    }
    std::vector<eng::Node*> group(int first, int count) const {
        std::vector<eng::Node*> v;
        // Relies on the parts of a group being numbered in sequence.
        for (int i = 0; i < count; ++i) v.push_back(part(first + i));
        return v;
    }
};

using Sounds = std::vector<std::string>;

// One long test on purpose: each step starts from what the step before left behind, namely the
// tool that is due, the page of the tray, the opacity of the masks and the running timers.
TEST_F(SpaPlaythroughTest, EveryToolFromFirstToLast) {
    start();
    eng::Node* mask = part(kFaceMask);

    // --- 1: applier -----------------------------------------------------------------------
    {
        SCOPED_TRACE("applier");
        pick();
        EXPECT_EQ(spa->tool_using, 1);
        EXPECT_TRUE(h.hasTrace("sound click.mp3"));
        expectAt(part(kHeldApplier), 158.377, 175);  // the item's numbers: 10 below it
        expectAt(part(kMarker1), 158.377, 175);
        expectAt(part(kTrayApplier), 2000, 2000);

        // Away from the mask nothing happens, not even the cream sound.
        moveTo(awayFrom(1, {mask}));
        EXPECT_EQ(mask->getOpacity(), 0);
        EXPECT_FALSE(h.hasTrace("sound-loop Cream_playing.mp3"));

        const size_t from = h.traces().size();
        // Each event over the mask adds 3, so 79 events give 237. That is the last value before
        // the threshold: the 80th event brings 240, which finishes the step and sets the mask to
        // 255.
        for (int i = 1; i <= 79; ++i) workOn(1, mask);
        // Exactly one loop start for 79 events: the sound must not start again with every
        // movement.
        EXPECT_EQ(soundsAndGates(from), (Sounds{"stop-sounds", "sound-loop Cream_playing.mp3"}));
        EXPECT_EQ(mask->getOpacity(), 237);
        EXPECT_EQ(h.countLog("intersects...."), 79);
        EXPECT_EQ(spa->tool_needto_use, 1);
        EXPECT_EQ(part(kHeldApplier)->getPosition(), part(kMarker1)->getPosition());

        const int before = bursts();
        EXPECT_EQ(finishingEvent([&] { workOn(1, mask); }),
                  (Sounds{"stop-sounds", "stop-sounds", "sound ohwow.mp3", "sound Particle_sound.mp3", "gate off"}));
        EXPECT_EQ(mask->getOpacity(), 255);
        EXPECT_EQ(h.countLog("opacity increase...."), 1);
        EXPECT_EQ(spa->tool_needto_use, 2);
        EXPECT_EQ(spa->tool_using, 500);
        expectAt(part(kHeldApplier), 154.377, -2000);
        expectAt(part(kMarker1), 154.377, -2000);
        // The item goes back to y 180, although it was built at 175. The put-down has its own
        // numbers, here and for some other tools, so they are spelled out for each step.
        expectAt(part(kTrayApplier), 158.377, 180);
        expectBurst(before);
        expectGateAndPage(1);
    }

    // --- 2: shower ------------------------------------------------------------------------
    {
        SCOPED_TRACE("shower");
        pick();
        EXPECT_EQ(spa->tool_using, 2);
        expectAt(part(kHeldShower), 550.537, 230.497);
        // On being picked the marker is 80 left of and 70 above the shower, the same offset as
        // during the drag.
        expectAt(part(kMarker2), 470.537, 300.497);
        // The spray is a null pointer when its particle file is missing, hence the guard here and
        // further down.
        if (part(kShowerSpray)) expectAt(part(kShowerSpray), 480.537, 290.497);

        // The shower sound starts with the first movement, wherever the shower is.
        size_t from = h.traces().size();
        const eng::Vec2 away = awayFrom(2, {mask});
        moveTo(away);
        EXPECT_EQ(soundsAndGates(from), (Sounds{"stop-sounds", "sound-loop shower.mp3"}));
        expectAt(part(kHeldShower), away.x, away.y);
        expectAt(part(kMarker2), away.x - 80, away.y + 70);
        // In the drag the spray sits 30 left and 30 up. Right after the pick it was 70 left and 60
        // up, so the two offsets must not be taken for one.
        if (part(kShowerSpray)) expectAt(part(kShowerSpray), away.x - 30, away.y + 30);
        EXPECT_EQ(mask->getOpacity(), 255);

        // A drop shows where the marker passes, the others stay hidden.
        int overMask = 0;
        const eng::Vec2 onDrop = touchFor(2, part(kWaterDrop1)->getPosition());
        // The marker on the drop may already lie over the mask and take 3 off. Counting that event
        // here keeps the sum below right whatever the size of the pictures.
        overMask += markerBoxAt(2, onDrop).intersectsRect(mask->getBoundingBox());
        moveTo(onDrop);
        h.seconds(0.25);
        EXPECT_FLOAT_EQ(part(kWaterDrop1)->getScaleX(), 1.0f);
        // How many drops the marker covers at once depends on the pictures, so only one still
        // hidden drop is required.
        int hidden = 0;
        for (int i = 1; i < kWaterDropCount; ++i) hidden += part(kWaterDrop1 + i)->getScaleX() == 0.0f;
        EXPECT_GE(hidden, 1);

        // Fills up to 68 events over the mask: 255 - 68 * 3 = 51. The 69th brings 48, which
        // finishes the step and clears the mask to 0.
        while (overMask < 68) {
            workOn(2, mask);
            ++overMask;
        }
        EXPECT_EQ(mask->getOpacity(), 51);
        EXPECT_TRUE(part(kDirtLayer)->isVisible());
        EXPECT_EQ(spa->tool_needto_use, 2);

        const int before = bursts();
        // Taken before the finishing event, because the slide already advances in the frame of
        // that event and its time has to count.
        const double finishedAt = h.time();
        EXPECT_EQ(finishingEvent([&] { workOn(2, mask); }),
                  (Sounds{"stop-sounds", "stop-sounds", "sound cool.mp3", "sound Particle_sound.mp3", "gate off"}));
        EXPECT_EQ(mask->getOpacity(), 0);
        EXPECT_FALSE(part(kDirtLayer)->isVisible());
        for (int i = 0; i < kWaterDropCount; ++i) EXPECT_FLOAT_EQ(part(kWaterDrop1 + i)->getScaleX(), 1.0f);
        EXPECT_TRUE(h.hasLog("opacity decres...."));
        EXPECT_EQ(h.countLog("water... drop...."), 1);
        EXPECT_EQ(spa->tool_needto_use, 3);
        EXPECT_EQ(spa->tool_using, 500);
        expectAt(part(kHeldShower), 414.949, -2000);
        expectAt(part(kMarker2), 414.949, -2000);
        expectAt(part(kTrayShower), 550.537, 230.497);
        expectBurst(before);

        // The tray slides over 1.0 s with a back-in-out ease, a little backwards first. The slide
        // took its first step in the finishing frame.
        const float x0 = 0.0f;
        // Looks at the slide after 5, 30 and 50 frames in all. This is why the step does not use
        // expectGateAndPage, which would only see the tray at rest.
        for (int frames : {5, 25, 20}) {
            h.frame(frames);
            const float t = static_cast<float>(h.time() - finishedAt);
            EXPECT_NEAR(spa->tool_tray->getPositionX(), x0 - 768.0f * eng::easeBackInOutValue(t), 0.01f) << t;
            // Early in the slide the ease value is negative, so the tray moves right of its start
            // before it goes left.
            if (frames == 5) {
                EXPECT_GT(spa->tool_tray->getPositionX(), x0);
            }
        }
        h.up({384, 900});
        h.frame();
        h.seconds(0.3);
        EXPECT_FLOAT_EQ(spa->tool_tray->getPositionX(), -768.0f);
        EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
        // The drops dry up 2.0 s after the wash, over 1.0 s.
        EXPECT_FLOAT_EQ(part(kWaterDrop1)->getScaleX(), 1.0f);
        h.seconds(2.1);
        for (int i = 0; i < kWaterDropCount; ++i) EXPECT_FLOAT_EQ(part(kWaterDrop1 + i)->getScaleX(), 0.0f);
    }

    // --- 3: dark-circle remover --------------------------------------------------------------
    {
        SCOPED_TRACE("dark circles");
        eng::Node* left = part(kLeftDarkCircle);
        eng::Node* right = part(kRightDarkCircle);
        pick();
        EXPECT_EQ(spa->tool_using, 3);
        expectAt(part(kHeldRemover), 922, 180.549);
        expectAt(part(kMarker3), 842, 250.549);

        // Make the marker wide enough to lie over both circles at once (the tool never resizes it).
        eng::Node* marker = part(kMarker3);
        const float scale0 = marker->getScaleX();
        const eng::Rect l = left->getBoundingBox(), r = right->getBoundingBox();
        const float gap = r.minX() - l.maxX();
        const float width = marker->getBoundingBox().size.width;
        // Enlarges the marker to the gap plus 20, so that when centred between the circles it
        // reaches 10 into each. A marker that is already wide enough stays as it is.
        if (width < gap + 20) marker->setScale(scale0 * (gap + 20) / width);
        const eng::Vec2 between{(l.maxX() + r.minX()) / 2, (l.midY() + r.midY()) / 2};
        // Switches between two points one apart, so that every event is a real change of position
        // while the marker stays over both circles.
        auto overBoth = [&](int i) { moveTo(touchFor(3, {between.x + static_cast<float>(i % 2), between.y})); };
        // The left circle loses 2 per event: 255 - 102 * 2 = 51. The 103rd event brings 49, which
        // clears it to 0.
        for (int i = 1; i <= 102; ++i) overBoth(i);
        // Without these two the unchanged right circle below would prove nothing, as the marker
        // might simply have missed it.
        ASSERT_TRUE(spa_screen_playarea::overlaps(marker, left));
        ASSERT_TRUE(spa_screen_playarea::overlaps(marker, right));
        EXPECT_EQ(left->getOpacity(), 51);
        EXPECT_EQ(right->getOpacity(), 255);
        overBoth(103);
        EXPECT_EQ(left->getOpacity(), 0);
        // Log counts run on through the whole test: one line is from the applier, the second from
        // this circle.
        EXPECT_EQ(h.countLog("opacity increase...."), 2);
        // Still over both: the cleared left circle keeps the marker, the right one is left alone.
        for (int i = 0; i < 5; ++i) overBoth(i);
        EXPECT_EQ(right->getOpacity(), 255);
        EXPECT_EQ(spa->tool_needto_use, 3);

        // The old size has to come back before the right circle is worked: while the marker also
        // covers the left one, the right one gets no effect and the loop below would change
        // nothing.
        marker->setScale(scale0);
        for (int i = 1; i <= 102; ++i) workOn(3, right);
        EXPECT_EQ(right->getOpacity(), 51);
        const int before = bursts();
        EXPECT_EQ(finishingEvent([&] { workOn(3, right); }),
                  (Sounds{"stop-sounds", "sound ohwow.mp3", "sound Particle_sound.mp3", "gate off"}));
        EXPECT_EQ(right->getOpacity(), 0);
        EXPECT_EQ(spa->tool_needto_use, 4);
        EXPECT_EQ(spa->tool_using, 500);
        expectAt(part(kHeldRemover), 154.377, -2000);
        expectAt(part(kTrayRemover), 922, 185);
        expectBurst(before);
        expectGateAndPage(2);
    }

    // --- 4: tweezers --------------------------------------------------------------------------
    {
        SCOPED_TRACE("tweezers");
        const std::vector<eng::Node*> hairs = group(kEyebrow1, kEyebrowCount);
        pick();
        EXPECT_EQ(spa->tool_using, 4);
        expectAt(part(kHeldTweezers), 1368, 170);
        const bool withBursts = hasParticleFile("eyebrow.plist");
        // Grows by the hairs hit in each event, including those already pulled, since every hit
        // adds a burst.
        int expected = 0;
        const int stars = bursts();
        // One hair after the other; a pulled hair still makes a burst while the marker is on it.
        for (int i = 0; i < kEyebrowCount && spa->tool_needto_use == 4; ++i) {
            // The first hair gets a second pass, one point to the right, to show that a pulled
            // hair still makes a burst.
            for (int pass = 0; pass < (i == 0 ? 2 : 1); ++pass) {
                const eng::Vec2 at = hairs[static_cast<size_t>(i)]->getPosition();
                const eng::Vec2 p = touchFor(4, {at.x + static_cast<float>(pass), at.y});
                int hits = 0;
                // The hits are counted before the move, because the move sets the hairs to scale 0
                // and so changes their boxes.
                for (eng::Node* hair : hairs) hits += markerBoxAt(4, p).intersectsRect(hair->getBoundingBox());
                expected += hits;
                const size_t from = h.traces().size();
                const bool firstHairHit = markerBoxAt(4, p).intersectsRect(hairs[0]->getBoundingBox());
                moveTo(p);
                EXPECT_EQ(hairs[static_cast<size_t>(i)]->getScaleX(), 0.0f);
                // Once the step is finished the marker is parked and no longer follows the touch.
                if (spa->tool_needto_use == 4) {
                    expectAt(part(kMarker4), p.x - 50, p.y + 50);
                }
                if (withBursts) {
                    EXPECT_EQ(countParticles("eyebrow.plist"), expected);
                }
                if (firstHairHit) {
                    const Sounds s = soundsAndGates(from);
                    ASSERT_FALSE(s.empty()) << "the first hair stops the sounds";
                    EXPECT_EQ(s.front(), "stop-sounds");
                }
                if (spa->tool_needto_use != 4) {
                    // The last hair finishes the step in the same event, without a star burst.
                    const Sounds s = soundsAndGates(from);
                    ASSERT_GE(s.size(), 3u);
                    // Only the last three events are fixed. What comes before them depends on
                    // which hairs the final touch hit.
                    EXPECT_EQ(Sounds(s.end() - 3, s.end()), (Sounds{"stop-sounds", "sound ohwow.mp3", "gate off"}));
                    EXPECT_EQ(std::count(s.begin(), s.end(), "sound Particle_sound.mp3"), 0);
                    // Leaves only the inner loop; the outer one stops through its own condition on
                    // tool_needto_use.
                    break;
                }
            }
        }
        for (eng::Node* hair : hairs) EXPECT_EQ(hair->getScaleX(), 0.0f);
        EXPECT_EQ(spa->tool_needto_use, 5);
        EXPECT_EQ(spa->tool_using, 500);
        EXPECT_EQ(bursts(), stars);
        expectAt(part(kHeldTweezers), 660.537, -2000);
        expectAt(part(kMarker4), 660.537, -2000);
        expectAt(part(kTrayTweezers), 1368, 177.549);
        expectGateAndPage(3);
    }

    // --- 5 and 6: pimple remover and mark remover ---------------------------------------------
    for (int k : {5, 6}) {
        SCOPED_TRACE(k == 5 ? "pimples" : "marks");
        const std::vector<eng::Node*> spots = group(k == 5 ? kPimple1 : kPimpleMark1, kPimpleCount);
        pick();
        EXPECT_EQ(spa->tool_using, k);
        for (size_t i = 0; i < spots.size(); ++i) {
            const eng::Vec2 p = touchFor(k, spots[i]->getPosition());
            // The first one under the marker is the one worked; make sure it is this one.
            for (size_t j = 0; j < i; ++j) ASSERT_FALSE(markerBoxAt(k, p).intersectsRect(spots[j]->getBoundingBox()));
            const size_t from = h.traces().size();
            moveTo(p);
            expectFollows(k, p);
            EXPECT_EQ(soundsAndGates(from), Sounds{"stop-sounds"});
            // The one running action is the spot's shrinking, started by this touch.
            EXPECT_EQ(spots[i]->getNumberOfRunningActions(), 1u);
        }
        // Still shrinking: a movement does not finish the step yet.
        const eng::Vec2 away = awayFrom(k, spots);
        h.seconds(0.5);
        // The step is only examined on a move event. This one comes while the last spot is still
        // shrinking and must not finish it; after the shrinking is over it takes another move, one
        // point further, to do so.
        moveTo(away);
        EXPECT_EQ(spa->tool_needto_use, k);
        EXPECT_GT(spots.back()->getScaleX(), 0.0f);
        h.seconds(0.6);
        for (eng::Node* s : spots) EXPECT_EQ(s->getScaleX(), 0.0f);
        const int before = bursts();
        EXPECT_EQ(finishingEvent([&] { moveTo({away.x + 1, away.y}); }),
                  (Sounds{"stop-sounds", "sound ohwow.mp3", "sound Particle_sound.mp3", "gate off"}));
        EXPECT_EQ(spa->tool_needto_use, k + 1);
        EXPECT_EQ(spa->tool_using, 500);
        expectBurst(before);
        if (k == 5) {
            expectAt(part(kHeldPimpleRemover), 665.537, -2000);
            expectAt(part(kMarker5), 665.537, -2000);
            expectAt(part(kTrayPimpleRemover), 1736, 170.549);
            // The mark remover at 2139.639 lies on the same page as the pimple remover at 1736
            // (1536 to 2304), so the tray stays. The second applier at 2458 is on page 4, so the
            // next step does slide.
            expectGateAndPage(3);
        } else {
            expectAt(part(kHeldMarkRemover), 665.537, -2000);
            expectAt(part(kMarker6), 665.537, -2000);
            expectAt(part(kTrayMarkRemover), 2139.639, 222.476);
            expectGateAndPage(4);
        }
    }

    // --- 7: second applier --------------------------------------------------------------------
    eng::Node* mask2 = part(kSecondMask);
    {
        SCOPED_TRACE("second applier");
        pick();
        EXPECT_EQ(spa->tool_using, 7);
        // The same sum as for the first applier: 79 * 3 = 237, and the 80th event finishes.
        for (int i = 1; i <= 79; ++i) workOn(7, mask2);
        EXPECT_EQ(mask2->getOpacity(), 237);
        EXPECT_EQ(h.countLog("cream intersects...."), 79);
        const int before = bursts();
        EXPECT_EQ(finishingEvent([&] { workOn(7, mask2); }),
                  (Sounds{"stop-sounds", "stop-sounds", "sound ohwow.mp3", "sound Particle_sound.mp3", "gate off"}));
        EXPECT_EQ(mask2->getOpacity(), 255);
        EXPECT_EQ(spa->tool_needto_use, 8);
        expectAt(part(kHeldSecondApplier), 154.377, -2000);
        expectAt(part(kMarker7), 154.377, -2000);
        expectAt(part(kTraySecondApplier), 2458, 187.549);
        expectBurst(before);
        expectGateAndPage(4);
    }

    // --- 8: second shower -----------------------------------------------------------------------
    {
        SCOPED_TRACE("second shower");
        pick();
        EXPECT_EQ(spa->tool_using, 8);
        expectAt(part(kHeldSecondShower), 2699, 240.549);
        // This marker is 80 left but only 50 above its shower, where the first shower's is 70
        // above.
        expectAt(part(kMarker8), 2619, 290.549);
        if (part(kSecondShowerSpray)) expectAt(part(kSecondShowerSpray), 2629, 300.549);
        // The first shower has already written this line, so only the difference counts below.
        const int drops = h.countLog("water... drop....");
        workOn(8, mask2);
        // One event over the mask shows every drop at once and takes 10 off.
        for (int i = 0; i < kWaterDropCount; ++i) EXPECT_FLOAT_EQ(part(kWaterDrop1 + i)->getScaleX(), 1.0f);
        EXPECT_EQ(mask2->getOpacity(), 245);
        // 23 events of 10 leave 255 - 230 = 25. An event is five passes of 2, so in the last one
        // the third pass reaches 19 and finishes the step.
        for (int i = 2; i <= 23; ++i) workOn(8, mask2);
        EXPECT_EQ(mask2->getOpacity(), 25);
        EXPECT_EQ(spa->tool_needto_use, 8);
        const int before = bursts();
        EXPECT_EQ(finishingEvent([&] { workOn(8, mask2); }),
                  (Sounds{"stop-sounds", "sound cool.mp3", "sound Particle_sound.mp3", "gate off"}));
        EXPECT_EQ(mask2->getOpacity(), 0);
        // 23 events of five passes, then three passes of the last event before the marker left.
        EXPECT_EQ(h.countLog("water... drop....") - drops, 23 * 5 + 3);
        EXPECT_EQ(spa->tool_needto_use, 9);
        expectAt(part(kHeldSecondShower), 414.949, -2000);
        expectAt(part(kMarker8), 414.949, -2000);
        expectAt(part(kTraySecondShower), 2699, 240.549);
        expectBurst(before);
        expectGateAndPage(4);
        // Together with the 1.1 s spent in expectGateAndPage this covers the 2.0 s wait and the
        // 1.0 s of drying.
        h.seconds(2.0);
        for (int i = 0; i < kWaterDropCount; ++i) EXPECT_FLOAT_EQ(part(kWaterDrop1 + i)->getScaleX(), 0.0f);
    }

    // --- 9 and 10: cucumbers --------------------------------------------------------------------
    {
        SCOPED_TRACE("left cucumber");
        pick();
        EXPECT_EQ(spa->tool_using, 9);
        expectAt(part(kTrayLeftCucumber), 2000, 2000);
        const int before = bursts();
        const eng::Vec2 eye = part(kLeftEyeCucumber)->getPosition();
        EXPECT_EQ(finishingEvent([&] { moveTo(eye); }), Sounds{"gate off"});
        EXPECT_TRUE(part(kLeftEyeCucumber)->isVisible());
        expectAt(part(kHeldLeftCucumber), 2000, 2000);
        EXPECT_EQ(spa->tool_using, 500);
        // Laying the cucumber on the eye does not move the step on at once; a timer does that
        // while the gate is being checked.
        EXPECT_EQ(spa->tool_needto_use, 9);
        EXPECT_EQ(bursts(), before);
        expectGateAndPage(4);  // 1.1 s: the right cucumber's turn has come
        EXPECT_EQ(spa->tool_needto_use, 10);
        expectAt(part(kTrayLeftCucumber), 2000, 2000);
        EXPECT_EQ(part(kTrayRightCucumber)->getNumberOfRunningActions(), 1u);
        h.seconds(0.4);
        EXPECT_LT(part(kTrayRightCucumber)->getScaleX(), 0.95f);  // pulsing down towards 0.9
    }
    {
        SCOPED_TRACE("right cucumber");
        pick();
        EXPECT_EQ(spa->tool_using, 10);
        // Picking the cucumber has to end its pulsing, or the action would go on scaling the tray
        // item.
        EXPECT_EQ(part(kTrayRightCucumber)->getNumberOfRunningActions(), 0u);
        const eng::Vec2 eye = part(kRightEyeCucumber)->getPosition();
        EXPECT_EQ(finishingEvent([&] { moveTo(eye); }), Sounds{"gate off"});
        EXPECT_TRUE(part(kRightEyeCucumber)->isVisible());
        expectGateAndPage(4);
        EXPECT_EQ(spa->tool_needto_use, 10);
        // 1.1 s from the gate check and 0.7 s make 1.8 s, just short of the 2.0 s timer.
        h.seconds(0.7);
        EXPECT_EQ(spa->tool_needto_use, 10);
        const size_t from = h.traces().size();
        h.seconds(0.2);  // 2.0 s after the cucumber went on
        EXPECT_EQ(spa->tool_needto_use, 11);
        EXPECT_EQ(soundsAndGates(from), (Sounds{"sound cool.mp3", "gate off"}));
        for (SpaPart p : {kHeldRightCucumber, kRightEyeCucumber, kHeldLeftCucumber, kLeftEyeCucumber})
            EXPECT_FALSE(part(p)->isVisible());
        expectAt(part(kTrayRightCucumber), 2904, -2000.417);
        // The timer closes the gate a second time. It is still closed after 0.7 s and open after
        // 0.9 s, a shorter gate than the 1.0 s of the other steps.
        h.seconds(0.7);
        EXPECT_FALSE(eng::Director::get()->getEventDispatcher()->isEnabled());
        h.seconds(0.2);
        EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
        h.seconds(0.2);
        // 4 * 768 = 3072: page 5, where the steamer is.
        EXPECT_FLOAT_EQ(spa->tool_tray->getPositionX(), -3072.0f);
    }

    // --- 11: steamer ------------------------------------------------------------------------------
    {
        SCOPED_TRACE("steamer");
        pick();
        EXPECT_EQ(spa->tool_using, 11);
        size_t from = h.traces().size();
        moveTo({400, 600});
        EXPECT_EQ(soundsAndGates(from), Sounds{"sound-loop steam_playing.mp3"});
        expectAt(part(kHeldSteamer), 400, 600);
        if (part(kSteam)) expectAt(part(kSteam), 380, 630);
        // Let go at once: the steamer stays in hand and the timer runs on.
        lift({400, 600});
        // Unlike the tools before, the steamer is not given up by lifting the finger: tool_using
        // stays 11 although the picture is parked and the tray item is back.
        EXPECT_EQ(spa->tool_using, 11);
        expectAt(part(kTraySteamer), 3442, 230);
        expectAt(part(kHeldSteamer), 190.949, -2000);
        if (part(kSteam)) expectAt(part(kSteam), 170.949, -2000);
        h.seconds(3.0);
        // A drag starting anywhere goes on with it, and does not restart the timer.
        h.down({600, 700});
        h.frame();
        moveTo({420, 620});
        expectAt(part(kHeldSteamer), 420, 620);
        // 3.0 s and 2.8 s leave the step just open, and the next 0.2 s end it, about 6 s after the
        // first movement. Had the second drag restarted the timer, only some 3 s would have passed
        // and the step would still be 11.
        h.seconds(2.8);
        EXPECT_EQ(spa->tool_needto_use, 11);
        from = h.traces().size();
        h.seconds(0.2);
        EXPECT_EQ(spa->tool_needto_use, 12);
        EXPECT_EQ(spa->tool_using, 500);
        EXPECT_EQ(soundsAndGates(from), (Sounds{"stop-sounds", "sound ohwow.mp3"}));
        expectAt(part(kHeldSteamer), 190.949, -2000);
        expectAt(part(kTraySteamer), 3442, 230);
        if (part(kSteam)) expectAt(part(kSteam), 170.949, -2000);
        // The finger is still down when the timer ends the step, so it is lifted here to close the
        // touch.
        lift();
    }

    // The markers never showed.
    for (SpaPart m : {kMarker1, kMarker2, kMarker3, kMarker4, kMarker5, kMarker6, kMarker7, kMarker8})
        EXPECT_FALSE(part(m)->isVisible());
}

}  // namespace
}  // namespace spa_test
