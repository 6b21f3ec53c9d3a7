// layout_rows.cpp — builds one sprite of a layout table with its actions.

#include "layout_rows.h"

#include "eng/action.h"
#include "eng/particles.h"
#include "eng/math.h"
#include "eng/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// The hidden jump back to the start of a drift.
constexpr float kDriftReturnSeconds = 0.1f;

// True for whole values, negative ones included: 512 passes, 379.218 does not.
bool isWhole(double v) { return std::floor(v) == v; }

}  // namespace

std::vector<std::string> frameFiles(const FrameLoop& frames) {
    std::vector<std::string> files;
    // Numbering starts at 1, so files[0] is picture 1. With count 0 the loop never runs and the
    // default null pattern is never formatted.
    for (int i = 1; i <= frames.count; ++i) files.push_back(numberedPicture(frames.pattern, i));
    return files;
}

std::string numberedPicture(const char* pattern, int n) {
    char name[128];
    // The pattern must be non-null and take exactly one int. A result longer than 127 characters
    // is cut off, since the last byte holds the terminator.
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

int carriedItem(int carried, int noneChosen) {
    // With noneChosen 3, carried 7 gives 7, while 0 and 11 both give 3. The fallback itself is not
    // range-checked.
    if (carried >= 1 && carried <= kCategoryItems) return carried;
    return noneChosen;  // nothing chosen yet
}

std::string SpriteRow::pictureNow() const {
    if (!picture) return std::string();
    // The carried number is read through its pointer at each call, so the same row can name
    // another picture later. The int must outlive the row.
    return carried ? numberedPicture(picture, carriedItem(*carried, noneChosen)) : std::string(picture);
}

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

eng::Vec2 placeDesignPoint(const Screen& screen, DesignPoint p) {
    // Single precision is enough for whole design units; the measured art positions carry six
    // decimals and would lose the last ones.
    if (isWhole(p.x) && isWhole(p.y)) {
        // Both coordinates must be whole to come here: (384, 512) does, but (700.431, 700) takes
        // the double path.
        return screen.pos(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    return screen.posD(p.x, p.y);
}

void dressNode(const Screen& screen, eng::Node* node, const SpriteRow& row) {
    node->setAnchorPoint(row.anchor);
    node->setScale(row.scaleX * screen.x_factor, row.scaleY * screen.y_factor);
    node->setRotation(row.rotation);
    node->setOpacity(row.opacity);
    node->setVisible(!row.hidden);
}

eng::Sprite* addRowSprite(Screen& screen, eng::Sprite* sprite, const SpriteRow& row) {
    dressNode(screen, sprite, row);
    sprite->setPosition(placeDesignPoint(screen, row.position));
    screen.addChild(sprite, row.z);

    if (row.drift.seconds > 0.0f) {
        // The first lap starts from row.position, each later one from drift.back, so the position
        // has to be set before this runs.
        sprite->runAction(eng::repeatForever(eng::sequence(
            eng::moveTo(row.drift.seconds, placeDesignPoint(screen, row.drift.to)), eng::hide(),
            eng::moveTo(kDriftReturnSeconds, placeDesignPoint(screen, row.drift.back)),
            eng::show())));
    }
    if (row.entry.seconds > 0.0f) {
        // Entry and drift both drive the position, as grow and pulse both drive the scale, and
        // nothing here keeps a row from setting both of a pair.
        sprite->runAction(eng::sequence(
            eng::delay(row.entry.delay),
            eng::moveTo(row.entry.seconds, placeDesignPoint(screen, row.entry.to))));
    }
    if (row.grow.seconds > 0.0f) {
        // With .scaled(0).growing(3, 1, 3) the sprite stays at scale 0 for 3 s and reaches 1 at
        // second 6.
        sprite->runAction(eng::sequence(eng::delay(row.grow.delay),
                                        eng::scaleTo(row.grow.seconds, row.grow.to)));
    }
    if (row.sway.seconds > 0.0f) {
        // A full swing takes twice sway.seconds; the first turn starts from row.rotation.
        sprite->runAction(eng::repeatForever(
            eng::sequence(eng::rotateTo(row.sway.seconds, row.sway.first),
                          eng::rotateTo(row.sway.seconds, row.sway.second))));
    }
    if (row.pulse.seconds > 0.0f) {
        sprite->runAction(eng::repeatForever(
            eng::sequence(eng::scaleTo(row.pulse.seconds, row.pulse.first),
                          eng::scaleTo(row.pulse.seconds, row.pulse.second))));
    }
    if (row.frames.count > 0) {
        sprite->runAction(
            eng::repeatForever(eng::frameAnimation(frameFiles(row.frames), row.frames.perFrame)));
    }
    return sprite;
}

eng::Sprite* addRow(Screen& screen, const SpriteRow& row) {
    // A row with a null picture would pass an empty name here; such rows go to addRowSprite with a
    // sprite already made.
    return addRowSprite(screen, eng::Sprite::create(row.pictureNow()), row);
}

//------------------------------------------------------------------------------------------------
// Pictures
//------------------------------------------------------------------------------------------------

void PictureList::add(const std::string& picture) {
    // The linear search keeps first-come order, which a set would lose.
    if (!picture.empty() && std::find(built_.begin(), built_.end(), picture) == built_.end()) built_.push_back(picture);
}

void PictureList::add(const SpriteRow& row) {
    add(row.pictureNow());
    const std::vector<std::string> loop = frameFiles(row.frames);
    // Index 0 is skipped because it shows from the start. At 0.2 s per frame, loop[3], picture
    // number 4, is recorded at 0.6 s.
    for (size_t k = 1; k < loop.size(); ++k) frames_.push_back({static_cast<float>(k) * row.frames.perFrame, loop[k]});
}

void PictureList::addNumbered(const char* pattern, int count) {
    for (int n = 1; n <= count; ++n) add(numberedPicture(pattern, n));
}

void PictureList::addParticles(const char* descriptionFile) { add(eng::ParticleSystem::pictureOf(descriptionFile)); }

std::vector<std::string> PictureList::later() const {
    std::vector<Frame> frames = frames_;
    // Sorts a copy, so frames_ keeps its order of adding. Stability makes frames due at the same
    // moment stay in row order.
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.at < b.at; });
    std::vector<std::string> files;
    const auto known = [](const std::vector<std::string>& v, const std::string& f) {
        return std::find(v.begin(), v.end(), f) != v.end();
    };
    // Checking built_ here rather than in add lets a row added later still rule out an earlier
    // row's frame. A file used by several loops keeps its earliest place.
    for (const Frame& f : frames)
        if (!known(built_, f.file) && !known(files, f.file)) files.push_back(f.file);
    return files;
}
