// Dressup_playarea.cpp — the dress-up stage's tables.
//
// The category table is in hit-test order (hair, dress, earrings, necklace, shoes, bracelet),
// which is also the order the thumbnails are built in.

#include "Dressup_playarea.h"

#include "eng/math.h"
#include "eng/sprite.h"

#include "globals.h"
#include "navigation.h"

using D = Dressup_playarea;

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// Indices into the category table.
enum DressupCategory { kHairRow = 0, kDressRow, kEaringRow, kNecklessRow, kShoesRow, kBraclateRow };

// Named once because init() builds with it and pictures() lists it. beginBuild() centres it at
// design point (384, 512) at z 0, before any other picture of the stage is added.
constexpr const char kBackground[] = "Dress_I Pad Size_lumorix.png";
// The opening sound of all six categories and the stage's backSound, so a new file here changes
// both.
constexpr const char kTap[] = "tap_sound.mp3";
constexpr const char kClick[] = "click.mp3";

// Where every category's items go when another category opens, by item number only.
constexpr Column10 kClosed{{810, 710, 610, 510, 410, 310, 810, 710, 610, 510}};
// Starting heights, 30 units below kClosed entry by entry (780 against 810, 280 against 310). From
// the seventh entry on the heights begin again at 780. Hair and bracelet write out their own
// column, which differs in the first two entries: 770 and 605 in place of 780 and 680.
constexpr Column10 kParked{{780, 680, 580, 480, 380, 280, 780, 680, 580, 480}};
// Shared by five categories and by the stage's nextArrowBack, so a change here moves all of these
// together. The dress row has its own y of 170.56 and must be edited separately.
constexpr DesignPoint kNextArrowOpen{726.44, 171.56};
// Marks of hair, dress and earrings. The hair row repeats the same five numbers as a literal in
// itemsOutY, so changing this column moves its marks but leaves its items where they were.
constexpr Column5 kMarksAway{{705, 590, 483, 381, 240}};
// Marks of necklace, shoes and bracelet. The first two entries are both 780, and with marksOutX at
// 1500 those two marks share one point.
constexpr Column5 kMarksAwayLow{{780, 780, 680, 580, 480}};
// Opening heights for shoes and bracelet alike. Tuning them for one category shifts the other too;
// give a row its own literal when the two should differ.
constexpr Column5 kShoeRows{{745, 610, 485, 365, 250}};
// Differs from kShoeRows in the first entry alone: 740 against 745, so the top slot's return
// height is 5 units lower than its opening height.
constexpr Column5 kShoeReturnRows{{740, 610, 485, 365, 250}};
// Serves shoes and bracelet twice each, as pageOutY and as itemsOutY.
constexpr Column5 kShoeOut{{760, 610, 500, 375, 250}};

