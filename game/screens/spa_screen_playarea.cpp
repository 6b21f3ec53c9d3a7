// spa_screen_playarea.cpp — the spa stage's build, its tool sequence and its timers.
//
// Notes
//   Picking, putting down and finishing are driven by the step table (spa_steps.cpp); what a
//   drag does to the face is in spa_gestures.cpp.
//   A finished step closes the touch gate: event dispatch stays off for touch_gate_delay, so the
//   end of the finishing touch is lost unless the finger stays down past the gate.
#include "spa_screen_playarea.h"

#include "eng/action.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/sprite.h"

#include <span>

#include "Setting_Playarea.h"
#include "globals.h"
#include "sound.h"
#include "spa_steps.h"
#include "navigation.h"

namespace {

const SpaStep* stepRow(int k) { return k >= 1 && k <= kSpaStepCount ? &kSpaSteps[k - 1] : nullptr; }

eng::Vec2 offsetFrom(eng::Vec2 p, const SpaOffset& o) { return {p.x + o.dx, p.y + o.dy}; }

}  // namespace

//------------------------------------------------------------------------------------------------
// Build
//------------------------------------------------------------------------------------------------
bool spa_screen_playarea::init() {
    // Input may have been left off by the screen before (its gate); the spa starts with it on.
    if (!beginBuild(nullptr, true)) return false;
    touch_gate_delay = 1.0f;
    tool_needto_use = 1;

    addElements();
    TOOL_PANEL(1.0f);

    ::Setting_Playarea = Setting_Playarea::create();
    addChild(::Setting_Playarea, 5);

    endBuild();
    return true;
}

void spa_screen_playarea::pictures(PictureList& list) {
    for (size_t i = 0; i < kSpaElementCount; ++i) {
        const SpaElement& e = kSpaElements[i];
        if (e.made == SpaElement::kParticles) list.addParticles(e.sprite.picture);
        else list.add(e.sprite);
    }
    for (size_t i = 0; i < kSpaTrayCount; ++i) list.add(kSpaTray[i].sprite);
    Setting_Playarea::pictures(list);
}

spa_screen_playarea::~spa_screen_playarea() {
    if (completion_burst) completion_burst->release();
    if (eyebrow_burst) eyebrow_burst->release();
}

const ScreenTraits& spa_screen_playarea::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}

void spa_screen_playarea::addElements() {
    for (size_t i = 0; i < kSpaElementCount; ++i) {
        const SpaElement& e = kSpaElements[i];
        if (e.made == SpaElement::kGroup) {
            // A group is made off screen first, then moved onto its spots.
            for (int j = 0; j < e.count; ++j) {
                eng::Sprite* s = eng::Sprite::create(e.sprite.picture);
                dressNode(*this, s, e.sprite);
                park(s);
                addChild(s, e.sprite.z);
                parts[e.part + j] = s;
            }
            for (int j = 0; j < e.count; ++j) parts[e.part + j]->setPosition(designPoint(e.spots[j]));
            continue;
        }
        if (e.made == SpaElement::kSprite) {
            parts[e.part] = addRow(*this, e.sprite);
            continue;
        }
        eng::Node* node = eng::ParticleSystem::create(e.sprite.picture);
        parts[e.part] = node;
        if (!node) continue;  // a missing particle description leaves the slot empty
        dressNode(*this, node, e.sprite);
        node->setPosition(designPoint(e.sprite.position));
        addChild(node, e.sprite.z);
    }
}

void spa_screen_playarea::TOOL_PANEL(float) {
    tool_tray = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 0});
    tool_tray->setPosition(pos(static_cast<float>(kTrayOrigin.x), static_cast<float>(kTrayOrigin.y)));
    addChild(tool_tray, 100);
    for (size_t i = 0; i < kSpaTrayCount; ++i) {
        const SpaTrayItem& item = kSpaTray[i];
        eng::Sprite* s = eng::Sprite::create(item.sprite.picture);
        dressNode(*this, s, item.sprite);
        s->setPosition(trayItemPoint(item, item.sprite.position.y));
        tool_tray->addChild(s, item.sprite.z);
        parts[item.part] = s;
    }
}

eng::Vec2 spa_screen_playarea::trayItemPoint(const SpaTrayItem& item, double y) const {
    eng::Vec2 p = posD(item.sprite.position.x, y);
    if (item.fromWindowWidth) p.x = win_size.width + p.x;
    return p;
}

void spa_screen_playarea::place(SpaPart p, eng::Vec2 at) const {
    if (eng::Node* n = part(p)) n->setPosition(at);
}

bool spa_screen_playarea::overlaps(const eng::Node* a, const eng::Node* b) {
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

//------------------------------------------------------------------------------------------------
// Pick and put-down
//------------------------------------------------------------------------------------------------
bool spa_screen_playarea::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 p = touchPoint(touch);
    last_touch = p;
    const SpaStep* step = stepRow(tool_needto_use);
    if (!step) return true;
    const std::optional<eng::Vec2> inTray = tool_tray->convertToNodeSpace(p);
    eng::Node* item = part(step->tray);
    if (!inTray || !item->getBoundingBox().containsPoint(*inTray)) return true;

    tool_using = tool_needto_use;
    loop_sound_state = 1;
    playEffect("click.mp3");
    // The held copy takes the item's numbers inside the tray as its place on the layer: just
    // below the item on page 1, off screen on later pages until the first movement.
    eng::Node* held = part(step->held);
    held->setPosition(item->getPosition());
    const eng::Vec2 h = held->getPosition();
    if (step->markerAtPick.on) place(step->marker, offsetFrom(h, step->markerAtPick));
    if (step->sprayAtPick.on) place(step->spray, offsetFrom(h, step->sprayAtPick));
    item->stopAllActions();  // ends the pulse of the right cucumber plate
    park(item);
    return true;
}

