// layout_rows.h — one sprite of a screen's layout table, and the steps that build it.
//
// Every screen writes the sprites it builds as rows of this one kind, each beside what the screen
// keeps it in (a member, a part id): a picture, a design point, an anchor, a factor scale, a
// z-order, how it stands (opacity, rotation, hidden) and the looping or one-off actions it runs
// from the moment it is built. Rows are written SpriteRow::at(picture, x, y) followed by the parts
// that differ from the defaults, e.g. .scaled(0).growing(3, 1, 3).atZ(5). Every action part is
// optional; a part with zero seconds is left out. The moves and the frame animation of one
// sprite run side by side. The pictures a screen will show are read from the same rows
// (PictureList), so loading them ahead needs no list of its own.
#pragma once

#include <cstdint>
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

// Items 1..10 of every category of the makeup and dress-up stages; carried numbers count them.
inline constexpr int kCategoryItems = 10;

// `pattern` with %d = n.
std::string numberedPicture(const char* pattern, int n);
// The item a carried number stands for: 1..10 as they are; 0 (nothing chosen yet) and any other
// value show `noneChosen`, the stage's first look of that layer.
int carriedItem(int carried, int noneChosen = 1);

struct SpriteRow {
    // The picture; with `carried`, a pattern whose %d is the carried item. Null: the screen
    // supplies the sprite (a chosen picture).
    const char* picture = nullptr;
    const int* carried = nullptr;  // a carried item number, or null
    int noneChosen = 1;            // the item a carried layer shows before anything was chosen
    DesignPoint position;
    eng::Vec2 anchor{0.5f, 0.5f};
    float scaleX = 1.0f;  // factor scale; 0 starts the sprite invisibly small
    float scaleY = 1.0f;
    int z = 0;
    uint8_t opacity = 255;
    float rotation = 0.0f;
    bool hidden = false;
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
    // The picture of a carried layer: `pattern` with the item `*carried` holds (`noneChosen`
    // before any choice).
    static constexpr SpriteRow carriedAt(const char* pattern, const int* carried, double x, double y,
                                         int noneChosen = 1) {
        SpriteRow r = at(pattern, x, y);
        r.carried = carried;
        r.noneChosen = noneChosen;
        return r;
    }
    // The same row with another anchor.
    constexpr SpriteRow anchored(float x, float y) const {
        SpriteRow r = *this;
        r.anchor = eng::Vec2(x, y);
        return r;
    }
    // The same row with factor scale s (or sx and sy).
    constexpr SpriteRow scaled(float s) const { return scaled(s, s); }
    constexpr SpriteRow scaled(float sx, float sy) const {
        SpriteRow r = *this;
        r.scaleX = sx;
        r.scaleY = sy;
        return r;
    }
    // The same row at z-order z.
    constexpr SpriteRow atZ(int order) const {
        SpriteRow r = *this;
        r.z = order;
        return r;
    }
    // The same row with opacity o, turned by `degrees`, or hidden.
    constexpr SpriteRow faded(uint8_t o) const {
        SpriteRow r = *this;
        r.opacity = o;
        return r;
    }
    constexpr SpriteRow turned(float degrees) const {
        SpriteRow r = *this;
        r.rotation = degrees;
        return r;
    }
    constexpr SpriteRow hide() const {
        SpriteRow r = *this;
        r.hidden = true;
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

    // The picture file the row shows when it is built now.
    std::string pictureNow() const;
};

// A design point placed by the position rule; long decimals are placed in double precision.
eng::Vec2 placeDesignPoint(const Screen& screen, DesignPoint p);

// Gives `node` the row's anchor, factor scale, rotation, opacity and visibility.
void dressNode(const Screen& screen, eng::Node* node, const SpriteRow& row);
// Dresses `sprite` as the row says, places it, adds it to the screen at the row's z and starts
// the row's actions.
eng::Sprite* addRowSprite(Screen& screen, eng::Sprite* sprite, const SpriteRow& row);
// Creates the row's picture and adds it as addRowSprite does.
eng::Sprite* addRow(Screen& screen, const SpriteRow& row);

// A row of a screen's table that keeps its sprite in a member of the screen.
template <class S>
struct MemberRow {
    eng::Sprite* S::*member;
    SpriteRow sprite;
};

// Builds the rows in order, each into its member.
template <class S, size_t N>
void addRows(S* screen, const MemberRow<S> (&rows)[N]) {
    for (const MemberRow<S>& row : rows) screen->*row.member = addRow(*screen, row.sprite);
}

// The pictures a screen's build puts up, read from the rows it builds from, each once, in the
// order they come; and the later frames of its frame animations, in the order they first show.
class PictureList {
public:
    void add(const std::string& picture);  // "" adds nothing
    // The row's picture as it is built now, and its animation's later frames.
    void add(const SpriteRow& row);
    template <class S, size_t N>
    void add(const MemberRow<S> (&rows)[N]) {
        for (const MemberRow<S>& row : rows) add(row.sprite);
    }
    // `pattern` with %d = 1..count.
    void addNumbered(const char* pattern, int count);
    // The picture a particle description draws with.
    void addParticles(const char* descriptionFile);

    const std::vector<std::string>& built() const { return built_; }
    // Frames k > 1 of the animations, by when they first show after the build (frame k of a loop
    // at k - 1 steps), leaving out those the build puts up.
    std::vector<std::string> later() const;

private:
    struct Frame {
        float at;
        std::string file;
    };
    std::vector<std::string> built_;
    std::vector<Frame> frames_;
};