// Row positions must agree with DressupCategory, because markOrder and lockOrder in kDressupStage
// name rows by those indices: swapping two rows without the enum makes both lists point at the
// wrong category. Each row pairs plain data with pointers to the stage's members, which the
// constructor binds. Every wornPattern also stands in kStack for the same worn member, so a
// renamed picture has to change in both tables, down to the lower-case "use" of the shoes.
const CategoryRow<D, D::kMarkSlots> kCategories[] = {
    // The hair button's press lasts a whole second.
    {.data = {.lockIndex = kDressHair,
              .thumbPattern = "Hair %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = {{770, 605, 580, 480, 380, 280, 780, 680, 580, 480}},
              .wornPattern = "Hair-%d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.5f,
              .nextArrowAt = kNextArrowOpen,
              .openY = {{755, 650, 530, 400, 280}},
              .leaveY = kClosed,
              .pageInY = {{740, 630, 540, 400, 280}},
              .markInY = {{740, 630, 540, 400, 280}},
              .pageOutY = {{770, 605, 455, 295, 380}},
              .returnY = {{750, 650, 530, 400, 280}},
              .itemsOutX = 1500,
              .itemsOutY = {{705, 590, 483, 381, 240}},
              .marksOutX = 1500,
              .marksOutY = kMarksAway},
     .items = &D::hair_items, .marks = &D::hair_marks, .open = &D::hair_open,
     .worn = &D::worn_hair, .button = &D::hair_button},
    // The dress brings the next arrow one unit lower than the others.
    {.data = {.lockIndex = kDress,
              .thumbPattern = "Dress %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = kParked,
              .wornPattern = "Dress %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.2f,
              .nextArrowAt = {726.44, 170.56},
              .openY = {{750, 620, 495, 375, 255}},
              .leaveY = kClosed,
              .pageInY = {{750, 620, 495, 375, 255}},
              .markInY = {{750, 620, 495, 375, 255}},
              .pageOutY = {{800, 650, 524, 414, 265}},
              .returnY = {{750, 620, 495, 375, 255}},
              .itemsOutX = 1500,
              .itemsOutY = {{800, 650, 524, 390, 265}},
              .marksOutX = 1500,
              .marksOutY = kMarksAway},
     .items = &D::dress_items, .marks = &D::dress_marks, .open = &D::dress_open,
     .worn = &D::worn_dress, .button = &D::dress_button},
    {.data = {.lockIndex = kDressEaring,
              .thumbPattern = "Earing %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = kParked,
              .wornPattern = "Earing-%d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.2f,
              .nextArrowAt = kNextArrowOpen,
              .openY = {{750, 630, 515, 415, 300}},
              .leaveY = kClosed,
              .pageInY = {{750, 630, 515, 415, 300}},
              .markInY = {{750, 630, 515, 415, 300}},
              .pageOutY = {{780, 680, 580, 480, 380}},
              .returnY = {{750, 630, 515, 415, 300}},
              .itemsOutX = 1500,
              .itemsOutY = {{280, 780, 680, 580, 480}},
              .marksOutX = 1500,
              .marksOutY = kMarksAway},
     .items = &D::earing_items, .marks = &D::earing_marks, .open = &D::earing_open,
     .worn = &D::worn_earing, .button = &D::earing_button},
    {.data = {.lockIndex = kDressNeckless,
              .thumbPattern = "Neckless %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = kParked,
              .wornPattern = "Neckless-%d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.2f,
              .nextArrowAt = kNextArrowOpen,
              .openY = {{730, 630, 530, 420, 300}},
              .leaveY = kClosed,
              .pageInY = {{730, 630, 530, 420, 300}},
              .markInY = {{730, 630, 530, 420, 300}},
              .pageOutY = {{780, 680, 580, 480, 380}},
              .returnY = {{730, 630, 530, 420, 300}},
              .itemsOutX = 1500,
              .itemsOutY = {{780, 780, 680, 580, 480}},
              .marksOutX = 1500,
              .marksOutY = kMarksAwayLow},
     .items = &D::neckless_items, .marks = &D::neckless_marks, .open = &D::neckless_open,
     .worn = &D::worn_neckless, .button = &D::neckless_button},
    {.data = {.lockIndex = kShoes,
              .thumbPattern = "Shoe_panel_%d_lumorix.png",
              .baseScale = 0.6f,
              .parkY = kParked,
              .wornPattern = "Shoe %d_use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.2f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kShoeRows,
              .leaveY = kClosed,
              .pageInY = {{725, 610, 485, 365, 260}},
              .markInY = {{725, 610, 485, 365, 260}},
              .pageOutY = kShoeOut,
              .returnY = kShoeReturnRows,
              .itemsOutX = 1500,
              .itemsOutY = kShoeOut,
              .marksOutX = 1500,
              .marksOutY = kMarksAwayLow},
     .items = &D::shoes_items, .marks = &D::shoes_marks, .open = &D::shoes_open,
     .worn = &D::worn_shoes, .button = &D::shoes_button},
    // Like the shoes, but its marks ride a little apart from the items.
    {.data = {.lockIndex = kBraclate,
              .thumbPattern = "Braclate %d_Penal_lumorix.png",
              .baseScale = 0.6f,
              .parkY = {{770, 605, 580, 480, 380, 280, 780, 680, 580, 480}},
              .wornPattern = "Braclate %d_Use_lumorix.png",
              .pulse = 0.5f,
              .openSound = kTap,
              .buttonPulseHalf = 0.2f,
              .nextArrowAt = kNextArrowOpen,
              .openY = kShoeRows,
              .leaveY = kClosed,
              .pageInY = {{725, 610, 485, 365, 260}},
              .markInY = {{730, 620, 500, 370, 260}},
              .pageOutY = kShoeOut,
              .returnY = kShoeReturnRows,
              .itemsOutX = 1500,
              .itemsOutY = kShoeOut,
              .marksOutX = 1500,
              .marksOutY = kMarksAwayLow},
     .items = &D::braclate_items, .marks = &D::braclate_marks, .open = &D::braclate_open,
     .worn = &D::worn_braclate, .button = &D::braclate_button},
};

