// spa_layout.cpp — the spa stage's layout tables.
#include "spa_layout.h"


// Spots shared by the pimples and the red marks under them.
const DesignPoint kPimpleSpots[kPimpleCount] = {
    {395.980, 723.652}, {323.100, 722.669}, {361.037, 601.852},
    {468.860, 495.028}, {398.975, 403.179}, {290.232, 491.034},
};

// Where the water drops sit on the face (at scale 0 until a shower shows them).
const DesignPoint kWaterDropSpots[kWaterDropCount] = {
    {370.995, 680.697}, {500, 480}, {420.913, 505.012}, {350.026, 550.897}, {265.165, 500.915},
};

static const char* const kMarker = "1471709227_Star Red_lumorix.png";

// In the order of adding: the pimples cover their marks, the dirt lies under the eyebrows,
// pimples and dark circles, the masks lie over all of them.
const SpaElement kSpaElements[] = {
    sprite(kBackground, "spa_I Pad Size_lumorix.png", {384, 512}),
    sprite(kEyeWhite, "Eye-White-Part_lumorix.png", {383.001, 642.785}),
    sprite(kEyeBall, "Eye-Ball_lumorix.png", {382.003, 634.798}),
    sprite(kCharacter, "spa_character_lumorix.png", {385, 483}),
    sprite(kTowel, "Towel_lumorix.png", {369.024, 796.533}),
    sprite(kLips, "Lips 1_Use_lumorix.png", {385.996, 479.054}),
    sprite(kBottomPanelLow, "Bottom-Penall_lumorix.png", {384, -10}).anchoredAt(0.0f),
    sprite(kBottomPanelUp, "Bottom-Penall_lumorix.png", {384, 140.638}),
    sprite(kDirtLayer, "Face-Dirty-Mask_lumorix.png", {384.998, 608.841}),
    sprite(SpaPart(kEyebrow1 + 0), "Hair-1_Right-Wyw-Brow_lumorix.png", {268.190, 731.639}),
    sprite(SpaPart(kEyebrow1 + 1), "Hair-2_Left-Eye-Brow_lumorix.png", {284.164, 724.651}),
    sprite(SpaPart(kEyebrow1 + 2), "hair-3_Left-Eye-Brow_lumorix.png", {333.083, 717.662}).turned(180.0f),
    sprite(SpaPart(kEyebrow1 + 3), "Hair-1_Right-Wyw-Brow_lumorix.png", {452.886, 711.672}),
    sprite(SpaPart(kEyebrow1 + 4), "Hair-2_Right-Eye-Brow_lumorix.png", {487.829, 722.654}),
    sprite(SpaPart(kEyebrow1 + 5), "Hair-3_Right-Eye-Brow_lumorix.png", {526.765, 717.662}),
    group(kPimpleMark1, "Pimple-Red-Part_lumorix.png", kPimpleCount, kPimpleSpots),
    group(kPimple1, "Pimple_lumorix.png", kPimpleCount, kPimpleSpots),
    sprite(kLeftDarkCircle, "Left Eye Dark part_lumorix.png", {281.168, 620.821}),
    sprite(kRightDarkCircle, "Right Eye Dark Part_lumorix.png", {485.832, 621.820}),
    sprite(kFaceMask, "Face Mask_lumorix.png", {393.983, 588.877}).faded(0),
    sprite(kMarker1, kMarker, {-430, 150}).scaled(0.7f).hide(),
    sprite(kHeldApplier, "Applier_lumorix.png", {158, -1000}).atZ(500),
    group(kWaterDrop1, "Water_Drop_lumorix.png", kWaterDropCount, kWaterDropSpots).scaled(0.0f),
    sprite(kMarker2, kMarker, {414.949, -2000}).scaled(0.8f).hide(),
    sprite(kHeldShower, "Shower_lumorix.png", {414.949, -2000}).atZ(500),
    particles(kShowerSpray, "shower_particle.plist", {414.949, -2000}).atZ(500),
    sprite(kMarker3, kMarker, {255.211, 5400.952}).atZ(101).hide(),
    sprite(kHeldRemover, "Eye Dark Part Remover_lumorix.png", {665.537, -2000}).atZ(101),
    sprite(kMarker5, kMarker, {665.537, -2000}).scaled(0.8f).hide(),
    sprite(kHeldPimpleRemover, "Pimple Remover_Use_lumorix.png", {665.537, -2000}).atZ(500),
    sprite(kMarker4, kMarker, {665.537, -2000}).scaled(0.7f).hide(),
    sprite(kHeldTweezers, "Twizzer_use 2_lumorix.png", {665.537, -2000}).atZ(500),
    sprite(kMarker6, kMarker, {665.537, -2000}).scaled(0.8f).hide(),
    sprite(kHeldMarkRemover, "Pimple Dot remover_lumorix.png", {665.537, -2000}).atZ(500),
    sprite(kSecondMask, "Cream 2 Face mask_lumorix.png", {393.983, 590.877}).faded(0),
    sprite(kMarker7, kMarker, {364.032, -2000}).scaled(0.8f).hide(),
    sprite(kHeldSecondApplier, "Cream 2 Applier_lumorix.png", {364.032, -2000}).atZ(500),
    sprite(kMarker8, kMarker, {4140.949, -2000}).scaled(0.6f).hide(),
    sprite(kHeldSecondShower, "Shower_lumorix.png", {414.949, -5000}).atZ(500),
    particles(kSecondShowerSpray, "shower_particle.plist", {414.949, -2000}).atZ(500),
    sprite(kHeldSteamer, "Stemer_lumorix.png", {665.537, -2000}).atZ(500),
    // 200 below the held steamer.
    particles(kSteam, "steam.plist", {665.537, -2200}).atZ(501),
    sprite(kLeftEyeCucumber, "LEft Cuce Use_lumorix.png", {279.172, 640.788}).atZ(101).hide(),
    sprite(kRightEyeCucumber, "Right Cuce Use_lumorix.png", {483.836, 639.790}).atZ(101).hide(),
    sprite(kHeldLeftCucumber, "LEft Cuce Use_lumorix.png", {665.537, -2000}).atZ(101),
    sprite(kHeldRightCucumber, "Right Cuce Use_lumorix.png", {665.537, -2000}).atZ(101),
};
const size_t kSpaElementCount = sizeof(kSpaElements) / sizeof(kSpaElements[0]);

