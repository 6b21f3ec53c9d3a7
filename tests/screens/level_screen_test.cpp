// level_screen_test.cpp — the stage map: layout, the rate lock, stage taps and their timing.

#include "level_screen.h"

#include <cstdio>

#include "Dressup_playarea.h"
#include "GamesLink_Screen.h"
#include "HelloWorld.h"
#include "Makeup_screen_playarea.h"
#include "Rate_Us_Popup_screen.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "level_flow_support.h"
#include "navigation.h"
#include "photo_view_playarea.h"
#include "spa_screen_playarea.h"
#include "test_reset.h"

namespace level_flow_test {
namespace {

using Stage = level_screen::Stage;

// Fixture shared by the map tests. start() runs a map through the harness, reopen() swaps in a new
// one, and popups() and particles() search the children of the map running now, not of one passed
// in. After reopen() use the pointer it returns, since the earlier one belongs to the replaced
// scene.
class LevelScreenTest : public LevelFlowTest {
protected:
    level_screen* start() {
        h.run(level_screen::createScene());
        return h.screen<level_screen>();
    }
    // Gives the running map, or null once another screen has taken over. Tests compare it with the
    // pointer from start() to show that no switch has happened yet.
    level_screen* screen() const { return h.screen<level_screen>(); }
    // A new map in place of whatever runs now.
    level_screen* reopen() {
        // The frame carries out the requested switch. It draws the new map but does not yet poll
        // the lock, which the next-run test relies on when it still expects a locked stage right
        // after this call.
        eng::Director::get()->replaceScene(level_screen::createScene());
        h.frame();
        return screen();
    }

