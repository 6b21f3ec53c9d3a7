// Makeup_screen_playarea.cpp — the makeup stage's tables and its button bar.
//
// The category table is in hit-test order (lens, hair, eye lash, eye shadow, lips, blusher,
// earrings, necklace), which is also the order the thumbnails and marks are built in.

#include "Makeup_screen_playarea.h"

#include "eng/math.h"
#include "eng/sprite.h"

#include "globals.h"
#include "navigation.h"
#include "sound.h"

using M = Makeup_screen_playarea;

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// Indices into the category table.
enum MakeupCategory { kLens = 0, kHair, kLash, kShadow, kLips, kBlush, kEaring, kNeckless };

// Named once because init builds with this picture and pictures() lists it; the background is in
// neither row table, so it has to be listed there by itself.
constexpr const char kBackground[] = "makeup_I-Pad-Size_lumorix.png";
constexpr const char kTap[] = "tap_sound.mp3";
// Shared by the bar arrows, the panel arrows (nextSound and backSound below) and the earrings
// button, so changing this name changes the sound of all of them.
constexpr const char kClick[] = "click.mp3";

// The panel's top five rows, and where thumbnails slide to when another category opens.
constexpr Column5 kTopRows{{925, 810, 695, 580, 465}};
// Ten heights, one for each item from 1 to 10. Items 1 to 6 step down by 100 from 810 to 310, then
// item 7 starts again at 810, so items 7 to 10 share the heights of items 1 to 4.
constexpr Column10 kLeave{{810, 710, 610, 510, 410, 310, 810, 710, 610, 510}};
// Item 10 of lips, earrings and necklace leaves lower.
constexpr Column10 kLeaveLow10{{810, 710, 610, 510, 410, 310, 810, 710, 610, 465}};
// The same stepping as kLeave but 30 units lower: item 6 parks at 280, item 7 is back at 780 and
// item 10 ends at 480.
constexpr Column10 kParkShort{{780, 680, 580, 480, 380, 280, 780, 680, 580, 480}};
// Used by every category but the lens, whose row gives the same x with a y of 370.
constexpr DesignPoint kNextArrowOpen{725.437134, 375};

