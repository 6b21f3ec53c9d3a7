// layout_rows.h — one row of a screen's sprite layout, and the loop step that builds it.
//
// The loading screen and the main menu are drawn from tables of these rows: a picture, a design
// point, an anchor, a factor scale and the looping or one-off actions the sprite runs from the
// moment it is built. Every action part is optional; a part with zero seconds is left out.
// The moves and the frame animation of one sprite run side by side.
#pragma once

#include <string>
#include <vector>

#include "screen.h"

// A design point. Coordinates with long decimals keep double precision until placed.
struct DesignPoint {
    double x = 0.0;
    double y = 0.0;
};

// Forever: move to `to` in `seconds`, hide, jump to `back` in 0.1 s, show.
struct DriftLoop {
    DesignPoint to;
    float seconds = 0.0f;
    DesignPoint back;
};

// Forever: rotate to `first`, then to `second` degrees, `seconds` each.
struct SwayLoop {
    float first = 0.0f;
    float second = 0.0f;
    float seconds = 0.0f;
};

// Forever: scale to `first`, then to `second`, `seconds` each.
struct PulseLoop {
    float first = 0.0f;
    float second = 0.0f;
    float seconds = 0.0f;
};

// Once: wait `delay`, then move to `to` in `seconds`.
struct EntryMove {
    float delay = 0.0f;
    DesignPoint to;
    float seconds = 0.0f;
};

// Once: wait `delay`, then scale to `to` in `seconds`.
struct EntryGrow {
    float delay = 0.0f;
    float to = 0.0f;
    float seconds = 0.0f;
};

// Forever: the pictures `pattern` with 1..count, `perFrame` seconds each, in number order.
struct FrameLoop {
    const char* pattern = nullptr;
    int count = 0;
    float perFrame = 0.0f;
};

// The picture files of a frame loop, first to last.
std::vector<std::string> frameFiles(const FrameLoop& frames);

// One sprite of a layout table. Rows are written as SpriteRow::at(picture, x, y) followed by
// the parts that differ from the defaults, e.g. .scaled(0).growing(3, 1, 3).
struct SpriteRow {
    const char* picture = nullptr;  // null: the screen supplies the sprite (a chosen picture)
    DesignPoint position;
    eng::Vec2 anchor{0.5f, 0.5f};
    float scale = 1.0f;  // factor scale; 0 starts the sprite invisibly small
    DriftLoop drift;
    SwayLoop sway;
    PulseLoop pulse;
    EntryMove entry;
    EntryGrow grow;
    FrameLoop frames;

    // A picture at a design point, default anchor, factor scale, no actions.
    static constexpr SpriteRow at(const char* picture, double x, double y) {
        SpriteRow r;
        r.picture = picture;
        r.position = DesignPoint{x, y};
        return r;
    }
    // The same row with another anchor.
    constexpr SpriteRow anchored(float x, float y) const {
        SpriteRow r = *this;
        r.anchor = eng::Vec2(x, y);
        return r;
    }
    // The same row with factor scale s.
    constexpr SpriteRow scaled(float s) const {
        SpriteRow r = *this;
        r.scale = s;
        return r;
    }
    // The same row drifting to `to` and jumping back to `back`, forever.
    constexpr SpriteRow drifting(DesignPoint to, float seconds, DesignPoint back) const {
        SpriteRow r = *this;
        r.drift = DriftLoop{to, seconds, back};
        return r;
    }
    // The same row rotating between two angles, forever.
    constexpr SpriteRow swaying(float first, float second, float seconds) const {
        SpriteRow r = *this;
        r.sway = SwayLoop{first, second, seconds};
        return r;
    }
    // The same row scaling between two sizes, forever.
    constexpr SpriteRow pulsing(float first, float second, float seconds) const {
        SpriteRow r = *this;
        r.pulse = PulseLoop{first, second, seconds};
        return r;
    }
    // The same row moving to `to` once, after `delay`.
    constexpr SpriteRow entering(float delay, DesignPoint to, float seconds) const {
        SpriteRow r = *this;
        r.entry = EntryMove{delay, to, seconds};
        return r;
    }
    // The same row scaling to `to` once, after `delay`.
    constexpr SpriteRow growing(float delay, float to, float seconds) const {
        SpriteRow r = *this;
        r.grow = EntryGrow{delay, to, seconds};
        return r;
    }
    // The same row cycling through numbered pictures, forever.
    constexpr SpriteRow animated(FrameLoop loop) const {
        SpriteRow r = *this;
        r.frames = loop;
        return r;
    }
};

// A design point placed by the position rule; long decimals are placed in double precision.
eng::Vec2 placeDesignPoint(const Screen& screen, DesignPoint p);

// Places `sprite` as the row says, adds it to the screen at `z` and starts the row's actions.
eng::Sprite* addRowSprite(Screen& screen, eng::Sprite* sprite, const SpriteRow& row, int z);

// Creates the row's picture and adds it as addRowSprite does.
eng::Sprite* addRow(Screen& screen, const SpriteRow& row, int z);
