// The girl's look carries from stage to stage: what the player puts on in the makeup and dress-up
// stages is what every stage that shows the layer opens with, on every later visit, and what
// the photo shows.
#include <iterator>

#include "dressup_support.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "level_flow_support.h"
#include "level_screen.h"
#include "makeup_support.h"
#include "photo_view_playarea.h"

namespace stage_test {
namespace {

// Replaces the running scene and lets the switch happen.
template <class T>
T* openStage(eng::testing::Harness& h) {
    eng::Director::get()->replaceScene(T::createScene());
    h.frame(2);
    // Callers check this for null, the sign that the screen now running is not a T.
    return h.screen<T>();
}

// Opens a new photo screen on each call and so replaces the stage that was running; do not use a
// stage pointer taken earlier afterwards. A missing screen gives an empty name, which fails the
// comparison instead of dereferencing null.
std::string photoLayer(eng::testing::Harness& h, photo_view_playarea::StackLayer layer) {
    photo_view_playarea* p = openStage<photo_view_playarea>(h);
    return p ? p->stack[layer]->getFileName() : "";
}

// Leaves the running stage by the back key and opens `stage` from the level screen, as a player
// does; returns the stage once it runs.
template <class T>
T* visit(eng::testing::Harness& h, level_screen::Stage stage) {
    h.back();
    h.seconds(0.5);  // the map reads the saved rate lock on its first frames
    level_screen* level = h.screen<level_screen>();
    if (!level) return nullptr;
    const std::optional<eng::Vec2> p = level_flow_test::stagePointOf(level, stage);
    if (!p) return nullptr;
    h.tap(*p);
    h.seconds(1.0);
    return h.screen<T>();
}

// A stage opened again starts from its first look in everything that is not carried.
void expectFirstLookBesidesTheGirl(const ItemStage* s) {
    EXPECT_EQ(s->panel_page, 0);
    for (int i = 0; i < s->categoryCount(); ++i) EXPECT_EQ(*s->category(i).open, 0) << "category " << i;
}

// One carried layer, chosen on a first visit, and what each stage shows for it afterwards
// (null: the stage has no such layer).
struct CarriedLayer {
    const char* name;
    int row;  // in the category table of the stage where it is chosen
    const char* makeup;
    eng::Sprite* Makeup_screen_playarea::*makeupLayer;
    const char* dressup;
    eng::Sprite* Dressup_playarea::*dressupLayer;
    const char* photo;
    photo_view_playarea::StackLayer photoLayer;
};
void PrintTo(const CarriedLayer& c, std::ostream* os) { *os << c.name; }

// Item 7 of each: on panel page 1, unlocked for the test, and neither stage's first look.
constexpr int kChosen = 7;
using M = Makeup_screen_playarea;
using D = Dressup_playarea;
using P = photo_view_playarea;

const CarriedLayer kFromMakeup[] = {
    {"Lens", kLens, "Lence 7_Use_lumorix.png", &M::lens_layer, "Lence-7_Use_lumorix.png", &D::lens_layer,
     "Lence-7_Use_lumorix.png", P::kLens},
    {"Lash", kLash, "Eye Lash 7_Use_lumorix.png", &M::lash_layer, "Eye Lash 7_Use_lumorix.png", &D::lash_layer,
     "Eye Lash 7_Use_lumorix.png", P::kEyeLash},
    {"Shadow", kShadow, "Eye Shadow 7_Use_lumorix.png", &M::shadow_layer, "Eye-Shadow-7_Use_lumorix.png",
     &D::shadow_layer, "Eye-Shadow-7_Use_lumorix.png", P::kEyeShadow},
    {"Hair", kHair, "makeupHair 7_Use_lumorix.png", &M::hair_layer, "Hair-7_Use_lumorix.png", &D::worn_hair,
     "Hair-7_Use_lumorix.png", P::kHair},
    {"Lips", kLips, "Lips 7_Use_lumorix.png", &M::lips_layer, "Lips 7_Use_lumorix.png", &D::lips_layer,
     "Lips 7_Use_lumorix.png", P::kLips},
    {"Blush", kBlush, "Blusher 7_Use_lumorix.png", &M::blush_layer, "Blusher-7_Use_lumorix.png", &D::blush_layer,
     "Blusher-7_Use_lumorix.png", P::kBlusher},
    {"Earrings", kEaring, "Earing 7_Use_lumorix.png", &M::earing_layer, "Earing-7_Use_lumorix.png",
     &D::worn_earing, "Earing-7_Use_lumorix.png", P::kEarrings},
    {"Necklace", kNeckless, "Neckless 7_Use_lumorix.png", &M::neckless_layer, "Neckless-7_Use_lumorix.png",
     &D::worn_neckless, "Neckless-7_Use_lumorix.png", P::kNecklace},
};

const CarriedLayer kFromDressup[] = {
    {"Dress", dress::kDress, nullptr, nullptr, "Dress 7_Use_lumorix.png", &D::worn_dress,
     "Dress 7_Use_lumorix.png", P::kDress},
    {"Hair", dress::kHair, "makeupHair 7_Use_lumorix.png", &M::hair_layer, "Hair-7_Use_lumorix.png",
     &D::worn_hair, "Hair-7_Use_lumorix.png", P::kHair},
    {"Earrings", dress::kEaring, "Earing 7_Use_lumorix.png", &M::earing_layer, "Earing-7_Use_lumorix.png",
     &D::worn_earing, "Earing-7_Use_lumorix.png", P::kEarrings},
    {"Necklace", dress::kNeckless, "Neckless 7_Use_lumorix.png", &M::neckless_layer,
     "Neckless-7_Use_lumorix.png", &D::worn_neckless, "Neckless-7_Use_lumorix.png", P::kNecklace},
    {"Shoes", dress::kShoes, nullptr, nullptr, "Shoe 7_use_lumorix.png", &D::worn_shoes, "Shoe 7_use_lumorix.png",
     P::kShoes},
    {"Bracelet", dress::kBraclate, nullptr, nullptr, "Braclate 7_Use_lumorix.png", &D::worn_braclate,
     "Braclate 7_Use_lumorix.png", P::kBracelet},
};

// Every category unlocked and the dress-up stage open, so any item can be put on.
void unlockEverything() {
    eng::Settings* store = eng::Settings::get();
    for (const ItemCategory& c : kItemCategories) store->setBool(c.key, true);
    store->setInt(kRateLockKey, kRateLockOpen);
}

// Visits, from the stage the layer was chosen on, every stage that shows it (makeup, dress-up,
// photo, through the level screen) and checks the layer there.
void expectOnEveryStage(eng::testing::Harness& h, const CarriedLayer& c) {
    if (c.makeup) {
        SCOPED_TRACE("the makeup stage");
        Makeup_screen_playarea* m = visit<Makeup_screen_playarea>(h, level_screen::kMakeup);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((m->*c.makeupLayer)->getFileName(), c.makeup);
        expectFirstLookBesidesTheGirl(m);
        EXPECT_EQ(m->bar_page, 1);
    }
    {
        SCOPED_TRACE("the dress-up stage");
        Dressup_playarea* d = visit<Dressup_playarea>(h, level_screen::kDressup);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ((d->*c.dressupLayer)->getFileName(), c.dressup);
        expectFirstLookBesidesTheGirl(d);
    }
    {
        SCOPED_TRACE("the photo");
        photo_view_playarea* p = visit<photo_view_playarea>(h, level_screen::kPhoto);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->stack[c.photoLayer]->getFileName(), c.photo);
    }
}

class CarryFromMakeup : public MakeupTest, public ::testing::WithParamInterface<CarriedLayer> {};

// Makeup, makeup again, dress-up, photo.
TEST_P(CarryFromMakeup, EveryStageOpensWithTheItemPutOnHere) {
    const CarriedLayer& c = GetParam();
    unlockEverything();
    start();
    h.seconds(1.0);
    open(c.row);
    nextPage();
    tapItem(c.row, kChosen);
    ASSERT_EQ(worn(c.row)->getFileName(), c.makeup);
    expectOnEveryStage(h, c);
}

INSTANTIATE_TEST_SUITE_P(Layers, CarryFromMakeup, ::testing::ValuesIn(kFromMakeup),
                         [](const auto& info) { return std::string(info.param.name); });

class CarryFromDressup : public DressupTest, public ::testing::WithParamInterface<CarriedLayer> {};

// Dress-up, then makeup where it shows the layer, dress-up again, photo.
TEST_P(CarryFromDressup, EveryStageOpensWithTheItemPutOnHere) {
    const CarriedLayer& c = GetParam();
    unlockEverything();
    startSettled();
    open(c.row);
    nextPage();
    tapItem(c.row, kChosen);
    ASSERT_EQ(worn(c.row)->getFileName(), c.dressup);
    expectOnEveryStage(h, c);
}

INSTANTIATE_TEST_SUITE_P(Layers, CarryFromDressup, ::testing::ValuesIn(kFromDressup),
                         [](const auto& info) { return std::string(info.param.name); });

class CarryLocked : public MakeupTest {};

TEST_F(CarryLocked, ALockedTapCarriesNothing) {
    start();
    h.seconds(1.0);
    open(kLens);
    nextPage();
    tapItem(kLens, 7);  // "makeuplens" is false: only a video is asked for
    EXPECT_EQ(lence_count, 7);
    EXPECT_EQ(pass_lence_count, 0);
    EXPECT_EQ(photoLayer(h, photo_view_playarea::kLens), "Lence-1_Use_lumorix.png");
}

// The stage chosen on last wins: a hair picked in the dress-up stage replaces the makeup
// stage's pick until the next one, in both stages.
class CarryLastPick : public DressupTest {};

TEST_F(CarryLastPick, APickInOneStageReplacesThePickInTheOther) {
    pass_hair_count = 3;  // as the makeup stage leaves it
    startSettled();
    EXPECT_EQ(worn(dress::kHair)->getFileName(), "Hair-3_Use_lumorix.png");
    open(dress::kHair);
    tapItem(dress::kHair, 4);
    EXPECT_EQ(pass_hair_count, 4);
    Makeup_screen_playarea* m = openStage<Makeup_screen_playarea>(h);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->hair_layer->getFileName(), "makeupHair 4_Use_lumorix.png");
}