// The row order must match MakeupCategory, because the stage data below names categories by those
// indices in placedAtOnce, markOrder and lockOrder. Each row joins plain layout data to pointers
// to members, so one constant table serves any stage object. A page shows five items, hence the
// five-entry columns: item 8 is the third of its page and comes in at pageInY's third value, 695
// for the lens. Mark 3 covers item 8, so markInY equals pageInY in every row; change the two
// together. Each wornPattern also repeats the file pattern of its layer in kStack.
const CategoryRow<M, M::kMarkSlots> kCategories[] = {
    {.data = {.lockIndex = kMakeupLens,
              .thumbPattern = "Lence %d_Penal_lumorix.png",
              .baseScale = 1.0f,
              .parkY = {{770, 605, 580, 480, 380, 280, 780, 680, 580, 580}},
              .wornPattern = "Lence %d_Use_lumorix.png",
              .pulse = 0.8f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = {725.437134, 370},
              .openY = kTopRows,
              .leaveY = {{810, 710, 610, 510, 510, 810, 710, 610, 510, 510}},
              .pageInY = kTopRows,
              .markInY = kTopRows,
              .pageOutY = {{810, 710, 610, 510, 410}},
              .returnY = kTopRows,
              .itemsOutX = 7150,
              .itemsOutY = {{925, 810, 695, 580, 580}},
              .marksOutX = 7150,
              .marksOutY = {{925, 810, 695, 580, 580}}},
     .items = &M::lens_items, .marks = &M::lens_marks, .open = &M::lens_open,
     .worn = &M::lens_layer, .button = &M::lens_button},
    // Hair never slides out: it is placed at once (the stage's placedAtOnce rule).
    {.data = {.lockIndex = kMakeupHair,
              .thumbPattern = "Hair %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = {{770, 605, 580, 480, 380, 280, 780, 680, 580, 580}},
              .wornPattern = "makeupHair %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kTopRows,
              .leaveY = kLeave,
              .pageInY = {{915, 800, 685, 570, 455}},
              .markInY = {{915, 800, 685, 570, 455}},
              .pageOutY = {{780, 680, 580, 480, 380}},
              .returnY = kTopRows,
              .itemsOutX = 1500,
              .itemsOutY = {{800, 650, 524, 390, 265}},
              .marksOutX = 7150,
              .marksOutY = {{915, 800, 685, 570, 455}}},
     .items = &M::hair_items, .marks = &M::hair_marks, .open = &M::hair_open,
     .worn = &M::hair_layer, .button = &M::hair_button},
    {.data = {.lockIndex = kMakeupLash,
              .thumbPattern = "Eye Lash %d_Penal_lumorix.png",
              .baseScale = 0.8f,
              .parkY = {{770, 605, 580, 480, 380, 280, 780, 680, 580, 480}},
              .wornPattern = "Eye Lash %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = {{915, 810, 695, 580, 465}},
              .leaveY = kLeave,
              .pageInY = {{920, 810, 695, 580, 465}},
              .markInY = {{920, 810, 695, 580, 465}},
              .pageOutY = {{770, 605, 455, 295, 380}},
              .returnY = {{915, 810, 695, 580, 465}},
              .itemsOutX = 1500,
              .itemsOutY = {{705, 590, 483, 381, 240}},
              .marksOutX = 7150,
              .marksOutY = {{920, 810, 695, 580, 465}}},
     .items = &M::lash_items, .marks = &M::lash_marks, .open = &M::lash_open,
     .worn = &M::lash_layer, .button = &M::lash_button},
    {.data = {.lockIndex = kMakeupShadow,
              .thumbPattern = "Eye Shadow %d_Penal_lumorix.png",
              .baseScale = 0.7f,
              .parkY = kParkShort,
              .wornPattern = "Eye Shadow %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kTopRows,
              .leaveY = kLeave,
              .pageInY = kTopRows,
              .markInY = kTopRows,
              .pageOutY = {{800, 650, 524, 414, 265}},
              .returnY = kTopRows,
              .itemsOutX = 1500,
              .itemsOutY = {{800, 650, 524, 390, 265}},
              .marksOutX = 7150,
              .marksOutY = kTopRows},
     .items = &M::shadow_items, .marks = &M::shadow_marks, .open = &M::shadow_open,
     .worn = &M::shadow_layer, .button = &M::shadow_button},
    {.data = {.lockIndex = kMakeupLips,
              .thumbPattern = "Lip %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = {{780, 680, 580, 480, 380, 280, 780, 680, 580, 580}},
              .wornPattern = "Lips %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kTopRows,
              .leaveY = kLeaveLow10,
              .pageInY = kTopRows,
              .markInY = kTopRows,
              .pageOutY = {{780, 680, 580, 480, 380}},
              .returnY = kTopRows,
              .itemsOutX = 1500,
              .itemsOutY = {{780, 780, 680, 580, 465}},
              .marksOutX = 7150,
              .marksOutY = kTopRows},
     .items = &M::lips_items, .marks = &M::lips_marks, .open = &M::lips_open,
     .worn = &M::lips_layer, .button = &M::lips_button},
    {.data = {.lockIndex = kMakeupBlush,
              .thumbPattern = "Blusher %d_Penal_lumorix.png",
              .baseScale = 0.7f,
              .parkY = kParkShort,
              .wornPattern = "Blusher %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kTopRows,
              .leaveY = kLeave,
              .pageInY = kTopRows,
              .markInY = kTopRows,
              .pageOutY = {{790, 650, 518, 376, 248}},
              .returnY = kTopRows,
              .itemsOutX = 1500,
              .itemsOutY = {{730, 620, 500, 370, 260}},
              .marksOutX = 7150,
              .marksOutY = kTopRows},
     .items = &M::blush_items, .marks = &M::blush_marks, .open = &M::blush_open,
     .worn = &M::blush_layer, .button = &M::blush_button},
    // The earrings button clicks instead of tapping.
    {.data = {.lockIndex = kMakeupEaring,
              .thumbPattern = "Earing %d_Penal 2_lumorix.png",
              .baseScale = 0.7f,
              .parkY = kParkShort,
              .wornPattern = "Earing %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kClick,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kTopRows,
              .leaveY = kLeaveLow10,
              .pageInY = kTopRows,
              .markInY = kTopRows,
              .pageOutY = {{790, 650, 518, 376, 248}},
              .returnY = kTopRows,
              .itemsOutX = 1500,
              .itemsOutY = {{730, 620, 500, 370, 260}},
              .marksOutX = 7150,
              .marksOutY = kTopRows},
     .items = &M::earing_items, .marks = &M::earing_marks, .open = &M::earing_open,
     .worn = &M::earing_layer, .button = &M::earing_button},
    {.data = {.lockIndex = kMakeupNeckless,
              .thumbPattern = "Neckless %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = kParkShort,
              .wornPattern = "Neckless %d_Use_lumorix.png",
              .pulse = 0.3f,
              .openSound = kTap,
              .buttonPulseHalf = 0.0f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kTopRows,
              .leaveY = kLeaveLow10,
              .pageInY = {{915, 810, 695, 580, 450}},
              .markInY = {{915, 810, 695, 580, 450}},
              .pageOutY = {{790, 650, 518, 376, 248}},
              .returnY = {{920, 810, 695, 580, 465}},
              .itemsOutX = 1500,
              .itemsOutY = {{730, 620, 500, 370, 260}},
              .marksOutX = 7150,
              .marksOutY = {{915, 810, 695, 580, 450}}},
     .items = &M::neckless_items, .marks = &M::neckless_marks, .open = &M::neckless_open,
     .worn = &M::neckless_layer, .button = &M::neckless_button},
};