    // A point on a stage picture that hits no other stage picture, the arrow or the home item.
    eng::Vec2 stagePoint(level_screen* s, Stage stage) {
        const auto p = stagePointOf(s, stage);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value. On failure the test goes on with (0, 0), so later failures may only follow from
        // this one.
        EXPECT_TRUE(p.has_value()) << "stage " << stage << " has no point of its own";
        return p.value_or(eng::Vec2{});
    }
    // A point on the screen that none of the map's touch targets covers.
    eng::Vec2 emptyPoint(level_screen* s) {
        // Labels and the lock picture are left out of the list, so the point found may lie on one
        // of them.
        std::vector<eng::Rect> targets{box(s->games_link_arrow), box(s->home_item)};
        for (auto* p : s->stage_picture) targets.push_back(box(p));
        const auto p = pointOnlyIn(eng::Rect(0, 0, 768, 1024), targets);
        EXPECT_TRUE(p.has_value());
        return p.value_or(eng::Vec2{});
    }
    // A closed popup still counts here as long as it is a child of the map: one popup closed and
    // another opened gives two.
    std::vector<Rate_Us_Popup_screen*> popups() const {
        return childrenOfType<Rate_Us_Popup_screen>(screen());
    }
    std::vector<eng::ParticleSystem*> particles() const {
        return childrenOfType<eng::ParticleSystem>(screen());
    }
    // The lock takes the picture's position but not its anchor. The picture hangs from its top
    // middle (0.5, 1) and the lock is centred (0.5, 0.5), so the lock's centre sits on the middle
    // of the picture's top edge, at (188.321, 861.426).
    void expectDressupLocked(level_screen* s) {
        EXPECT_EQ(s->stage_picture[Stage::kDressup]->getOpacity(), 180);
        EXPECT_EQ(s->stage_label[Stage::kDressup]->getOpacity(), 180);
        EXPECT_EQ(s->lock_picture->getPosition(), s->stage_picture[Stage::kDressup]->getPosition());
        EXPECT_TRUE(s->lock_picture->isVisible());
    }
    // The lock is moved to (2000, 2000), far outside the 768 x 1024 map. Its visibility is left to
    // the caller because it depends on the route: the poll only moves the lock, while a tap on the
    // open stage or building the map already open also hides it.
    void expectDressupOpen(level_screen* s) {
        EXPECT_EQ(s->stage_picture[Stage::kDressup]->getOpacity(), 255);
        EXPECT_EQ(s->stage_label[Stage::kDressup]->getOpacity(), 255);
        EXPECT_EQ(s->lock_picture->getPosition(), eng::Vec2(2000, 2000));
    }
};

//------------------------------------------------------------------------------------------------
// Layout
//------------------------------------------------------------------------------------------------
struct LayoutRow {
    // Found by comparing with the file name of each child sprite, so it must match exactly, spaces
    // and capitals included.
    const char* image;
    float x, y;
    float anchorX, anchorY;
    int z;
    // 255 is fully opaque. The dress-up picture and its label have 180 because the map is built
    // here with the stage still locked.
    int opacity;
};

// The map as drawn, in the order its children are added.
const LayoutRow kLayout[] = {
    {"level_Background_lumorix.png", 384, 512, 0.5f, 0.5f, 0, 255},
    {"Level 1-Spa.png", 185.326f, 379.218f, 0.5f, 1, 0, 255},
    {"Level-2-Makeup.png", 519.777f, 584.880f, 0.5f, 1, 0, 255},
    {"Level-3-Dressup.png", 188.321f, 861.426f, 0.5f, 1, 0, 180},
    {"Level-4-Camera.png", 539.744f, 985.223f, 0.5f, 1, 0, 255},
    {"Spa_btn.png", 167.355f, 415.159f, 0.5f, 1, 0, 255},
    {"Makeup_btn.png", 509.793f, 632.802f, 0.5f, 1, 0, 255},
    {"Dressup_btn.png", 180.334f, 878.398f, 0.5f, 1, 0, 180},
    {"Camera_btn.png", 554.719f, 988.218f, 0.5f, 1, 0, 255},
    {"Next_lumorix.png", 700.431f, 700, 0.5f, 0.5f, 0, 255},
    {"Level_lock_linkgametwogirl.png", 188.321f, 861.426f, 0.5f, 0.5f, 0, 255},
};

// The map is only created, not run, so no frame passes and neither the poll nor the home button's
// pulse can change what is measured.
TEST_F(LevelScreenTest, BuildsTheMapAsLaidOut) {
    level_screen* s = level_screen::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_EQ(countTrace("host showFullAd ()V"), 1);

    // Arrival orders must rise strictly from row to row, so the table's order is part of the test.
    // Swapping two rows of equal z fails even when their positions are right, because arrival
    // order settles which of them is drawn on top.
    uint64_t lastArrival = 0;
    for (const LayoutRow& row : kLayout) {
        SCOPED_TRACE(row.image);
        eng::Node* node = nullptr;
        // The search goes through all children without stopping, so if two sprites had the same
        // file the later one would be measured.
        for (eng::Node* child : s->getChildren()) {
            auto* sprite = dynamic_cast<eng::Sprite*>(child);
            if (sprite && sprite->getFileName() == row.image) node = sprite;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getPositionX(), row.x);
        EXPECT_FLOAT_EQ(node->getPositionY(), row.y);
        EXPECT_EQ(node->getAnchorPoint(), eng::Vec2(row.anchorX, row.anchorY));
        EXPECT_EQ(node->getScaleX(), 1.0f);
        EXPECT_EQ(node->getScaleY(), 1.0f);
        EXPECT_EQ(node->getLocalZOrder(), row.z);
        EXPECT_EQ(node->getOpacity(), row.opacity);
        EXPECT_GT(node->getArrivalOrder(), lastArrival);
        lastArrival = node->getArrivalOrder();
    }

    // The sheet the stage taps are converted into: transparent, 3072 x 1024, unscaled, z 50.
    ASSERT_NE(s->touch_sheet, nullptr);
    EXPECT_EQ(s->touch_sheet->getColor(), (eng::Color4B{0, 0, 0, 0}));
    EXPECT_EQ(s->touch_sheet->getContentSize(), eng::Size(3072, 1024));
    EXPECT_EQ(s->touch_sheet->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(s->touch_sheet->getScaleX(), 1.0f);
    EXPECT_EQ(s->touch_sheet->getLocalZOrder(), 50);
    // The sheet arrives between the background and the first stage picture. Its z of 50 still puts
    // it over both, which is harmless to the view because it is fully transparent.
    EXPECT_LT(s->background->getArrivalOrder(), s->touch_sheet->getArrivalOrder());
    EXPECT_LT(s->touch_sheet->getArrivalOrder(), s->stage_picture[0]->getArrivalOrder());

    // The home button: its own menu at (60, 950) over everything, item tag 1.
    EXPECT_EQ(s->home_item->dumpName(), "Home-Button_lumorix.png");
    EXPECT_EQ(s->home_item->getTag(), 1);
    EXPECT_EQ(s->home_item->getScale(), 1.0f);
    EXPECT_EQ(s->home_menu->getPosition(), eng::Vec2(60, 950));
    EXPECT_EQ(s->home_menu->getLocalZOrder(), 100);
    EXPECT_LT(s->stage_label[3]->getArrivalOrder(), s->home_menu->getArrivalOrder());
    EXPECT_LT(s->home_menu->getArrivalOrder(), s->games_link_arrow->getArrivalOrder());
}

TEST_F(LevelScreenTest, HomeButtonPulsesBetweenNineTenthsAndFull) {
    level_screen* s = start();
    // Subtracting the time already run puts the first check at 0.8 s on the harness clock,
    // whatever start() used up. The scale is then 0.9, back at 1.0 at 1.6 s, and halfway down
    // again, 0.95, at 2.0 s. The tolerance of 0.006 leaves room for checks that fall a frame or so
    // off the turning point.
    h.seconds(0.8 - h.time());
    EXPECT_NEAR(s->home_item->getScale(), 0.9f, 0.006f);
    h.seconds(0.8);
    EXPECT_NEAR(s->home_item->getScale(), 1.0f, 0.006f);
    h.seconds(0.4);
    EXPECT_NEAR(s->home_item->getScale(), 0.95f, 0.006f);
}

//------------------------------------------------------------------------------------------------
// Opening the stages
//------------------------------------------------------------------------------------------------
struct OpenCase {
    const char* name;
    Stage stage;
    const char* particleFile;
    // The screen's type is a template argument and cannot be stored in a table, so each case
    // carries a pointer to the matching shows<T>.
    bool (*opened)(const eng::testing::Harness&);
    ScreenId screen;
};

// gtest finds this by name and prints the case's name in failure messages instead of the raw bytes
// of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

template <class T>
bool shows(const eng::testing::Harness& h) {
    return h.screen<T>() != nullptr;
}

class LevelScreenOpenTest : public LevelScreenTest,
                            public ::testing::WithParamInterface<OpenCase> {};

// Follows one tap through its whole delay: the sound, the selection and the picture loading happen
// within the tap, the burst has appeared 0.1 s later, and the switch comes after a full second.
TEST_P(LevelScreenOpenTest, OpenStageOneSecondAfterTheTapWithABurstAtTheFinger) {
    const OpenCase& c = GetParam();
    level_screen* s = start();
    expectDressupLocked(s);
    const eng::Vec2 p = stagePoint(s, c.stage);
    h.clearRecords();

    h.tap(p);
    EXPECT_EQ(countTrace("sound level_viewtap.mp3"), 1);
    // Stage counts from 0 and selected_stage from 1, so the photo stage, index 3, is expected as
    // 4.
    EXPECT_EQ(s->selected_stage, c.stage + 1);
    EXPECT_TRUE(particles().empty());
    // The stage's pictures load while the map still shows.
    ASSERT_FALSE(buildPictures(c.screen).empty());
    // The check before this loop that the list is not empty matters: with an empty list the loop
    // would pass without testing anything.
    for (const std::string& file : buildPictures(c.screen)) {
        EXPECT_NE(eng::TextureCache::get()->findImage(file), nullptr) << file;
    }

    h.seconds(0.1);
    const auto bursts = particles();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->dumpName(), c.particleFile);
    EXPECT_EQ(bursts[0]->getLocalZOrder(), 5000);
    // The map is unscaled here, so its own units equal screen units and the burst can be compared
    // with the tap point directly. The squeezed-screen test has to convert first.
    EXPECT_NEAR(bursts[0]->getPositionX(), p.x, 0.01f);
    EXPECT_NEAR(bursts[0]->getPositionY(), p.y, 0.01f);

    // Still the map until a second has passed since the touch.
    h.seconds(0.8);
    // 0.1 + 0.8 = 0.9 s after the tap the map must still be the same object; the next 0.1 s
    // completes the second and the stage must be showing.
    EXPECT_EQ(screen(), s);
    h.seconds(0.1);
    EXPECT_TRUE(c.opened(h)) << c.name;
}

// The dress-up stage has no case here, since on a new map it is locked and its tap brings the
// popup; the rate lock tests cover it. The names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FreeStages, LevelScreenOpenTest,
    ::testing::Values(
        OpenCase{"spa", Stage::kSpa, "ExplodingRing.plist", &shows<spa_screen_playarea>, ScreenId::Spa},
        OpenCase{"makeup", Stage::kMakeup, "dress.plist", &shows<Makeup_screen_playarea>, ScreenId::Makeup},
        OpenCase{"photo", Stage::kPhoto, "Complete_Star_Blue_Particle.plist",
                 &shows<photo_view_playarea>, ScreenId::Photo}),
    [](const auto& info) { return std::string(info.param.name); });

// The arrow and the home button switch at once: their screens load while the map shows, and go
// again when a stage is tapped, to leave the memory to the stage.
TEST_F(LevelScreenTest, TheScreensOpenedAtOnceLoadOnceTheMapIsUpAndGoWithAStageTap) {
    // Counts how many of a screen's pictures are in the cache now. Comparing that with the full
    // list length shows that the whole set is loaded, not just some of it.
    const auto cachedOf = [](ScreenId screen) {
        const std::vector<std::string>& list = buildPictures(screen);
        return std::count_if(list.begin(), list.end(),
                             [](const std::string& f) { return eng::TextureCache::get()->findImage(f) != nullptr; });
    };
    const std::string gamesOnly = "linkgameonenew.png";
    level_screen* s = start();
    h.seconds(0.4);
    // Nothing is loaded at 0.4 s and both sets are complete at 0.6 s, which brackets the
    // half-second start of the loading.
    EXPECT_EQ(eng::TextureCache::get()->findImage(gamesOnly), nullptr);
    h.seconds(0.2);
    EXPECT_EQ(cachedOf(ScreenId::GamesLink), static_cast<long>(buildPictures(ScreenId::GamesLink).size()));
    EXPECT_EQ(cachedOf(ScreenId::Menu), static_cast<long>(buildPictures(ScreenId::Menu).size()));
    h.tap(stagePoint(s, Stage::kMakeup));
    EXPECT_EQ(eng::TextureCache::get()->findImage(gamesOnly), nullptr);
    EXPECT_EQ(eng::TextureCache::get()->findImage("Character-1_lumorix.png"), nullptr) << "the main menu's";

    // A stage tapped before the map has been up half a second: they do not load at all.
    s = reopen();
    h.tap(stagePoint(s, Stage::kSpa));
    // 0.9 s is well past the half-second mark but short of the stage switch, so a load that the
    // tap had failed to cancel would show up here.
    h.seconds(0.9);
    EXPECT_EQ(screen(), s);
    EXPECT_EQ(eng::TextureCache::get()->findImage(gamesOnly), nullptr);
}

TEST_F(LevelScreenTest, StageTapsKeepTheCarriedLook) {
    // The photo is of what the player made: opening it must not throw the outfit away.
    level_screen* s = start();
    // These are globals, not members of the map, so they outlive it. The 3 is set once and must
    // survive the photo tap, the rebuilding of the map and the spa tap.
    int* carried[] = {&pass_dress_count,   &pass_earing_count,   &pass_hair_count,  &pass_neckles_count,
                      &pass_braclate_count, &pass_shoes_count,   &pass_lips_count};
    for (int* n : carried) *n = 3;
    h.tap(stagePoint(s, Stage::kPhoto));
    for (int* n : carried) EXPECT_EQ(*n, 3);

    s = reopen();
    h.tap(stagePoint(s, Stage::kSpa));
    for (int* n : carried) EXPECT_EQ(*n, 3);
}

TEST_F(LevelScreenTest, StageTapsAreTestedWhereThePicturesAreDrawnOnASqueezedScreen) {
    // Must be set before start(), so that the map comes up squeezed.
    hostScale = 0.9f;
    level_screen* s = start();
    h.seconds(0.5);
    ASSERT_FLOAT_EQ(s->getScaleY(), 0.9f);

    // Just below the photo picture's top edge as drawn: above its unsqueezed box.
    const eng::Rect photo = s->stage_picture[Stage::kPhoto]->getBoundingBox();
    const eng::Vec2 onTop = s->convertToWorldSpace({photo.midX(), photo.maxY() - 1});
    // Makes sure the point can tell the two cases apart: a hit test that compared the raw screen
    // position with the picture's own box would miss it.
    ASSERT_GT(onTop.y, photo.maxY());
    h.tap(onTop);
    EXPECT_EQ(s->selected_stage, 4);
    // lastTouch() is in the map's own units, so the point taken 1 below the picture's top edge
    // must come back as that same value and not as the screen height that was tapped.
    EXPECT_NEAR(s->lastTouch().y, photo.maxY() - 1, 0.1f);
    // The burst is drawn under the finger, squeeze and all.
    h.seconds(0.1);
    ASSERT_EQ(particles().size(), 1u);
    // The burst is a child of the map and is squeezed with it, so its position is converted to
    // screen units before it is compared with the finger.
    const eng::Vec2 drawn = s->convertToWorldSpace(particles()[0]->getPosition());
    EXPECT_NEAR(drawn.x, onTop.x, 0.1f);
    EXPECT_NEAR(drawn.y, onTop.y, 0.1f);
    h.seconds(0.9);
    EXPECT_NE(h.screen<photo_view_playarea>(), nullptr);
}

TEST_F(LevelScreenTest, LowerHalfTapsAreCorrectedByFortyOnASqueezedScreen) {
    hostScale = 0.9f;
    level_screen* s = start();
    h.seconds(0.5);

    // Drawn 40 above the spa picture's top edge; the correction brings it onto the picture.
    const eng::Rect spa = s->stage_picture[Stage::kSpa]->getBoundingBox();
    // Starts from a point 1 below the top edge of the spa picture as drawn and moves it up by 40
    // screen units, about 44 of the map's own at a scale of 0.9. Without the correction the tap
    // would miss, which the check on containsPoint confirms.
    eng::Vec2 p = s->convertToWorldSpace({spa.midX(), spa.maxY() - 1});
    p.y += 40;
    // The correction belongs to the lower half, up to 512 of 1024. A point above that would test
    // something else, so the test stops here.
    ASSERT_LE(p.y, 512);
    ASSERT_FALSE(spa.containsPoint(*s->convertToNodeSpace(p)));
    h.tap(p);
    EXPECT_EQ(s->selected_stage, 1);
    h.seconds(1.0);
    EXPECT_NE(h.screen<spa_screen_playarea>(), nullptr);
}

TEST_F(LevelScreenTest, ArrowOpensTheGamesLinkScreenAtOnce) {
    level_screen* s = start();
    h.clearRecords();
    // No time is let pass after the tap, in contrast to the stage tests with their one-second
    // delay.
    h.tap(centre(box(s->games_link_arrow)));
    EXPECT_TRUE(h.hasTrace("sound level_viewtap.mp3"));
    EXPECT_NE(h.screen<GamesLink_Screen>(), nullptr);
}

TEST_F(LevelScreenTest, HomeButtonAndBackKeyGoToTheMainMenu) {
    level_screen* s = start();
    h.clearRecords();
    h.tap(centre(box(s->home_item)));
    EXPECT_TRUE(h.hasTrace("sound click.mp3"));
    EXPECT_NE(h.screen<HelloWorld>(), nullptr);

    reopen();
    h.clearRecords();
    // Key code 7 must leave the map running. Only the back key that follows leads to the main
    // menu.
    h.key(7);
    EXPECT_NE(screen(), nullptr);
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<HelloWorld>(), nullptr);
}