// Before any choice every stage shows its first look: item 1 of every layer, and on the makeup
// stage eye shadow 5.
class NothingChosen : public StageTest {};

TEST_F(NothingChosen, EveryCarriedLayerShowsTheStagesFirstLook) {
    Makeup_screen_playarea* m = openStage<Makeup_screen_playarea>(h);
    ASSERT_NE(m, nullptr);
    const std::pair<eng::Sprite* M::*, const char*> makeup[] = {
        {&M::lens_layer, "Lence 1_Use_lumorix.png"},       {&M::shadow_layer, "Eye Shadow 5_Use_lumorix.png"},
        {&M::lash_layer, "Eye Lash 1_Use_lumorix.png"},    {&M::neckless_layer, "Neckless 1_Use_lumorix.png"},
        {&M::hair_layer, "makeupHair 1_Use_lumorix.png"},  {&M::earing_layer, "Earing 1_Use_lumorix.png"},
        {&M::lips_layer, "Lips 1_Use_lumorix.png"},        {&M::blush_layer, "Blusher 1_Use_lumorix.png"},
    };
    for (const auto& [layer, file] : makeup) EXPECT_EQ((m->*layer)->getFileName(), file) << file;

    Dressup_playarea* d = openStage<Dressup_playarea>(h);
    ASSERT_NE(d, nullptr);
    const std::pair<eng::Sprite* D::*, const char*> dressup[] = {
        {&D::lens_layer, "Lence-1_Use_lumorix.png"},      {&D::shadow_layer, "Eye-Shadow-1_Use_lumorix.png"},
        {&D::lash_layer, "Eye Lash 1_Use_lumorix.png"},   {&D::blush_layer, "Blusher-1_Use_lumorix.png"},
        {&D::lips_layer, "Lips 1_Use_lumorix.png"},       {&D::worn_shoes, "Shoe 1_use_lumorix.png"},
        {&D::worn_dress, "Dress 1_Use_lumorix.png"},      {&D::worn_neckless, "Neckless-1_Use_lumorix.png"},
        {&D::worn_braclate, "Braclate 1_Use_lumorix.png"}, {&D::worn_hair, "Hair-1_Use_lumorix.png"},
        {&D::worn_earing, "Earing-1_Use_lumorix.png"},
    };
    for (const auto& [layer, file] : dressup) EXPECT_EQ((d->*layer)->getFileName(), file) << file;

    photo_view_playarea* p = openStage<photo_view_playarea>(h);
    ASSERT_NE(p, nullptr);
    const std::pair<photo_view_playarea::StackLayer, const char*> photo[] = {
        {P::kLens, "Lence-1_Use_lumorix.png"},    {P::kEyeShadow, "Eye-Shadow-1_Use_lumorix.png"},
        {P::kEyeLash, "Eye Lash 1_Use_lumorix.png"}, {P::kBlusher, "Blusher-1_Use_lumorix.png"},
        {P::kLips, "Lips 1_Use_lumorix.png"},     {P::kShoes, "Shoe 1_use_lumorix.png"},
        {P::kDress, "Dress 1_Use_lumorix.png"},   {P::kNecklace, "Neckless-1_Use_lumorix.png"},
        {P::kBracelet, "Braclate 1_Use_lumorix.png"}, {P::kHair, "Hair-1_Use_lumorix.png"},
        {P::kEarrings, "Earing-1_Use_lumorix.png"},
    };
    for (const auto& [layer, file] : photo) EXPECT_EQ(p->stack[layer]->getFileName(), file) << file;
}

}  // namespace
}  // namespace stage_test