// Layout and rules common to all eight categories. The panel, both of its arrows and the parked
// thumbnails wait at x = 1500, to the right of the item column at slotX = 715, while the video
// button is on screen from the start. The category names used here are indices into kCategories.
// lockOrder is not the table order: hair comes fourth there, after the eye shadow, while markOrder
// follows the table. The fields are designated initializers, so they have to stay in the order in
// which StageData declares them.
const StageData kMakeupStage = {
    .panel = SpriteRow::at("Side-Penal_lumorix.png", 1500, 520).scaled(1.0f, 0.85f),
    .nextArrow = SpriteRow::at("dress_up_next_button_lumorix.png", 1500, 140).scaled(0.5f),
    .backArrow = SpriteRow::at("dress_up_back_button_lumorix.png", 1500, 905).scaled(0.5f),
    .videoButton = SpriteRow::at("video_ads_button_lumorix.png", 60.430603, 830.25061).scaled(0.9f),
    .slotX = 715,
    .parkX = 1500,
    // Above every other sprite but the celebrations and the settings panel.
    .markZ = 1,
    .markPark = {{1500, 280}, {1500, 780}, {1500, 680}, {1500, 580}, {1500, 580}},
    .openGate = 0.7f,
    .panelOpenAt = {700, 680},
    .backArrowOnOpen = {1500, 970},
    .marksOnOpen = {1500, 710},
    .placedAtOnce = kHair,
    .placedAtOnceStandIn = kLash,
    .placedAtOnceY = {{770, 605, 580, 480, 380, 280, 780, 680, 580, 580}},
    .nextArrowAway = {1500, 170},
    .backArrowIn = {716, 1000},
    .nextSound = kClick,
    .backArrowAway = {1500, 970},
    .nextArrowBack = {726.437134, 370},
    .backSound = kClick,
    .markOrder = {kLens, kHair, kLash, kShadow, kLips, kBlush, kEaring, kNeckless},
    .lockOrder = {kLens, kLash, kShadow, kHair, kLips, kBlush, kEaring, kNeckless},
    .celebrationGate = 0.7f,
    .celebrationZ = 5,
};

// The girl, in drawing order on top of the background: the lens lies between the eye white and
// the character; every other worn layer lies over the character. Every worn layer is carried:
// it opens with what the player last put on (hair, earrings and necklace also in the dress-up
// stage), and before any choice with item 1, the eye shadow with item 5.
const MemberRow<M> kStack[] = {
    {&M::eye_white, SpriteRow::at("Eye-White-Part_lumorix.png", 375.014343, 676.729431)},
    {&M::lens_layer, SpriteRow::carriedAt("Lence %d_Use_lumorix.png", &pass_lence_count, 373.017639, 674.732727)},
    {&M::character, SpriteRow::at("makeup_Character_lumorix.png", 375, 523)},
    {&M::shadow_layer,
     SpriteRow::carriedAt("Eye Shadow %d_Use_lumorix.png", &pass_shadow_count, 375.014343, 688.709717, 5)},
    {&M::lash_layer, SpriteRow::carriedAt("Eye Lash %d_Use_lumorix.png", &pass_lash_count, 372.020905, 675.727844)},
    {&M::neckless_layer,
     SpriteRow::carriedAt("Neckless %d_Use_lumorix.png", &pass_neckles_count, 388.988098, 207.501801)},
    {&M::hair_layer, SpriteRow::carriedAt("makeupHair %d_Use_lumorix.png", &pass_hair_count, 383.99469, 504.009827)},
    {&M::earing_layer, SpriteRow::carriedAt("Earing %d_Use_lumorix.png", &pass_earing_count, 380.004486, 520.980286)},
    {&M::lips_layer, SpriteRow::carriedAt("Lips %d_Use_lumorix.png", &pass_lips_count, 375.014343, 524.978699)},
    {&M::blush_layer, SpriteRow::carriedAt("Blusher %d_Use_lumorix.png", &pass_blush_count, 377.006134, 553.931152)},
};

