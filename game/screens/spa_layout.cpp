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
    {kBackground, SpriteRow::at("spa_I Pad Size_lumorix.png", 384, 512)},
    {kEyeWhite, SpriteRow::at("Eye-White-Part_lumorix.png", 383.001, 642.785)},
    {kEyeBall, SpriteRow::at("Eye-Ball_lumorix.png", 382.003, 634.798)},
    {kCharacter, SpriteRow::at("spa_character_lumorix.png", 385, 483)},
    {kTowel, SpriteRow::at("Towel_lumorix.png", 369.024, 796.533)},
    {kLips, SpriteRow::at("Lips 1_Use_lumorix.png", 385.996, 479.054)},
    {kBottomPanelLow, SpriteRow::at("Bottom-Penall_lumorix.png", 384, -10).anchored(0.5f, 0.0f)},
    {kBottomPanelUp, SpriteRow::at("Bottom-Penall_lumorix.png", 384, 140.638)},
    {kDirtLayer, SpriteRow::at("Face-Dirty-Mask_lumorix.png", 384.998, 608.841)},
    {SpaPart(kEyebrow1 + 0), SpriteRow::at("Hair-1_Right-Wyw-Brow_lumorix.png", 268.190, 731.639)},
    {SpaPart(kEyebrow1 + 1), SpriteRow::at("Hair-2_Left-Eye-Brow_lumorix.png", 284.164, 724.651)},
    {SpaPart(kEyebrow1 + 2), SpriteRow::at("hair-3_Left-Eye-Brow_lumorix.png", 333.083, 717.662).turned(180.0f)},
    {SpaPart(kEyebrow1 + 3), SpriteRow::at("Hair-1_Right-Wyw-Brow_lumorix.png", 452.886, 711.672)},
    {SpaPart(kEyebrow1 + 4), SpriteRow::at("Hair-2_Right-Eye-Brow_lumorix.png", 487.829, 722.654)},
    {SpaPart(kEyebrow1 + 5), SpriteRow::at("Hair-3_Right-Eye-Brow_lumorix.png", 526.765, 717.662)},
    {kPimpleMark1, SpriteRow::at("Pimple-Red-Part_lumorix.png", 2000, 2000), SpaElement::kGroup, kPimpleCount,
     kPimpleSpots},
    {kPimple1, SpriteRow::at("Pimple_lumorix.png", 2000, 2000), SpaElement::kGroup, kPimpleCount, kPimpleSpots},
    {kLeftDarkCircle, SpriteRow::at("Left Eye Dark part_lumorix.png", 281.168, 620.821)},
    {kRightDarkCircle, SpriteRow::at("Right Eye Dark Part_lumorix.png", 485.832, 621.820)},
    {kFaceMask, SpriteRow::at("Face Mask_lumorix.png", 393.983, 588.877).faded(0)},
    {kMarker1, SpriteRow::at(kMarker, -430, 150).scaled(0.7f).hide()},
    {kHeldApplier, SpriteRow::at("Applier_lumorix.png", 158, -1000).atZ(500)},
    {kWaterDrop1, SpriteRow::at("Water_Drop_lumorix.png", 2000, 2000).scaled(0.0f), SpaElement::kGroup,
     kWaterDropCount, kWaterDropSpots},
    {kMarker2, SpriteRow::at(kMarker, 414.949, -2000).scaled(0.8f).hide()},
    {kHeldShower, SpriteRow::at("Shower_lumorix.png", 414.949, -2000).atZ(500)},
    {kShowerSpray, SpriteRow::at("shower_particle.plist", 414.949, -2000).atZ(500), SpaElement::kParticles},
    {kMarker3, SpriteRow::at(kMarker, 255.211, 5400.952).atZ(101).hide()},
    {kHeldRemover, SpriteRow::at("Eye Dark Part Remover_lumorix.png", 665.537, -2000).atZ(101)},
    {kMarker5, SpriteRow::at(kMarker, 665.537, -2000).scaled(0.8f).hide()},
    {kHeldPimpleRemover, SpriteRow::at("Pimple Remover_Use_lumorix.png", 665.537, -2000).atZ(500)},
    {kMarker4, SpriteRow::at(kMarker, 665.537, -2000).scaled(0.7f).hide()},
    {kHeldTweezers, SpriteRow::at("Twizzer_use 2_lumorix.png", 665.537, -2000).atZ(500)},
    {kMarker6, SpriteRow::at(kMarker, 665.537, -2000).scaled(0.8f).hide()},
    {kHeldMarkRemover, SpriteRow::at("Pimple Dot remover_lumorix.png", 665.537, -2000).atZ(500)},
    {kSecondMask, SpriteRow::at("Cream 2 Face mask_lumorix.png", 393.983, 590.877).faded(0)},
    {kMarker7, SpriteRow::at(kMarker, 364.032, -2000).scaled(0.8f).hide()},
    {kHeldSecondApplier, SpriteRow::at("Cream 2 Applier_lumorix.png", 364.032, -2000).atZ(500)},
    {kMarker8, SpriteRow::at(kMarker, 4140.949, -2000).scaled(0.6f).hide()},
    {kHeldSecondShower, SpriteRow::at("Shower_lumorix.png", 414.949, -5000).atZ(500)},
    {kSecondShowerSpray, SpriteRow::at("shower_particle.plist", 414.949, -2000).atZ(500),
     SpaElement::kParticles},
    {kHeldSteamer, SpriteRow::at("Stemer_lumorix.png", 665.537, -2000).atZ(500)},
    // 200 below the held steamer.
    {kSteam, SpriteRow::at("steam.plist", 665.537, -2200).atZ(501), SpaElement::kParticles},
    {kLeftEyeCucumber, SpriteRow::at("LEft Cuce Use_lumorix.png", 279.172, 640.788).atZ(101).hide()},
    {kRightEyeCucumber, SpriteRow::at("Right Cuce Use_lumorix.png", 483.836, 639.790).atZ(101).hide()},
    {kHeldLeftCucumber, SpriteRow::at("LEft Cuce Use_lumorix.png", 665.537, -2000).atZ(101)},
    {kHeldRightCucumber, SpriteRow::at("Right Cuce Use_lumorix.png", 665.537, -2000).atZ(101)},
};
// The count is taken here because the header declares the table without a bound, so sizeof works
// on it only in this file. It counts rows, not nodes: 46 rows, three of them groups of 6, 6 and 5
// sprites, give 43 + 17 = 60 nodes, which matches kFacePartCount. Both the build loop and the
// picture list run to this number, so a new row reaches both, but it also needs its own id in
// SpaPart, and a group needs as many consecutive ids as it has sprites.
const size_t kSpaElementCount = sizeof(kSpaElements) / sizeof(kSpaElements[0]);

