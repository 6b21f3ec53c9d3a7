// layout_rows.cpp — builds one sprite of a layout table with its actions.

#include "layout_rows.h"

#include "eng/action.h"
#include "eng/math.h"
#include "eng/sprite.h"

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

// True for negative whole numbers too, so -40.0 passes and 88.5 does not.
bool isWhole(double v) { return std::floor(v) == v; }

}  // namespace

// File numbers start at 1, so a count of 3 fills the pattern with 1, 2 and 3, and a count of 0
// gives an empty list.
std::vector<std::string> frameFiles(const FrameLoop& frames) {
    std::vector<std::string> files;
    char name[128];
    for (int i = 1; i <= frames.count; ++i) {
        // The pattern must take exactly one int; a name longer than 127 characters is cut to fit
        // the buffer.
        std::snprintf(name, sizeof name, frames.pattern, i);
        files.emplace_back(name);
    }
    return files;
}

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

eng::Vec2 placeDesignPoint(const Screen& screen, DesignPoint p) {
    // Single precision is enough for whole design units; the measured art positions carry six
    // decimals and would lose the last ones.
    if (isWhole(p.x) && isWhole(p.y)) {
        return screen.pos(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    // One fractional coordinate sends both here: (120, 88.5) takes this path, (120, 88) the one
    // above.
    return screen.posD(p.x, p.y);
}

// Places a sprite the caller has already created, then starts an action for each motion the row
// switches on; a zero duration or frame count leaves that motion out. The motions are started
// separately, so several can run at once.
eng::Sprite* addRowSprite(Screen& screen, eng::Sprite* sprite, const SpriteRow& row, int z) {
    sprite->setPosition(placeDesignPoint(screen, row.position));
    sprite->setAnchorPoint(row.anchor);
    screen.factorScale(sprite, row.scale);
    screen.addChild(sprite, z);

    // The first pass starts from row.position, every later one from drift.back. The sprite is
    // hidden during the return, so the jump isn't seen.
    if (row.drift.seconds > 0.0f) {
        sprite->runAction(eng::repeatForever(eng::sequence(
            eng::moveTo(row.drift.seconds, placeDesignPoint(screen, row.drift.to)), eng::hide(),
            eng::moveTo(kDriftReturnSeconds, placeDesignPoint(screen, row.drift.back)),
            eng::show())));
    }
    // Runs once: row.position is where the sprite waits during the delay, entry.to where it stays.
    if (row.entry.seconds > 0.0f) {
        sprite->runAction(eng::sequence(
            eng::delay(row.entry.delay),
            eng::moveTo(row.entry.seconds, placeDesignPoint(screen, row.entry.to))));
    }
    // The target goes to scaleTo as it stands, whereas row.scale went through factorScale.
    if (row.grow.seconds > 0.0f) {
        sprite->runAction(eng::sequence(eng::delay(row.grow.delay),
                                        eng::scaleTo(row.grow.seconds, row.grow.to)));
    }
    // One full swing there and back takes twice sway.seconds.
    if (row.sway.seconds > 0.0f) {
        sprite->runAction(eng::repeatForever(
            eng::sequence(eng::rotateTo(row.sway.seconds, row.sway.first),
                          eng::rotateTo(row.sway.seconds, row.sway.second))));
    }
    if (row.pulse.seconds > 0.0f) {
        sprite->runAction(eng::repeatForever(
            eng::sequence(eng::scaleTo(row.pulse.seconds, row.pulse.first),
                          eng::scaleTo(row.pulse.seconds, row.pulse.second))));
    }
    // Switched on by the frame count, not by a duration as the motions above are.
    if (row.frames.count > 0) {
        sprite->runAction(
            eng::repeatForever(eng::frameAnimation(frameFiles(row.frames), row.frames.perFrame)));
    }
    return sprite;
}

eng::Sprite* addRow(Screen& screen, const SpriteRow& row, int z) {
    return addRowSprite(screen, eng::Sprite::create(row.picture), row, z);
}