TEST_F(LevelScreenTest, AnEmptyTapOpensNothingAndEndsWithItsLocation) {
    level_screen* s = start();
    const eng::Vec2 p = emptyPoint(s);
    h.clearRecords();
    h.tap(p);
    // Longer than the one-second delay of a stage, so a switch that had been wrongly scheduled
    // would have happened by now.
    h.seconds(1.5);
    EXPECT_EQ(screen(), s);
    EXPECT_FALSE(h.hasTrace("sound level_viewtap.mp3"));
    // The touch-ended line carries the touch's location.
    float x = -1, y = -1;
    // sscanf gives 2 only when both numbers were read, so other log lines are passed over. If no
    // line fits, x and y keep their -1, which no point on the screen can match, and the checks
    // below fail.
    for (const std::string& line : h.logs()) {
        if (std::sscanf(line.c_str(), "x= %f  y = %f", &x, &y) == 2) break;
    }
    EXPECT_NEAR(x, p.x, 0.01f);
    EXPECT_NEAR(y, p.y, 0.01f);
}

//------------------------------------------------------------------------------------------------
// The rate lock
//------------------------------------------------------------------------------------------------
TEST_F(LevelScreenTest, LockedDressupTapShowsThePopupAndOpensNothing) {
    level_screen* s = start();
    const eng::Vec2 p = stagePoint(s, Stage::kDressup);
    h.clearRecords();

    h.tap(p);
    EXPECT_EQ(countTrace("sound level_viewtap.mp3"), 1);
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getLocalZOrder(), 100);
    h.seconds(1.5);
    EXPECT_EQ(screen(), s);
    EXPECT_TRUE(particles().empty());
    expectDressupLocked(s);

    // Closed, the stage is still locked: the next tap brings another popup.
    h.tap(centre(box(shown[0]->close_item)));
    // 1 means locked and 2 means open; closing the popup must leave the value alone.
    EXPECT_EQ(get_rateus_item, 1);
    h.tap(p);
    // Two, because the closed popup remains a child of the map beside the new one.
    EXPECT_EQ(popups().size(), 2u);
    h.seconds(1.5);
    EXPECT_EQ(screen(), s);
}

