// spa_layout.h — what the spa stage draws and where: the face, the held tools and the tool tray.
//
// Every node of the stage has a part id; the stage keeps its nodes in one array indexed by it.
// The ids of the face and tools follow the order in which they are added to the layer (that order
// is the drawing order of everything at z-order 0), the tray items follow the tray's own order.
// One loop in the stage builds each table.
#pragma once

#include <cstddef>

#include "layout_rows.h"

//------------------------------------------------------------------------------------------------
// Part ids
//------------------------------------------------------------------------------------------------
enum SpaPart : int {
    kSpaNone = -1,
    // The face and the screen, as children of the layer.
    kBackground = 0,
    kEyeWhite,
    kEyeBall,
    kCharacter,
    kTowel,
    kLips,
    kBottomPanelLow,
    kBottomPanelUp,
    kDirtLayer,
    kEyebrow1,
    kPimpleMark1 = kEyebrow1 + 6,
    kPimple1 = kPimpleMark1 + 6,
    kLeftDarkCircle = kPimple1 + 6,
    kRightDarkCircle,
    kFaceMask,
    kMarker1,
    kHeldApplier,
    kWaterDrop1,
    kMarker2 = kWaterDrop1 + 5,
    kHeldShower,
    kShowerSpray,
    kMarker3,
    kHeldRemover,
    kMarker5,
    kHeldPimpleRemover,
    kMarker4,
    kHeldTweezers,
    kMarker6,
    kHeldMarkRemover,
    kSecondMask,
    kMarker7,
    kHeldSecondApplier,
    kMarker8,
    kHeldSecondShower,
    kSecondShowerSpray,
    kHeldSteamer,
    kSteam,
    kLeftEyeCucumber,
    kRightEyeCucumber,
    kHeldLeftCucumber,
    kHeldRightCucumber,
    kFacePartCount,
    // The tray items, as children of the tool tray.
    kTrayApplier = kFacePartCount,
    kTrayShower,
    kTrayRemover,
    kTrayTweezers,
    kTrayPimpleRemover,
    kTrayPlate1,
    kTrayMarkRemover,
    kTraySecondApplier,
    kTraySecondShower,
    kTrayPlate2,
    kTrayLeftCucumber,
    kTrayRightCucumber,
    kTraySteamer,
    kSpaPartCount,
};

inline constexpr int kEyebrowCount = 6;
inline constexpr int kPimpleCount = 6;
inline constexpr int kWaterDropCount = 5;

//------------------------------------------------------------------------------------------------
// The face and the held tools
//------------------------------------------------------------------------------------------------
// One row adds one node, or a group of `count` sprites that share a picture: the group is made
// at the off-screen point first and then moved onto its spots. Rows are written with the
// factories and modifiers below, e.g. sprite(kMarker1, "x.png", {-430, 150}).scaled(0.7f).hide().
struct SpaElement {
    SpaPart part = kSpaNone;  // first id of a group
    const char* file = nullptr;  // picture, or particle description
    DesignPoint at;                 // design point (ignored for groups)
    bool particles = false;      // made from a particle description
    int count = 1;               // > 1: a group placed on `spots`
    const DesignPoint* spots = nullptr;
    float scale = 1.0f;          // factor scale; 0 makes the sprite start at scale 0
    int z = 0;
    bool hidden = false;
    int opacity = 255;
    float rotation = 0.0f;
    float anchorY = 0.5f;        // anchor (0.5, anchorY)

    constexpr SpaElement scaled(float s) const { SpaElement e = *this; e.scale = s; return e; }
    constexpr SpaElement atZ(int order) const { SpaElement e = *this; e.z = order; return e; }
    constexpr SpaElement hide() const { SpaElement e = *this; e.hidden = true; return e; }
    constexpr SpaElement faded(int o) const { SpaElement e = *this; e.opacity = o; return e; }
    constexpr SpaElement turned(float deg) const { SpaElement e = *this; e.rotation = deg; return e; }
    constexpr SpaElement anchoredAt(float y) const { SpaElement e = *this; e.anchorY = y; return e; }
};

constexpr SpaElement sprite(SpaPart part, const char* file, DesignPoint at) {
    SpaElement e;
    e.part = part;
    e.file = file;
    e.at = at;
    return e;
}
constexpr SpaElement particles(SpaPart part, const char* file, DesignPoint at) {
    SpaElement e = sprite(part, file, at);
    e.particles = true;
    return e;
}
constexpr SpaElement group(SpaPart first, const char* file, int count, const DesignPoint* spots) {
    SpaElement e = sprite(first, file, {2000, 2000});
    e.count = count;
    e.spots = spots;
    return e;
}

extern const DesignPoint kPimpleSpots[kPimpleCount];
extern const DesignPoint kWaterDropSpots[kWaterDropCount];
extern const SpaElement kSpaElements[];
extern const size_t kSpaElementCount;

//------------------------------------------------------------------------------------------------
// The tool tray
//------------------------------------------------------------------------------------------------
// Where the tray sits on the layer, and how far one slide moves it (one page).
inline constexpr DesignPoint kTrayOrigin{0, 10};
inline constexpr float kTrayPage = 768.0f;

// One tray item. Positions are inside the tray. The x of a few items counts from the window's
// right edge, so the second page starts just past the visible width.
struct SpaTrayItem {
    SpaPart part;
    const char* file;
    double x;                     // design x, or offset from the window width
    bool fromWindowWidth;
    double y;                     // where it is built
    double homeY;                 // where a put-down returns it
    double finishY;               // where finishing its step returns it
};

extern const SpaTrayItem kSpaTray[];
extern const size_t kSpaTrayCount;

// The tray row of a tray part (null for other parts).
const SpaTrayItem* spaTrayItem(SpaPart part);
