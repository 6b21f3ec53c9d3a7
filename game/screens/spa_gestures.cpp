// spa_gestures.cpp — what dragging each spa tool over the face does, move event by move event.
//
// Notes
//   Progress is counted in move events, not in distance or time: a finger held still changes
//   nothing. Every test is a box test of the tool's marker (or of the held copy where a tool has
//   no marker) against a face sprite; a sprite at scale 0 keeps an empty box at its spot, which
//   still counts when the marker's box contains that spot.
//   Opacities are 8-bit; each tool moves them in fixed steps and snaps them at a threshold.
#include <algorithm>

#include "eng/action.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "spa_screen_playarea.h"
#include "spa_steps.h"

namespace {

bool atScaleZero(const eng::Node* n) { return n->getScaleX() == 0.0f && n->getScaleY() == 0.0f; }

// Opacity plus `delta`, kept inside 0..255.
uint8_t stepOpacity(const eng::Node* n, int delta) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(n->getOpacity()) + delta, 0, 255));
}

}  // namespace

void spa_screen_playarea::onTouchMoved(eng::Touch* touch) {
    // Only the tool of the current step works, and only while it is in hand.
    const int k = tool_needto_use;
    if (k < 1 || k > kSpaStepCount || tool_using != k) return;
    const SpaStep& step = kSpaSteps[k - 1];
    const eng::Vec2 p = touch->getLocation();
    last_touch = p;

    place(step.held, p);
    if (step.markerOnDrag.on) place(step.marker, {p.x + step.markerOnDrag.dx, p.y + step.markerOnDrag.dy});
    if (step.sprayOnDrag.on) place(step.spray, {p.x + step.sprayOnDrag.dx, p.y + step.sprayOnDrag.dy});

    switch (step.gesture) {
    case SpaGesture::Fill: dragFill(step, k); break;
    case SpaGesture::Wash: dragWash(step); break;
    case SpaGesture::Fade: dragFade(step); break;
    case SpaGesture::Pluck: dragPluck(step); break;
    case SpaGesture::Shrink: dragShrink(step, k); break;
    case SpaGesture::Rinse: dragRinse(step); break;
    case SpaGesture::Place: dragPlace(step, k); break;
    case SpaGesture::Steam: dragSteam(step); break;
    }
}

void spa_screen_playarea::startLoopSound(const SpaStep& step, bool stopFirst) {
    if (loop_sound_state != 1) return;
    loop_sound_state = 2;
    if (stopFirst) stopEffects();
    playLoopingEffect(step.loopSound);
}

// Appliers: +3 per overlapping event; full (255) once past 239, i.e. on the 80th event from 0.
void spa_screen_playarea::dragFill(const SpaStep& step, int k) {
    eng::Node* mask = part(step.target);
    if (!overlaps(part(step.marker), mask)) return;
    startLoopSound(step, true);
    if (mask->getOpacity() != 255) {
        eng::log("%s", step.hitLog);
        mask->setOpacity(stepOpacity(mask, 3));
        if (mask->getOpacity() > 239) {
            eng::log("opacity increase....");
            mask->setOpacity(255);
            stopEffects();
        }
    }
    if (mask->getOpacity() == 255) finishStep(k);
}

// Shower: drops show where the marker passes; −3 per overlapping event on the mask, and below 50
// the mask, the dirt and the sound go at once while every drop shows (the 69th event from 255).
void spa_screen_playarea::dragWash(const SpaStep& step) {
    eng::Node* marker = part(step.marker);
    eng::Node* mask = part(step.target);
    startLoopSound(step, true);
    for (int i = 0; i < kWaterDropCount; ++i) {
        eng::Node* drop = part(kWaterDrop1 + i);
        if (overlaps(marker, drop)) drop->runAction(eng::scaleTo(0.2f, meanFactor()));
    }
    if (overlaps(marker, mask) && mask->getOpacity() != 0) {
        eng::log("%s", step.hitLog);
        mask->setOpacity(stepOpacity(mask, -3));
        if (mask->getOpacity() < 50) {
            eng::log("opacity decres....");
            mask->setOpacity(0);
            for (int i = 0; i < kWaterDropCount; ++i) part(kWaterDrop1 + i)->setScale(1.0f);
            part(kDirtLayer)->setVisible(false);
            stopEffects();
        }
    }
    if (mask->getOpacity() == 0) finishStep(2);
}