// Layout and timing that the six categories share. An x of 1500 lies well beyond the 768-unit
// design width, so whatever starts or is sent there waits to the right of the screen. The back
// arrow starts at y 905, but backArrowOnOpen and backArrowAway both use 820, so the starting
// height is not a place it is sent back to. The -1 in placedAtOnce and placedAtOnceStandIn matches
// no category, since rows count from 0. markOrder and lockOrder hold row indices, and their
// sequence deliberately differs from the table's.
const StageData kDressupStage = {
    .panel = SpriteRow::at("Side-Penal_lumorix.png", 1500, 520).scaled(1.0f, 0.9f),
    .nextArrow = SpriteRow::at("dress_up_next_button_lumorix.png", 1500, 150).scaled(0.5f),
    .backArrow = SpriteRow::at("dress_up_back_button_lumorix.png", 1500, 905).scaled(0.5f),
    .videoButton = SpriteRow::at("video_ads_button_lumorix.png", 200, 820).scaled(0.7f),
    .slotX = 715,
    .parkX = 1500,
    // Above everything but the settings panel.
    .markZ = 100,
    .markPark = {{1500, 280}, {1500, 780}, {1500, 680}, {1500, 580}, {1500, 580}},
    .openGate = 1.0f,
    .panelOpenAt = {700, 500},
    .backArrowOnOpen = {1500, 820},
    .marksOnOpen = {1500, 710},
    .placedAtOnce = -1,
    .placedAtOnceStandIn = -1,
    .placedAtOnceY = {},
    .nextArrowAway = {1500, 170},
    .backArrowIn = {716, 839.46},
    .nextSound = kClick,
    .backArrowAway = {1500, 820},
    // The same place for every category, dress included.
    .nextArrowBack = kNextArrowOpen,
    .backSound = kTap,
    .markOrder = {kDressRow, kHairRow, kBraclateRow, kShoesRow, kEaringRow, kNecklessRow},
    .lockOrder = {kDressRow, kHairRow, kBraclateRow, kShoesRow, kEaringRow, kNecklessRow},
    .celebrationGate = 1.0f,
    .celebrationZ = 25,
};

// The girl, in drawing order on top of the background. Every layer but the eye white and the
// character is carried: the makeup layers show the items put on in the makeup stage, the outfit
// what the player last put on here (hair, earrings and necklace also in the makeup stage), item 1
// before any choice. Drawn by z: shoes, dress, necklace, hair, bracelet, earrings from the bottom
// up.
const MemberRow<D> kStack[] = {
    {&D::eye_white, SpriteRow::at("dress_Eye-White-Part_lumorix.png", 395.98, 919.33)},
    {&D::lens_layer, SpriteRow::carriedAt("Lence-%d_Use_lumorix.png", &pass_lence_count, 395.98, 917.33)},
    {&D::character, SpriteRow::at("dress_Character_lumorix.png", 384, 520)},
    {&D::shadow_layer, SpriteRow::carriedAt("Eye-Shadow-%d_Use_lumorix.png", &pass_shadow_count, 395.98, 919.33)},
    {&D::lash_layer, SpriteRow::carriedAt("Eye Lash %d_Use_lumorix.png", &pass_lash_count, 395.98, 916.34).scaled(0.25f)},
    {&D::blush_layer, SpriteRow::carriedAt("Blusher-%d_Use_lumorix.png", &pass_blush_count, 397.98, 889.38)},
    {&D::lips_layer, SpriteRow::carriedAt("Lips %d_Use_lumorix.png", &pass_lips_count, 395.98, 878.40).scaled(0.25f)},
    {&D::worn_shoes, SpriteRow::carriedAt("Shoe %d_use_lumorix.png", &pass_shoes_count, 462.87, 138.61)},
    {&D::worn_dress, SpriteRow::carriedAt("Dress %d_Use_lumorix.png", &pass_dress_count, 403.98, 448.11).atZ(5)},
    {&D::worn_neckless,
     SpriteRow::carriedAt("Neckless-%d_Use_lumorix.png", &pass_neckles_count, 401.97, 790.54).atZ(5)},
    {&D::worn_braclate,
     SpriteRow::carriedAt("Braclate %d_Use_lumorix.png", &pass_braclate_count, 527.76, 742.62).atZ(7)},
    {&D::worn_hair, SpriteRow::carriedAt("Hair-%d_Use_lumorix.png", &pass_hair_count, 399.97, 873.41).atZ(6)},
    {&D::worn_earing, SpriteRow::carriedAt("Earing-%d_Use_lumorix.png", &pass_earing_count, 396.98, 875.40).atZ(10)},
};