TEST_F(LevelScreenTest, LockedDressupTapIsTheLastTestOfItsTouch) {
    // Lay the photo picture over the dress-up picture so one tap hits both.
    level_screen* s = start();
    s->stage_picture[Stage::kPhoto]->setPosition(s->stage_picture[Stage::kDressup]->getPosition());
    pass_dress_count = 3;
    h.clearRecords();
    h.tap(centre(box(s->stage_picture[Stage::kDressup])));
    EXPECT_EQ(popups().size(), 1u);
    // Stays at 3, the dress-up stage. Had the touch gone on to the photo picture lying on the same
    // spot, it would be 4, with a second tap sound.
    EXPECT_EQ(s->selected_stage, 3);
    EXPECT_EQ(pass_dress_count, 3);
    EXPECT_EQ(countTrace("sound level_viewtap.mp3"), 1);
    h.seconds(1.5);
    EXPECT_EQ(screen(), s);
}

TEST_F(LevelScreenTest, RateOpensTheStageOnTheNextFrameAndADressupTapOpensIt) {
    level_screen* s = start();
    h.tap(stagePoint(s, Stage::kDressup));
    Rate_Us_Popup_screen* popup = popups().at(0);

    h.tap(centre(box(popup->rate_item)));
    EXPECT_TRUE(h.hasTrace("store chack_lock_level 2"));
    EXPECT_TRUE(h.hasLog("5"));
    // The rate button stores the value 2 and the poll that reads it logs "5"; the frames run by
    // the tap are enough for both.
    expectDressupOpen(s);

    h.clearRecords();
    h.tap(stagePoint(s, Stage::kDressup));
    // Still the one popup from the first tap: an open stage adds no other.
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_EQ(countTrace("sound level_viewtap.mp3"), 1);
    EXPECT_FALSE(s->lock_picture->isVisible());
    h.seconds(0.1);
    ASSERT_EQ(particles().size(), 1u);
    EXPECT_EQ(particles()[0]->dumpName(), "Complete_Star_Blue_Particle.plist");
    h.seconds(0.8);
    EXPECT_EQ(screen(), s);
    h.seconds(0.1);
    EXPECT_NE(h.screen<Dressup_playarea>(), nullptr);
}