void spa_screen_playarea::onTouchEnded(eng::Touch* touch) {
    // The current step's put-down runs on every touch end, whether or not a tool was picked.
    if (stepRow(tool_needto_use)) runEffects(tool_needto_use, false);
    const eng::Vec2 p = touch->getLocation();
    last_touch = p;
    eng::log("TOOL USING =%d", tool_using);
    eng::log("tool_needto_use =%d", tool_needto_use);
    eng::log("x= %f  y = %f", p.x, p.y);
}

void spa_screen_playarea::onBackKey() { goTo(ScreenId::Level); }

//------------------------------------------------------------------------------------------------
// Effects of the step table
//------------------------------------------------------------------------------------------------
void spa_screen_playarea::finishStep(int k) {
    if (stepRow(k)) runEffects(k, true);
}

void spa_screen_playarea::runEffects(int k, bool finishing) {
    const SpaStep& step = kSpaSteps[k - 1];
    const std::span<const SpaEffect> effects =
        finishing ? std::span<const SpaEffect>(step.finish) : std::span<const SpaEffect>(step.putDown);
    for (const SpaEffect& e : effects) {
        switch (e.fx) {
        case SpaFx::End:
            return;
        case SpaFx::StopSounds:
            stopEffects();
            break;
        case SpaFx::Play:
            playEffect(e.text);
            break;
        case SpaFx::Log:
            eng::log("%s", e.text);
            break;
        case SpaFx::Burst:
            complition_particle();
            break;
        case SpaFx::Gate:
            closeTouchGate(touch_gate_delay);
            break;
        case SpaFx::Slide:
            slideTray();
            break;
        case SpaFx::TrayHome: {
            const SpaTrayItem* item = spaTrayItem(step.tray);
            place(step.tray, trayItemPoint(*item, finishing ? item->finishY : item->homeY));
            break;
        }
        case SpaFx::Stow: {
            const SpaStow& marker = finishing ? step.markerStow : step.markerPutDown;
            if (step.heldStow.on) place(step.held, designPoint(step.heldStow.at));
            if (marker.on) place(step.marker, designPoint(marker.at));
            if (step.sprayStow.on) place(step.spray, designPoint(step.sprayStow.at));
            break;
        }
        case SpaFx::RemoverCheck: {
            // Let go after a drag, the remover stays in hand; a tap without a drag leaves it
            // over its marker, which puts it away.
            eng::Node* held = part(step.held);
            held->setPosition(part(step.tray)->getPosition());
            if (overlaps(held, part(step.marker))) {
                park(held);
                tool_using = kNoTool;
                playEffect("ohwow.mp3");
            }
            break;
        }
        case SpaFx::Release:
            tool_using = kNoTool;
            break;
        case SpaFx::Advance:
            tool_needto_use = k + 1;
            break;
        case SpaFx::ShowTarget:
            part(step.target)->setVisible(true);
            break;
        case SpaFx::Later:
            scheduleOnce(e.member, e.delay);
            break;
        }
    }
}


void spa_screen_playarea::slideTray() {
    tool_tray->runAction(eng::sequence(std::vector<eng::Action*>{
        eng::easeBackInOut(eng::moveBy(1.0f, eng::Vec2(-kTrayPage * x_factor, 0.0f)))}));
}

//------------------------------------------------------------------------------------------------
// Scheduled members
//------------------------------------------------------------------------------------------------
void spa_screen_playarea::complition_particle() {
    playEffect("Particle_sound.mp3");
    eng::ParticleSystem* burst = eng::ParticleSystem::create("attrection_star.plist");
    if (!burst) return;
    burst->setPosition(win_size.width / 2.0f, win_size.height / 2.0f);
    factorScale(burst);
    addBurst(burst, completion_burst);
}

void spa_screen_playarea::addBurst(eng::ParticleSystem* burst, eng::ParticleSystem*& last) {
    // Tweezers held over a pulled hair make a burst on every movement; played-out bursts would
    // otherwise pile up on the layer and be walked by every frame for the rest of the visit.
    burst->setAutoRemoveOnFinish(true);
    addChild(burst, 0);
    burst->retain();
    if (last) last->release();
    last = burst;
}

void spa_screen_playarea::water_drop_finish(float) {
    for (int i = 0; i < kWaterDropCount; ++i) part(kWaterDrop1 + i)->runAction(eng::scaleTo(1.0f, 0.0f));
}

void spa_screen_playarea::cucumber_method(float) {
    tool_needto_use = 10;
    park(part(kTrayLeftCucumber));
    part(kTrayRightCucumber)
        ->runAction(eng::repeatForever(eng::sequence(eng::scaleTo(0.5f, 0.9f), eng::scaleTo(0.5f, 1.0f))));
}

void spa_screen_playarea::cucumber_method2(float) {
    tool_needto_use = 11;
    part(kTrayRightCucumber)->setPosition(posD(2904, -2000.417));
    playEffect("cool.mp3");
    for (SpaPart p : {kHeldRightCucumber, kRightEyeCucumber, kHeldLeftCucumber, kLeftEyeCucumber})
        part(p)->setVisible(false);
    closeTouchGate(0.8f);
    slideTray();
}

void spa_screen_playarea::tool_7_complitions(float) { finishStep(11); }