// Page 1: applier, shower; page 2: dark-circle remover, tweezers; page 3: pimple remover and the
// mark remover on a plate; page 4: second applier, second shower, both cucumber plates (the right
// one on the second plate); page 5: steamer. A plate comes before the item standing on it.
const SpaTrayItem kSpaTray[] = {
    {kTrayApplier, "Applier_lumorix.png", 158.377, false, 175, 180, 180},
    {kTrayShower, "Shower_lumorix.png", 550.537, false, 230.497, 230.497, 230.497},
    {kTrayRemover, "Eye Dark Part Remover_lumorix.png", 154, true, 180.549, 185.549, 185},
    {kTrayTweezers, "Twizzer_use 2_lumorix.png", 600, true, 170, 177.549, 177.549},
    {kTrayPimpleRemover, "Pimple Remover Penal_lumorix.png", 1736, false, 165.549, 170.549, 170.549},
    {kTrayPlate1, "Plate_lumorix.png", 2136, false, 192.549, 192.549, 192.549},
    {kTrayMarkRemover, "Pimple Dot remover_lumorix.png", 2139.639, false, 222.476, 222.476, 222.476},
    {kTraySecondApplier, "Cream 2_lumorix.png", 2458, false, 187.549, 187.549, 187.549},
    {kTraySecondShower, "Shower_lumorix.png", 2699, false, 240.549, 240.549, 240.549},
    {kTrayPlate2, "Plate_lumorix.png", 2904, false, 180.417, 180.417, 180.417},
    {kTrayLeftCucumber, "Cuce 1 Plate_lumorix.png", 2854, false, 180.417, 180.417, 180.417},
    {kTrayRightCucumber, "Cuce 2 Plate_lumorix.png", 2904, false, 180.417, 180.417, 180.417},
    {kTraySteamer, "Stemer_lumorix.png", 3442, false, 230, 230, 230},
};
const size_t kSpaTrayCount = sizeof(kSpaTray) / sizeof(kSpaTray[0]);

const SpaTrayItem* spaTrayItem(SpaPart part) {
    for (const SpaTrayItem& item : kSpaTray)
        if (item.part == part) return &item;
    return nullptr;
}