TEST_F(LevelScreenTest, OpenLockFromThisRunOpensTheStageBeforeAnyPoll) {
    // The rate button sets the global at once; the stage opens even before the store is read.
    level_screen* s = start();
    // Nothing is written to the store, so the poll cannot be what opens the stage. The tap has to
    // go by the global itself.
    get_rateus_item = 2;
    h.tap(stagePoint(s, Stage::kDressup));
    EXPECT_TRUE(popups().empty());
    h.seconds(1.0);
    EXPECT_NE(h.screen<Dressup_playarea>(), nullptr);
}

TEST_F(LevelScreenTest, StoredUnlockOpensOnTheFirstPollAndLaterScreensAreBuiltOpen) {
    eng::Settings::get()->setInt("chack_lock_level", 2);
    eng::Settings::get()->flush();

    // Built but not yet run, the map is locked although the store already holds 2: building looks
    // only at the global, which is still 1.
    level_screen* s = level_screen::create();
    expectDressupLocked(s);
    EXPECT_EQ(get_rateus_item, 1);
    // The scene is put together by hand so that the map can be examined before its first poll.
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(s);
    h.run(scene);
    h.frame();
    // The first poll of the run is the one that opens it.
    const auto& logs = h.logs();
    // Each poll logs "4.1" and adds "5" when it finds the stored 2. A "5" directly behind the
    // first "4.1" therefore shows that no earlier poll was needed.
    const auto firstPoll = std::find(logs.begin(), logs.end(), "4.1");
    ASSERT_NE(firstPoll, logs.end());
    ASSERT_NE(firstPoll + 1, logs.end());
    EXPECT_EQ(*(firstPoll + 1), "5");
    EXPECT_EQ(get_rateus_item, 2);
    expectDressupOpen(s);
    EXPECT_TRUE(s->lock_picture->isVisible());
    EXPECT_FALSE(h.hasLog("if(get_rateus_item==2)"));

    h.clearRecords();
    // Now the global is 2, so this map is opened while it is built, without a scene or a poll, and
    // its lock is hidden as well as moved away.
    level_screen* later = level_screen::create();
    EXPECT_TRUE(h.hasLog("if(get_rateus_item==2)"));
    expectDressupOpen(later);
    EXPECT_FALSE(later->lock_picture->isVisible());
}

