// item_stage.cpp — the category machinery of the makeup and dress-up stages.
//
// Everything a stage does with its categories runs as a loop over its bound category table; the
// stage's own numbers live in its StageData and CategoryData rows.

#include "item_stage.h"

#include "eng/action.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/settings.h"
#include "eng/sprite.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "AdmobHelper.h"
#include "Setting_Playarea.h"
#include "globals.h"
#include "sound.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// The three ways a selection is cheered, drawn at random.
struct Cheer {
    const char* logLine;
    const char* sound;
    const char* particles;
};
constexpr Cheer kCheers[] = {
    {"case1", "pretty.mp3", "like.plist"},
    {"case2", "ohwow.mp3", "ToolCompleteParticle.plist"},
    {"case3", "Perfect.mp3", "dress.plist"},
};
constexpr int kCheerCount = static_cast<int>(sizeof(kCheers) / sizeof(kCheers[0]));

constexpr int kSettingsPanelZ = 500;
constexpr const char kApplySound[] = "texture_change.mp3";
constexpr const char kClickSound[] = "click.mp3";
// A button's press: down to this scale and back to 1.
constexpr float kButtonPressScale = 0.9f;

}  // namespace

//------------------------------------------------------------------------------------------------
// Building
//------------------------------------------------------------------------------------------------

void ItemStage::buildPanel() {
    item_panel = addRow(*this, stage_.panel);
    next_arrow = addRow(*this, stage_.nextArrow);
    back_arrow = addRow(*this, stage_.backArrow);
}

void ItemStage::buildThumbnails() {
    for (const Category& c : categories_) {
        // Made at the off-screen point first, then parked when the category's ten exist.
        for (int k = 1; k <= kCategoryItems; ++k) {
            eng::Sprite* thumb = eng::Sprite::create(numberedPicture(c.data->thumbPattern, k));
            park(thumb);
            factorScale(thumb, c.data->baseScale);
            addChild(thumb, 0);
            c.items[k] = thumb;
        }
        for (int k = 1; k <= kCategoryItems; ++k) {
            c.items[k]->setPosition(at(stage_.parkX, c.data->parkY.y[k - 1]));
        }
    }
}

void ItemStage::buildMarks() {
    for (int n = 0; n < categoryCount(); ++n) {
        const Category& c = categories_[static_cast<size_t>(stage_.markOrder[n])];
        for (int k = 1; k <= kPageItems; ++k) {
            eng::Sprite* mark = eng::Sprite::create(kVideoMarkPicture);
            mark->setPosition(c.items[k]->getPosition());
            factorScale(mark, 1.0f);
            addChild(mark, stage_.markZ, k);
            c.marks[k] = mark;
        }
        for (int k = 1; k <= kPageItems; ++k) c.marks[k]->setPosition(at(stage_.markPark[k - 1]));
    }
}

void ItemStage::stagePictures(PictureList& list, const StageData& stage, const std::vector<const char*>& thumbs) {
    list.add(stage.panel);
    list.add(stage.nextArrow);
    list.add(stage.backArrow);
    for (const char* pattern : thumbs) list.addNumbered(pattern, kCategoryItems);
    list.add(kVideoMarkPicture);
    list.add(stage.videoButton);
    Setting_Playarea::pictures(list);
}

void ItemStage::buildVideoButton() { video_button = addRow(*this, stage_.videoButton); }

void ItemStage::addSettingsPanel() { addChild(Setting_Playarea::create(), kSettingsPanelZ); }

//------------------------------------------------------------------------------------------------
// Scheduled members
//------------------------------------------------------------------------------------------------

void ItemStage::lock_open(float) {
    eng::Settings* store = eng::Settings::get();
    for (int n = 0; n < categoryCount(); ++n) {
        const Category& c = categories_[static_cast<size_t>(stage_.lockOrder[n])];
        if (!store->getBool(kItemCategories[c.data->lockIndex].key)) continue;
        for (int k = 1; k <= kPageItems; ++k) park(c.marks[k]);
    }
}