// The button bar as built: bar page 1 on screen, the rest outside.
const MemberRow<M> kBar[] = {
    // Its bottom edge 10 units below the screen's.
    {&M::bar_lower, SpriteRow::at("Bottom-Penall_lumorix.png", 384, -10).anchored(0.5f, 0.0f)},
    {&M::bar_upper, SpriteRow::at("Bottom-Penall_lumorix.png", 384, 140.637901)},
    {&M::bar_next_arrow, SpriteRow::at("down_panal_next_button_lumorix.png", 735.422363, 270.334534).scaled(0.6f)},
    {&M::bar_back_arrow, SpriteRow::at("down_panal_back_button_lumorix.png", -30, 300).scaled(0.6f)},
    {&M::lens_button, SpriteRow::at("Lence-Tool-Penal_lumorix.png", 150, 180)},
    {&M::lash_button, SpriteRow::at("Eye-Lash-Tool-Penal_lumorix.png", 600, 210)},
    {&M::shadow_button, SpriteRow::at("Eye-Shadow-Tool_lumorix.png", 1500, 200)},
    {&M::hair_button, SpriteRow::at("Comb-Tool-penal_lumorix.png", 1650, 200)},
    {&M::lips_button, SpriteRow::at("Lipstick-Penal_lumorix.png", 1500, 150)},
    {&M::blush_button, SpriteRow::at("Blusher-Tool-Penal_lumorix.png", 1500, 150)},
    {&M::earing_button, SpriteRow::at("Earing-Tool-Penal_lumorix.png", 1500, 150)},
    {&M::neckless_button, SpriteRow::at("Neckless-Tool-Penal_lumorix.png", 1500, 150)},
};

