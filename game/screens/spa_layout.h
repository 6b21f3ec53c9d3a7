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
// One row adds one node: a sprite, a particle system (its "picture" a particle description), or
// a group of `count` sprites that share a picture, made at the off-screen point first and then
// moved onto its spots.
struct SpaElement {
    enum Made { kSprite, kParticles, kGroup };
    SpaPart part;       // first id of a group
    SpriteRow sprite;   // picture and how it stands (the position is ignored for a group)
    Made made = kSprite;
    int count = 1;
    const DesignPoint* spots = nullptr;
};

extern const DesignPoint kPimpleSpots[kPimpleCount];
extern const DesignPoint kWaterDropSpots[kWaterDropCount];
extern const SpaElement kSpaElements[];
extern const size_t kSpaElementCount;

//------------------------------------------------------------------------------------------------
// The tool tray
//------------------------------------------------------------------------------------------------
// Where the tray sits on the layer, and how far one slide moves it (one page).
inline constexpr DesignPoint kTrayOrigin{0, 10};
inline constexpr float kTrayPage = kDesignWidth;

// One tray item. Positions are inside the tray. The x of a few items counts from the window's
// right edge, so the second page starts just past the visible width.
struct SpaTrayItem {
    SpaPart part;
    SpriteRow sprite;             // where it is built: design x (or offset from the window width), y
    bool fromWindowWidth = false;
    double homeY = 0;             // where a put-down returns it
    double finishY = 0;           // where finishing its step returns it
};

extern const SpaTrayItem kSpaTray[];
extern const size_t kSpaTrayCount;

// The tray row of a tray part (null for other parts).
const SpaTrayItem* spaTrayItem(SpaPart part);