// Page 1: applier, shower; page 2: dark-circle remover, tweezers; page 3: pimple remover and the
// mark remover on a plate; page 4: second applier, second shower, both cucumber plates (the right
// one on the second plate); page 5: steamer. A plate comes before the item standing on it.
const SpaTrayItem kSpaTray[] = {
    {kTrayApplier, SpriteRow::at("Applier_lumorix.png", 158.377, 175), false, 180, 180},
    {kTrayShower, SpriteRow::at("Shower_lumorix.png", 550.537, 230.497), false, 230.497, 230.497},
    {kTrayRemover, SpriteRow::at("Eye Dark Part Remover_lumorix.png", 154, 180.549), true, 185.549, 185},
    {kTrayTweezers, SpriteRow::at("Twizzer_use 2_lumorix.png", 600, 170), true, 177.549, 177.549},
    {kTrayPimpleRemover, SpriteRow::at("Pimple Remover Penal_lumorix.png", 1736, 165.549), false, 170.549, 170.549},
    {kTrayPlate1, SpriteRow::at("Plate_lumorix.png", 2136, 192.549), false, 192.549, 192.549},
    {kTrayMarkRemover, SpriteRow::at("Pimple Dot remover_lumorix.png", 2139.639, 222.476), false, 222.476, 222.476},
    {kTraySecondApplier, SpriteRow::at("Cream 2_lumorix.png", 2458, 187.549), false, 187.549, 187.549},
    {kTraySecondShower, SpriteRow::at("Shower_lumorix.png", 2699, 240.549), false, 240.549, 240.549},
    {kTrayPlate2, SpriteRow::at("Plate_lumorix.png", 2904, 180.417), false, 180.417, 180.417},
    {kTrayLeftCucumber, SpriteRow::at("Cuce 1 Plate_lumorix.png", 2854, 180.417), false, 180.417, 180.417},
    {kTrayRightCucumber, SpriteRow::at("Cuce 2 Plate_lumorix.png", 2904, 180.417), false, 180.417, 180.417},
    {kTraySteamer, SpriteRow::at("Stemer_lumorix.png", 3442, 230), false, 230, 230},
};
// There are 13 rows, one for each tray id from kTrayApplier (60) to kTraySteamer (72). The extern
// declaration in the header is what makes this const visible to other files; without that include
// it would be local to this one.
const size_t kSpaTrayCount = sizeof(kSpaTray) / sizeof(kSpaTray[0]);

// Finds the row that tells a tool where to go back to. The TrayHome effect takes homeY from it on
// a put-down and finishY when the step finishes, and the two can differ: kTrayRemover is built at
// y 180.549, put down at 185.549 and finished at 185. The pointer leads into the constant table,
// so it stays valid for the whole run and must not be freed.
const SpaTrayItem* spaTrayItem(SpaPart part) {
    // The loop variable has to be a reference, because its address is returned; a copy would be
    // gone once the function ends. Rows are matched by id, not by index, so their order matters
    // for drawing but not here.
    for (const SpaTrayItem& item : kSpaTray)
        if (item.part == part) return &item;
    // Reached for kSpaNone and for face or held parts, such as kHeldApplier (31). TrayHome uses
    // the result without a null test, so a step with that effect must name a tray part that has a
    // row.
    return nullptr;
}