void ItemStage::finel_particle(float) {
    closeTouchGate(stage_.celebrationGate);
    // A 32-bit draw of the seeded game stream, so a seeded run cheers the same way every time.
    const int r = eng::randomInt(0, std::numeric_limits<int32_t>::max()) % kCheerCount;
    const Cheer& cheer = kCheers[r];
    eng::log("%s", cheer.logLine);
    playEffect(cheer.sound);
    celebration = eng::ParticleSystem::create(cheer.particles);
    if (!celebration) return;
    celebration->setPosition(celebrationPoint());
    celebration->setScale(x_factor, y_factor);
    addChild(celebration, stage_.celebrationZ);
}

//------------------------------------------------------------------------------------------------
// Touches
//------------------------------------------------------------------------------------------------

bool ItemStage::hit(const eng::Node* node, eng::Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}

// Tag of the panel's slides. A new slide or placement replaces a slide still running, so a
// thumbnail sent away never lands later on another category's panel.
constexpr int kSlideTag = 7001;

void ItemStage::moveTo(eng::Node* node, float seconds, DesignPoint p) const {
    node->stopActionsByTag(kSlideTag);
    eng::Action* slide = eng::moveTo(seconds, at(p));
    slide->setTag(kSlideTag);
    node->runAction(slide);
}

// A slide left running would add the rest of its motion to the new place, and a thumbnail or
// mark sent away just after a page turn would still come down over the panel.
void ItemStage::placeAt(eng::Node* node, DesignPoint p) const {
    node->stopActionsByTag(kSlideTag);
    node->setPosition(at(p));
}

bool ItemStage::onTouchBegan(eng::Touch* touch) {
    const eng::Vec2 p = touchPoint(touch);
    last_touch = p;
    touchVideoButton(p);
    touchStageControls(p);
    touchNextArrow(p);
    touchBackArrow(p);
    touchCategoryButtons(p);
    touchThumbnails(p);
    return true;
}

void ItemStage::touchVideoButton(eng::Vec2 p) {
    if (!hit(video_button, p)) return;
    playEffect(kClickSound);
    AdmobHelper::showVideo();
    closeTouchGate(kVideoGateSeconds);
}

void ItemStage::touchNextArrow(eng::Vec2 p) {
    if (!hit(next_arrow, p)) return;
    moveTo(next_arrow, kPanelMoveSeconds, stage_.nextArrowAway);
    moveTo(back_arrow, kPanelMoveSeconds, stage_.backArrowIn);
    ++panel_page;
    playEffect(stage_.nextSound);
    // A counter, not a flag: a second quick tap moves the arrow again but no thumbnail.
    if (panel_page != 1) return;
    for (const Category& c : categories_) {
        if (*c.open != 1) continue;
        const CategoryData& s = *c.data;
        for (int k = 1; k <= kPageItems; ++k) {
            moveTo(c.items[k + kPageItems], kThumbMoveSeconds, {stage_.slotX, s.pageInY.y[k - 1]});
            moveTo(c.marks[k], kThumbMoveSeconds, {stage_.slotX, s.markInY.y[k - 1]});
            moveTo(c.items[k], kThumbMoveSeconds, {stage_.parkX, s.pageOutY.y[k - 1]});
        }
    }
}

void ItemStage::touchBackArrow(eng::Vec2 p) {
    if (!hit(back_arrow, p)) return;
    moveTo(back_arrow, kPanelMoveSeconds, stage_.backArrowAway);
    moveTo(next_arrow, kPanelMoveSeconds, stage_.nextArrowBack);
    --panel_page;
    playEffect(stage_.backSound);
    if (panel_page != 0) return;
    for (const Category& c : categories_) {
        if (*c.open != 1) continue;
        const CategoryData& s = *c.data;
        for (int k = 1; k <= kPageItems; ++k) {
            moveTo(c.items[k], kThumbMoveSeconds, {stage_.slotX, s.returnY.y[k - 1]});
            moveTo(c.items[k + kPageItems], kThumbMoveSeconds, {s.itemsOutX, s.itemsOutY.y[k - 1]});
            moveTo(c.marks[k], kThumbMoveSeconds, {s.marksOutX, s.marksOutY.y[k - 1]});
        }
    }
}