TEST_F(LevelScreenTest, PollRunsEveryFrameAndNeverLocksAgain) {
    level_screen* s = start();
    h.clearRecords();
    h.frame(10);
    EXPECT_EQ(h.countLog("4.1"), 10);
    EXPECT_EQ(h.countLog("5"), 0);

    eng::Settings::get()->setInt("chack_lock_level", 2);
    h.frame(3);
    // Three frames give three "5" lines: the poll repeats the opening on each frame that finds a
    // 2, so that work must bear being repeated.
    EXPECT_EQ(h.countLog("5"), 3);

    // Opening goes one way. A stored value other than 2 is ignored and does not put the global
    // back to 1.
    eng::Settings::get()->setInt("chack_lock_level", 0);
    h.frame(3);
    EXPECT_EQ(get_rateus_item, 2);
    expectDressupOpen(s);
}

TEST_F(LevelScreenTest, RatedUnlockLastsIntoTheNextRun) {
    level_screen* s = start();
    h.tap(stagePoint(s, Stage::kDressup));
    h.tap(centre(box(popups().at(0)->rate_item)));

    h.restart();
    resetGameForTest();
    setHostLookup(registry);
    // Reached by a switch, as in the game: its first frame is drawn before the first poll.
    h.run(eng::Scene::create());
    s = reopen();
    // A map built with the global at 2 would be open at once, so finding it locked shows that the
    // reset cleared the global and that only the stored value can open the stage on the next
    // frame.
    expectDressupLocked(s);
    h.frame();
    EXPECT_EQ(get_rateus_item, 2);
    expectDressupOpen(s);
}