// What a bar arrow places at once when it reaches a bar page. The hair button stands a little
// further left when page 2 is reached from page 3.
struct BarPlacement {
    // A pointer to member, because the table is constant and exists before any stage does; turnBar
    // applies it to its own object to find the sprite.
    eng::Sprite* M::*node;
    // A design coordinate, kept unconverted here; turnBar passes it through at() when the turn
    // happens.
    DesignPoint at;
};
// One way of arriving at a bar page. The direction is part of the key because page 2 is reached
// from both sides and different buttons have to leave: lens and eye lash when coming from page 1;
// blusher, earrings and necklace when coming from page 3.
struct BarTurn {
    bool forward;  // by the bar next arrow
    // The destination, not the page being left: it is compared with bar_page after the arrow has
    // changed it.
    int page;      // the bar page reached
    // The number of entries of places in use. A row with six leaves the seventh zeroed, with a
    // null member pointer that must not be applied, so this number has to follow any edit of the
    // row.
    int count;
    // Sized for the longest rows, which move seven sprites; a row that moves more needs a larger
    // array.
    BarPlacement places[7];
};
const BarTurn kBarTurns[] = {
    {true, 2, 6,
     {{&M::bar_back_arrow, {30, 270.334534}}, {&M::lens_button, {-1500, 200}},
      {&M::lash_button, {-370, 230}}, {&M::shadow_button, {150, 230}},
      {&M::hair_button, {380, 180}}, {&M::lips_button, {650, 220}}}},
    {true, 3, 7,
     {{&M::bar_next_arrow, {7350.422363, 270.334534}}, {&M::shadow_button, {-1500, 200}},
      {&M::hair_button, {-1500, 200}}, {&M::lips_button, {-3800, 230}},
      {&M::blush_button, {150, 200}}, {&M::earing_button, {380, 200}},
      {&M::neckless_button, {650, 210}}}},
    {false, 2, 7,
     {{&M::bar_next_arrow, {735.422363, 270.334534}}, {&M::earing_button, {1500, 200}},
      {&M::neckless_button, {6500, 200}}, {&M::blush_button, {1500, 200}},
      {&M::shadow_button, {150, 230}}, {&M::hair_button, {370, 180}},
      {&M::lips_button, {650, 220}}}},
    {false, 1, 6,
     {{&M::bar_back_arrow, {-30, 270.334534}}, {&M::hair_button, {1500, 200}},
      {&M::lips_button, {3700, 200}}, {&M::shadow_button, {6500, 200}},
      {&M::lens_button, {150, 180}}, {&M::lash_button, {600, 210}}}},
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Building
//------------------------------------------------------------------------------------------------

Makeup_screen_playarea::Makeup_screen_playarea() : ItemStage(kMakeupStage) {
    // Done in the constructor, so the categories are known before init runs the build steps, which
    // are given no table themselves. The sprite members are still null at this point; the rows
    // only say which members belong to which category.
    bindCategories(this, kCategories);
}

// Builds from back to front, then starts the timers, and turns input on last. The order of the
// steps matters, since sprites with the same z are drawn in the order they were added.
bool Makeup_screen_playarea::init() {
    // Gives up before any sprite of the stage is made, so on failure the sprite members are all
    // still null.
    if (!beginBuild(kBackground)) return false;
    // Has to agree with kBar, which lays out page 1. Left at 0, the first press of the next arrow
    // would give 1, and kBarTurns has no forward row for page 1, so nothing would move.
    bar_page = 1;
    // The girl goes in before the bar, so the bar covers her where the two overlap.
    addRows(this, kStack);
    addRows(this, kBar);
    // The panel is added before the thumbnails so that they lie on top of it. The marks do not
    // depend on this order, as they have a z of their own, markZ.
    buildPanel();
    buildThumbnails();
    buildMarks();
    buildVideoButton();
    // The delay comes from this class's traits and is 0, but the call still goes through the
    // scheduler instead of being made directly from init.
    scheduleOnce(&Screen::delay_5_second, traits().delay5Seconds);
    // Repeats, unlike the single call above, so an unlock earned while the stage is open is
    // noticed without rebuilding it.
    schedule(&ItemStage::lock_open);
    addSettingsPanel();
    // Registered once all the sprites exist, because touchStageControls tests the bar arrows
    // through their pointers.
    registerTouchListener();
    // Lets the back key reach onBackKey.
    setKeyboardEnabled(true);
    return true;
}

// Static, so the list can be made before a stage exists. It reads the same tables as the build, so
// a sprite added as a row of kStack or kBar is listed automatically, while one that init adds in
// some other way needs its own entry here.
void Makeup_screen_playarea::pictures(PictureList& list) {
    list.add(kBackground);
    list.add(kStack);
    list.add(kBar);
    // Covers what is not in the two row tables: the panel parts named in the stage data and the
    // numbered pictures made from the category patterns.
    stagePictures(list, kMakeupStage, kCategories);
}

const ScreenTraits& Makeup_screen_playarea::traits() const {
    // A function-local static, so the returned reference stays valid for the caller and all stages
    // share one copy. The second value, 0, is the delay5Seconds that init passes to scheduleOnce.
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------

void Makeup_screen_playarea::onBackKey() {
    goTo(ScreenId::Level);
}

// Tests the two bar arrows against the touch point; a hit plays the click, changes bar_page and
// then moves the buttons. A touch on neither arrow changes nothing here.
void Makeup_screen_playarea::touchStageControls(eng::Vec2 p) {
    // No touch gate: the placements take effect within this touch, so the category buttons
    // tested after them see the new bar page.
    if (hit(bar_next_arrow, p)) {
        playEffect(kClick);
        // Must come before turnBar, which looks up the page reached. From page 2 this gives 3, so
        // the row {true, 3} applies and blusher, earrings and necklace come in.
        ++bar_page;
        turnBar(true);
    }
    // Not an else, so it is also tested after a forward turn, when the arrows have already moved.
    // On page 2 they stand at x = 30 and x = 735, so a touch on the next arrow does not land on
    // the back arrow that has just come in.
    if (hit(bar_back_arrow, p)) {
        playEffect(kClick);
        // Again before the lookup: from page 3 this gives 2 and selects {false, 2}, which also
        // brings the next arrow back from x = 7350 to 735.
        --bar_page;
        turnBar(false);
    }
}

// Finds the row for this direction and the current bar_page and sets each listed sprite's position
// directly, with no animation. Each pair of direction and page occurs once in the table, so at
// most one row applies; a pair without a row moves nothing and gives no error.
void Makeup_screen_playarea::turnBar(bool forward) {
    for (const BarTurn& turn : kBarTurns) {
        // Both parts of the key are needed: with the page alone, a turn to page 2 would apply two
        // rows, and the later one would override the hair button's place.
        if (turn.forward != forward || turn.page != bar_page) continue;
        // Stops at count so that the unused zeroed entries are not reached. The sprites must
        // already have been built by init, since the member pointers are null before that.
        for (int i = 0; i < turn.count; ++i) (this->*turn.places[i].node)->setPosition(at(turn.places[i].at));
    }
}

// A fixed design point, 17 units left of and 37 above the point where kStack places the character
// at (375, 523). It does not follow the sprite, so moving the character means changing this as
// well.
eng::Vec2 Makeup_screen_playarea::celebrationPoint() const { return at(358, 560); }