void ItemStage::touchCategoryButtons(eng::Vec2 p) {
    for (int i = 0; i < categoryCount(); ++i) {
        const Category& c = categories_[static_cast<size_t>(i)];
        // The open category's button does nothing at all.
        if (*c.open == 0 && hit(*c.button, p)) openCategory(i);
    }
}

void ItemStage::openCategory(int i) {
    const Category& opened = categories_[static_cast<size_t>(i)];
    const CategoryData& s = *opened.data;
    for (const Category& c : categories_) *c.open = (&c == &opened) ? 1 : 0;
    panel_page = 0;
    closeTouchGate(stage_.openGate);
    playEffect(s.openSound);
    if (s.buttonPulseHalf > 0.0f) {
        (*opened.button)->runAction(eng::sequence(eng::scaleTo(s.buttonPulseHalf, kButtonPressScale),
                                                  eng::scaleTo(s.buttonPulseHalf, 1.0f)));
    }

    moveTo(item_panel, kPanelMoveSeconds, stage_.panelOpenAt);
    moveTo(next_arrow, kPanelMoveSeconds, s.nextArrowAt);
    moveTo(back_arrow, kPanelMoveSeconds, stage_.backArrowOnOpen);
    for (int k = 1; k <= kPageItems; ++k) {
        moveTo(opened.items[k], kThumbMoveSeconds, {stage_.slotX, s.openY.y[k - 1]});
    }

    const int atOnce = (i == stage_.placedAtOnce) ? stage_.placedAtOnceStandIn : stage_.placedAtOnce;
    for (int j = 0; j < categoryCount(); ++j) {
        if (j == i) continue;
        const Category& c = categories_[static_cast<size_t>(j)];
        for (int k = 1; k <= kCategoryItems; ++k) {
            if (j == atOnce) {
                placeAt(c.items[k], {stage_.parkX, stage_.placedAtOnceY.y[k - 1]});
            } else {
                moveTo(c.items[k], kThumbMoveSeconds, {stage_.parkX, c.data->leaveY.y[k - 1]});
            }
        }
        for (int k = 1; k <= kPageItems; ++k) placeAt(c.marks[k], stage_.marksOnOpen);
    }
}

void ItemStage::touchThumbnails(eng::Vec2 p) {
    for (const Category& c : categories_) {
        // Every item is tested, also after a hit.
        for (int k = 1; k <= kCategoryItems; ++k) {
            if (hit(c.items[k], p)) touchItem(c, k);
        }
    }
}

//------------------------------------------------------------------------------------------------
// Items
//------------------------------------------------------------------------------------------------

void ItemStage::touchItem(const Category& c, int k) {
    itemTouched(c);
    if (!itemLockRule(c.data->lockIndex, k)) {
        eng::log("videos%d", k);
        AdmobHelper::hint_rewarded();
        return;
    }
    applyItem(c, k);
}

void ItemStage::applyItem(const Category& c, int k) {
    const CategoryData& s = *c.data;
    eng::Sprite* thumb = c.items[k];
    thumb->runAction(eng::sequence(eng::scaleTo(kPulseHalfSeconds, s.pulse * meanFactor()),
                                   eng::scaleTo(kPulseHalfSeconds, s.baseScale * meanFactor())));
    playEffect(kApplySound);
    // The worn layer keeps the frame of its first picture: all pictures of a pattern share it.
    const std::string replaced = (*c.worn)->getFileName();
    (*c.worn)->setTexture(numberedPicture(s.wornPattern, k));
    // Chosen again, a replaced item is decoded again as it was the first time; kept, the items
    // a player tried held 6 MB by the makeup stage's end, a hairstyle alone 3.
    eng::TextureCache::get()->removeTextureIfUnused(replaced);
    // The later stages' stacks show what the player put on here.
    if (int* carried = kItemCategories[s.lockIndex].carried) *carried = k;
    finel_particle(0.1f);
}
