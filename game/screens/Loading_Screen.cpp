// Loading_Screen.cpp — the animated title scene shown while the game starts.
//
// Everything is drawn from one table, in drawing order, all at z-order 0. The birds' return
// jumps land on a different start point from the one they were placed at; from their second
// flight on they start from there, which keeps the three birds from flying in a fixed pattern.

#include "Loading_Screen.h"

#include <algorithm>

#include "eng/math.h"
#include "eng/sprite.h"

#include "AdmobHelper.h"
#include "layout_rows.h"
#include "navigation.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

constexpr float kReplaceAfter = 10.0f;
// The last second decodes the main menu's pictures, so its first frame does not (20 to 25 ms).
constexpr float kMenuAheadAfter = kReplaceAfter - 1.0f;

constexpr FrameLoop kBirdFlap{"Bird-%d_lumorix.png", 5, 0.2f};

using LoadingRow = MemberRow<Loading_Screen>;

const LoadingRow kLayout[] = {
    {&Loading_Screen::background, SpriteRow::at("Loading_Background_lumorix.png", 384, 512)},
    {&Loading_Screen::cloud1,
     SpriteRow::at("Cloud-1_lumorix.png", 1000, 680).drifting({-200, 680}, 12.0f, {1000, 680})},
    {&Loading_Screen::cloud2,
     SpriteRow::at("Cloud-2_lumorix.png", -384, 830).drifting({850, 830}, 12.0f, {-384, 830})},
    {&Loading_Screen::cloud3,
     SpriteRow::at("Cloud-3_lumorix.png", 1000, 950).drifting({-200, 950}, 12.0f, {1000, 950})},
    {&Loading_Screen::tree1, SpriteRow::at("Tree-1_lumorix.png", 252.216034, 108.498505)
                                 .anchored(0.5f, 0.0f)
                                 .swaying(-2.0f, 2.0f, 1.0f)},
    {&Loading_Screen::tree2, SpriteRow::at("Tree-2_lumorix.png", 396.978241, 135.454239)
                                 .anchored(0.5f, 0.0f)
                                 .swaying(2.0f, -2.0f, 1.0f)},
    {&Loading_Screen::tree3, SpriteRow::at("Tree-3_lumorix.png", 528.761841, 133.45752)
                                 .anchored(0.5f, 0.0f)
                                 .swaying(-2.0f, 2.0f, 1.0f)},
    {&Loading_Screen::bird1, SpriteRow::at("Bird-1_lumorix.png", -30, 650.772095)
                                 .drifting({770, 940}, 5.0f, {-210, 650})
                                 .animated(kBirdFlap)},
    {&Loading_Screen::bird2, SpriteRow::at("Bird-1_lumorix.png", -120, 700.772095)
                                 .drifting({770, 740}, 5.5f, {-30, 650})
                                 .animated(kBirdFlap)},
    {&Loading_Screen::bird3, SpriteRow::at("Bird-1_lumorix.png", -210, 500.772095)
                                 .drifting({770, 840}, 6.0f, {-120, 650})
                                 .animated(kBirdFlap)},
    // Starts above the screen and drops in after 2 s.
    {&Loading_Screen::title, SpriteRow::at("WillowLanterns_Title_lumorix.png", 384, 1500)
                                 .entering(2.0f, {384, 800}, 2.0f)
                                 .swaying(5.0f, -5.0f, 1.0f)},
    // Invisible for 3 s, full size at 6 s.
    {&Loading_Screen::loading_sign, SpriteRow::at("Loading-1_lumorix.png", 384, 480)
                                        .scaled(0.0f)
                                        .growing(3.0f, 1.0f, 3.0f)
                                        .animated({"Loading-%d_lumorix.png", 4, 0.5f})},
    {&Loading_Screen::boy, SpriteRow::at("boy1_lumorix.png", 800, 175.552643)
                               .entering(0.0f, {642.574829, 225.552643}, 2.0f)
                               .animated({"boy%d_lumorix.png", 10, 0.5f})},
    {&Loading_Screen::girl, SpriteRow::at("girl1_lumorix.png", -200, 175.552643)
                                .entering(2.0f, {135.414459, 210.552643}, 2.0f)
                                .animated({"girl%d_lumorix.png", 10, 0.5f})},
};

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

bool Loading_Screen::init() {
    // The background is the first row of the table, so the common beginning adds none.
    if (!beginBuild(nullptr, true)) return false;
    setKeyboardEnabled(true);
    setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    addRows(this, kLayout);
    endBuild();
    scheduleOnce(&Loading_Screen::Replace_scene, kReplaceAfter);
    scheduleOnce(&Loading_Screen::loadMenuAhead, kMenuAheadAfter);
    return true;
}

void Loading_Screen::pictures(PictureList& list) { list.add(kLayout); }

const ScreenTraits& Loading_Screen::traits() const {
    static const ScreenTraits t{1.0f, 5.0f, false};
    return t;
}

void Loading_Screen::onBackKey() { AdmobHelper::exitDialog(); }

void Loading_Screen::Replace_scene(float) { goTo(ScreenId::Menu); }

void Loading_Screen::loadMenuAhead(float) { loadScreenAhead(ScreenId::Menu); }