TEST_F(LevelScreenTest, PopupKeepsEveryTapOffTheMap) {
    level_screen* s = start();
    h.tap(stagePoint(s, Stage::kDressup));
    ASSERT_EQ(popups().size(), 1u);
    Rate_Us_Popup_screen* popup = popups()[0];
    const std::vector<eng::Rect> buttons{box(popup->rate_item), box(popup->close_item)};

    struct Target {
        const char* name;
        eng::Rect box;
    };
    const Target targets[] = {
        {"spa", box(s->stage_picture[Stage::kSpa])},
        {"makeup", box(s->stage_picture[Stage::kMakeup])},
        {"dress-up", box(s->stage_picture[Stage::kDressup])},
        {"photo", box(s->stage_picture[Stage::kPhoto])},
        {"arrow", box(s->games_link_arrow)},
        {"home", box(s->home_item)},
    };
    // Cleared after the popup is up, because the tap that brought it made a level_viewtap sound of
    // its own.
    h.clearRecords();
    for (const Target& t : targets) {
        // The point has to avoid the popup's two buttons, or the tap would rate or close instead
        // of testing what the popup holds back.
        const auto p = pointOnlyIn(t.box, buttons);
        ASSERT_TRUE(p.has_value()) << t.name;
        h.tap(*p);
    }
    h.seconds(1.5);
    EXPECT_EQ(screen(), s);
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_FALSE(h.hasTrace("sound level_viewtap.mp3"));
    EXPECT_FALSE(h.hasTrace("sound click.mp3"));
    EXPECT_TRUE(particles().empty());
}

TEST_F(LevelScreenTest, BackKeyWithThePopupUpGoesToTheMainMenu) {
    level_screen* s = start();
    h.tap(stagePoint(s, Stage::kDressup));
    ASSERT_EQ(popups().size(), 1u);
    // The popup holds back touches, but the back key still reaches the map.
    h.back();
    EXPECT_NE(h.screen<HelloWorld>(), nullptr);
}

}  // namespace
}  // namespace level_flow_test