// Dark circles: −2 per event, cleared below 51 (the 103rd event). The left circle takes the
// marker whenever it is under it, even once cleared, so the right one is worked only apart.
void spa_screen_playarea::dragFade(const SpaStep& step) {
    eng::Node* marker = part(step.marker);
    eng::Node* left = part(step.target);
    eng::Node* right = part(step.target + 1);
    auto fade = [&](eng::Node* circle) {
        eng::log("%s", step.hitLog);
        circle->setOpacity(stepOpacity(circle, -2));
        if (circle->getOpacity() < 51) {
            eng::log("opacity increase....");
            circle->setOpacity(0);
            stopEffects();
        }
    };
    if (overlaps(marker, left)) {
        if (left->getOpacity() != 0) fade(left);
    } else if (overlaps(marker, right) && right->getOpacity() != 0) {
        fade(right);
    }
    if (left->getOpacity() == 0 && right->getOpacity() == 0) finishStep(3);
}

// Tweezers: every hair under the marker goes at once with a burst, also a hair already pulled
// (its empty box stays at its spot).
void spa_screen_playarea::dragPluck(const SpaStep& step) {
    eng::Node* marker = part(step.marker);
    bool allPulled = true;
    for (int i = 0; i < step.targetCount; ++i) {
        eng::Node* hair = part(step.target + i);
        if (overlaps(marker, hair)) {
            if (i == 0) stopEffects();
            hair->setScale(0.0f);
            if (eng::ParticleSystem* burst = eng::ParticleSystem::create("eyebrow.plist")) {
                burst->setPosition(marker->getPosition());
                factorScale(burst);
                addBurst(burst, eyebrow_burst);
            }
        }
        allPulled = allPulled && atScaleZero(hair);
    }
    if (allPulled) finishStep(4);
}

// Removers: the first pimple (or mark) under the marker starts shrinking to 0 over 1.0 s; the
// step ends on a movement after the last one has shrunk away.
void spa_screen_playarea::dragShrink(const SpaStep& step, int k) {
    eng::Node* marker = part(step.marker);
    for (int i = 0; i < step.targetCount; ++i) {
        eng::Node* spot = part(step.target + i);
        if (overlaps(marker, spot)) {
            stopEffects();
            spot->runAction(eng::scaleTo(1.0f, 0.0f));
            break;
        }
    }
    for (int i = 0; i < step.targetCount; ++i)
        if (!atScaleZero(part(step.target + i))) return;
    finishStep(k);
}

// Second shower: five passes per event, each showing one drop and taking 2 off the mask, which
// is gone below 21 (during the 24th overlapping event from 255).
void spa_screen_playarea::dragRinse(const SpaStep& step) {
    eng::Node* mask = part(step.target);
    startLoopSound(step, true);
    for (int i = 0; i < kWaterDropCount; ++i) {
        // Finishing moves the marker away, so the passes left after it find nothing.
        if (!overlaps(part(step.marker), mask)) continue;
        eng::Node* drop = part(kWaterDrop1 + i);
        eng::log("water... drop....");
        drop->setScale(1.0f);
        if (mask->getOpacity() != 0) {
            eng::log("%s", step.hitLog);
            mask->setOpacity(stepOpacity(mask, -2));
            if (mask->getOpacity() < 21) {
                eng::log("opacity decres....");
                mask->setOpacity(0);
                drop->setScale(1.0f);
                finishStep(8);
            }
        }
    }
}

// Cucumbers: placed as soon as the held slice's own box meets its (hidden) place on the eye.
void spa_screen_playarea::dragPlace(const SpaStep& step, int k) {
    if (overlaps(part(step.held), part(step.target))) finishStep(k);
}

// Steamer: the hiss starts over whatever plays; the step ends 6.0 s after the first movement
// (a pending timer keeps its time).
void spa_screen_playarea::dragSteam(const SpaStep& step) {
    startLoopSound(step, false);
    scheduleOnce(&spa_screen_playarea::tool_7_complitions, 6.0f);
}