// The category buttons slide in from the left edge as the stage opens; shoes and bracelet
// start at the same point and part only by their moves.
struct ButtonRow {
    // The stage member that receives the new sprite. It has to be the one the category's .button
    // names, or that category would work with another category's button.
    eng::Sprite* D::*member;
    SpriteRow sprite;  // where it starts
    // Design point where the slide ends. The six points share x 70 and stand 130 apart, from 820
    // for the dress down to 170 for the bracelet, so a seventh button would need new spacing.
    DesignPoint rest;
};
// One duration for all six, which also cover the same 1570 units in x (from -1500 to 70), so the
// column arrives together although the vertical moves differ: 220 units for the shoes, 90 for the
// bracelet.
constexpr float kButtonSlideSeconds = 0.5f;
// Row order here is free of the category table's order, because each row names its member itself.
// pictures() walks the same rows, so a button added here is listed there as well.
const ButtonRow kButtons[] = {
    {&D::dress_button, SpriteRow::at("Dress button_lumorix.png", -1500, 750), {70, 820}},
    {&D::earing_button, SpriteRow::at("Earing Button_lumorix.png", -1500, 680), {70, 690}},
    {&D::hair_button, SpriteRow::at("Hair Button_lumorix.png", -1500, 500), {70, 560}},
    {&D::neckless_button, SpriteRow::at("Neckless button_lumorix.png", -1500, 340), {70, 430}},
    {&D::shoes_button, SpriteRow::at("shoe Buttoon_lumorix.png", -1500, 80), {70, 300}},
    {&D::braclate_button, SpriteRow::at("Braclate Button_lumorix.png", -1500, 80), {70, 170}},
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Building
//------------------------------------------------------------------------------------------------

Dressup_playarea::Dressup_playarea() : ItemStage(kDressupStage) { bindCategories(this, kCategories); }

// Runs after the constructor has bound the categories, and fills the members those bindings refer
// to. A false return makes createScreen() release the layer and give null.
bool Dressup_playarea::init() {
    // Has to come first: it reads the window size and sets the factors that pos() and
    // factorScale() depend on. Before it both factors are 0. The event dispatch is left as it was,
    // since enableDispatch is not passed.
    if (!beginBuild(kBackground)) return false;
    // Fills the six worn members among others; itemTouched() dereferences them, so every category
    // needs its row in kStack.
    addRows(this, kStack);
    for (const ButtonRow& row : kButtons) {
        eng::Sprite* button = addRow(*this, row.sprite);
        moveTo(button, kButtonSlideSeconds, row.rest);
        // Makes the sprite reachable through the category's .button.
        this->*row.member = button;
    }
    buildPanel();
    buildThumbnails();
    buildMarks();
    buildVideoButton();
    addSettingsPanel();
    // Scheduled without an interval, so it is called every frame, like the steps of the view-scale
    // chain. The first call comes after this build has finished, when thumbnails and marks are in
    // place.
    schedule(&ItemStage::lock_open);
    // Starts the view-scale chain with the delay from traits(), then registers the touch listener
    // and switches the keypad on, which onBackKey() relies on.
    endBuild();
    return true;
}

// Reads the same tables init() builds from, so a new row in any of them is picked up here without
// further work. A picture that init() added by name would need its own line.
void Dressup_playarea::pictures(PictureList& list) {
    list.add(kBackground);
    list.add(kStack);
    for (const ButtonRow& row : kButtons) list.add(row.sprite);
    stagePictures(list, kDressupStage, kCategories);
}

const ScreenTraits& Dressup_playarea::traits() const {
    // Squeeze over 0.3 seconds, with no wait before the host is first asked. The y-correction is
    // on: with factors of 1.0 and a scale_view other than 1.0, a touch that begins at y 300 is
    // taken as 260, while one at y 600 stays as it is. The object is static because callers get a
    // reference to it.
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}

//------------------------------------------------------------------------------------------------
// Input and celebrations
//------------------------------------------------------------------------------------------------

void Dressup_playarea::onBackKey() {
    // Reached through Screen::onKeyReleased() for the back key alone. A gate this stage still
    // holds shut is opened by Screen::onExit() on the way out.
    goTo(ScreenId::Level);
}

// Remembers where the category's worn picture stands on the girl, not where the finger or the
// thumbnail was, for celebrationPoint() to return later. A further call overwrites the earlier
// point.
void Dressup_playarea::itemTouched(const Category& c) {
    // c.worn points at the stage's member, not at a sprite, so it yields whatever sprite the
    // member holds now. That is why binding in the constructor works before any sprite exists.
    const eng::Vec2 p = (*c.worn)->getPosition();
    // The cast drops the fraction: with factors of 1.0, shoes at (462.87, 138.61) are kept as
    // (462, 138).
    celebration_x = static_cast<int>(p.x);
    celebration_y = static_cast<int>(p.y);
}

eng::Vec2 Dressup_playarea::celebrationPoint() const {
    // Already a layer position, as it came from getPosition(). Passing it through pos() would
    // apply the window factors a second time.
    return eng::Vec2(static_cast<float>(celebration_x), static_cast<float>(celebration_y));
}
