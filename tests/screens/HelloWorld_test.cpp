// HelloWorld_test.cpp — the main menu: layout, title choice, button timing and the back key.

#include "HelloWorld.h"

#include <cmath>
#include <cstdio>

#include "Baby_setting_panel.h"
#include "LanguageSelection.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/settings.h"
#include "eng/sprite.h"
#include "front_screens_support.h"
#include "level_screen.h"

namespace front_test {
namespace {

// Fixture for the menu tests. They begin with start(), because the times they pass to runUntil
// count from the t0 it sets; a test that replaces the scene has to measure from there anew.
class HelloWorldTest : public FrontTest {
protected:
    using FrontTest::FrontTest;

    HelloWorld* start() {
        h.run(HelloWorld::createScene());
        // run() has already stepped one frame when it returns, so that frame is taken off to get
        // the moment the scene's own timers count from.
        t0 = h.time() - eng::testing::Harness::kFrame;
        return h.screen<HelloWorld>();
    }
    HelloWorld* menu() { return h.screen<HelloWorld>(); }
    size_t popupCount() { return childrenOfType<LanguageSelection>(menu()).size(); }
    // A point on `button` that no other button of the menu or its panel covers.
    eng::Vec2 buttonPoint(HelloWorld* s, const eng::Node* button) {
        // getBoundingBox is in the space of the menu, which matches the screen once the menu
        // stands at scale 1. Callers therefore wait out the opening zoom first; during it the
        // point would be wrong.
        std::vector<eng::Rect> others;
        for (const eng::Node* n : {static_cast<const eng::Node*>(s->play_button),
                                   static_cast<const eng::Node*>(s->video_button),
                                   static_cast<const eng::Node*>(s->language_button)}) {
            if (n != button) others.push_back(n->getBoundingBox());
        }
        for (Baby_setting_panel* panel : childrenOfType<Baby_setting_panel>(s))
            for (int tag = 1; tag <= 5; ++tag) others.push_back(box(panel->button_item[tag]));
        const auto p = pointOnlyIn(button->getBoundingBox(), others);
        // An ASSERT cannot be used in a function that returns a value, so a missing point is
        // recorded as a failure and the origin is handed back to let the test go on.
        EXPECT_TRUE(p.has_value());
        return p.value_or(eng::Vec2{});
    }
    static std::string titleFile(int n) {
        char name[64];
        std::snprintf(name, sizeof name, "Language_title_%d_lumorix.png", n);
        return name;
    }

    double t0 = 0;
};

//------------------------------------------------------------------------------------------------
// Layout
//------------------------------------------------------------------------------------------------

struct MenuRow {
    // A pointer to member lets the table be a constant built before any menu exists; the test
    // reads the sprite with s->*row.member.
    eng::Sprite* HelloWorld::*member;
    const char* picture;
    float x, y;
    float scale;
};

// Rows stand in drawing order, since row i is compared with child i: a sprite added to the menu
// needs its row at the same place. Title 3 holds for an empty store and a device language that
// falls to English.
const MenuRow kMenuLayout[] = {
    {&HelloWorld::background, "main_IPadSize_lumorix.png", 384, 512, 1},
    {&HelloWorld::title, "Language_title_3_lumorix.png", 375.810974f, 912.319458f, 1},
    {&HelloWorld::character, "Character-1_lumorix.png", 283.165192f, 395.19516f, 1},
    {&HelloWorld::play_button, "Play-Button_lumorix.png", 150, 200, 0},
    {&HelloWorld::video_button, "video_ads_button_lumorix.png", 400, 200, 0.9f},
    {&HelloWorld::language_button, "Multi_Button_lumorix.png", 545, 200, 1},
};

TEST_F(HelloWorldTest, LaysOutTheMenuAndPutsThePanelOnTop) {
    HelloWorld* s = start();
    ASSERT_NE(s, nullptr);
    const auto& kids = s->getChildren();
    // The extra child is the settings panel, so six rows mean seven children.
    ASSERT_EQ(kids.size(), std::size(kMenuLayout) + 1);
    for (size_t i = 0; i < std::size(kMenuLayout); ++i) {
        const MenuRow& row = kMenuLayout[i];
        SCOPED_TRACE(row.picture);
        eng::Sprite* sprite = s->*row.member;
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(kids[i], sprite) << "drawing order";
        EXPECT_EQ(sprite->getFileName(), row.picture);
        EXPECT_EQ(sprite->getLocalZOrder(), 0);
        EXPECT_EQ(sprite->getPosition(), eng::Vec2(row.x, row.y));
        EXPECT_EQ(sprite->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        EXPECT_NEAR(sprite->getScaleX(), row.scale, 1e-4f);
        EXPECT_NEAR(sprite->getScaleY(), row.scale, 1e-4f);
    }
    // The cast gives null if the last child is of another type, so a panel that is not drawn last
    // fails here too.
    auto* panel = dynamic_cast<Baby_setting_panel*>(kids.back());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getLocalZOrder(), 5);

    // The zoom from twice the size, pivoting on the top centre, is over at 0.5 s.
    EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_GT(s->getScaleX(), 1.9f);
    runUntil(t0 + 0.25);
    // Halfway through the half second the zoom from 2 to 1 has covered half its way: 2 - 0.5 =
    // 1.5.
    EXPECT_NEAR(s->getScaleX(), 1.5f, 0.02f);
    runUntil(t0 + 0.55);
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
}

TEST_F(HelloWorldTest, PlayButtonGrowsFromTwoToThreeSeconds) {
    HelloWorld* s = start();
    // The checks stand 0.05 s either side of the start and end of the growth, so that frame
    // rounding cannot tip them. At 2.5 s the button is halfway from 0 to 1.
    runUntil(t0 + 1.95);
    EXPECT_FLOAT_EQ(s->play_button->getScaleX(), 0.0f);
    runUntil(t0 + 2.5);
    EXPECT_NEAR(s->play_button->getScaleX(), 0.5f, 0.02f);
    runUntil(t0 + 3.05);
    EXPECT_FLOAT_EQ(s->play_button->getScaleX(), 1.0f);
}

//------------------------------------------------------------------------------------------------
// Title
//------------------------------------------------------------------------------------------------

struct TitleCase {
    int stored;  // saved "set_language"; 0: never written
    const char* language;
    int title;
};

// The device language is picked so that it would give another title than the saved one. That is
// why 8 is paired with en: ja yields 8 by itself and would hide a saved choice that was ignored.
const TitleCase kTitleCases[] = {
    // Nothing saved: the device language decides; languages without a title get English.
    {0, "en", 3}, {0, "ja", 8}, {0, "it", 3}, {0, "ar", 1}, {0, "zh", 2}, {0, "fr", 4},
    {0, "de", 5}, {0, "ko", 9}, {0, "ru", 10}, {0, "es", 11}, {0, "pt", 3},
    // A saved choice wins over the device, including the titles no device language gives.
    {1, "ja", 1}, {2, "ja", 2}, {3, "ja", 3}, {4, "ja", 4}, {5, "ja", 5}, {6, "ja", 6},
    {7, "ja", 7}, {8, "en", 8}, {9, "ja", 9}, {10, "ja", 10}, {11, "ja", 11},
    // Out of range is as good as nothing saved.
    {12, "en", 3}, {12, "ja", 8}, {-1, "ar", 1}, {-1, "it", 3}, {99, "ru", 10},
};

// googletest finds this by argument lookup, so it has to stay in the namespace of TitleCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << "stored " << c.stored << ", device " << c.language; }

// Each case on a device of its own language, with an empty store.
class HelloWorldTitleTest : public HelloWorldTest, public testing::WithParamInterface<TitleCase> {
protected:
    // The parameter is already set when the fixture is constructed, so the language can go into
    // the harness options before the harness exists. device() is static because the base is not
    // yet built when it is called.
    HelloWorldTitleTest() : HelloWorldTest(device(GetParam().language)) {}
    static eng::testing::HarnessOptions device(const char* language) {
        eng::testing::HarnessOptions options;
        options.language = language;
        return options;
    }
};

TEST_P(HelloWorldTitleTest, TitleFollowsTheSavedLanguageOrTheDevice) {
    const TitleCase& c = GetParam();
    // The write has to come before start(), as the title is chosen while the scene is built. For 0
    // nothing is written, so no case covers a stored zero.
    if (c.stored != 0) eng::Settings::get()->setInt("set_language", c.stored);
    HelloWorld* s = start();
    ASSERT_NE(s->title, nullptr);
    EXPECT_EQ(s->title->getFileName(), titleFile(c.title));
    EXPECT_EQ(s->getChildren()[1], s->title);
    int titles = 0;
    // Looks for all eleven titles, so a second title left beneath the right one is caught as well.
    for (int n = 1; n <= 11; ++n) titles += static_cast<int>(h.findAllByImage(titleFile(n)).size());
    EXPECT_EQ(titles, 1);
    // Both log lines go with a saved choice in range; 12, -1 and 99 must leave neither.
    const bool saved = c.stored >= 1 && c.stored <= 11;
    EXPECT_EQ(h.hasLog("lockopen"), saved);
    EXPECT_EQ(h.hasLog("ID0"), saved);
}

// "Saved3_ja", "SavedNothing_en", "SavedMinus1_ar": the case's own words, the same on every machine.
std::string titleCaseName(const testing::TestParamInfo<TitleCase>& info) {
    const int stored = info.param.stored;
    // A minus sign is not allowed in a googletest name, so -1 becomes Minus1. Names must also
    // differ, which holds while no pair of stored value and language is listed twice.
    const std::string saved = stored == 0 ? "Nothing" : stored < 0 ? "Minus" + std::to_string(-stored) : std::to_string(stored);
    return "Saved" + saved + "_" + info.param.language;
}

INSTANTIATE_TEST_SUITE_P(Titles, HelloWorldTitleTest, testing::ValuesIn(kTitleCases), titleCaseName);

//------------------------------------------------------------------------------------------------
// Buttons, timers and the back key
//------------------------------------------------------------------------------------------------

TEST_F(HelloWorldTest, PlayButtonCannotBeHitBeforeTwoSecondsAndCanAtTwoAndAHalf) {
    HelloWorld* s = start();
    // Content size ignores scale, so it gives the full picture even while the button stands at
    // scale 0.
    const eng::Size size = s->play_button->getContentSize();
    // Off centre but well inside the full-size button whichever way it is turned.
    const eng::Vec2 inside(150 + std::min(size.width, size.height) / 4, 200);
    for (double t : {1.0, 1.9}) {
        runUntil(t0 + t);
        h.tap({150, 200});
        h.tap(inside);
    }
    EXPECT_EQ(countTrace("sound play_btn.mp3"), 0);
    EXPECT_NE(menu(), nullptr);

    runUntil(t0 + 2.5);
    // At 2.5 s the button has half its size, and its centre already takes the tap.
    h.tap(centre(s->play_button->getBoundingBox()));
    EXPECT_EQ(countTrace("sound play_btn.mp3"), 1);
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

TEST_F(HelloWorldTest, BackKeyWorksOnlyFromOneSecond) {
    start();
    runUntil(t0 + 0.5);
    h.back();
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    EXPECT_EQ(countTrace("host extiDialog ()V"), 0);
    runUntil(t0 + 1.05);
    // Another key comes first, now that the keyboard is heard, to show that the log line belongs
    // to the back key. The single dialog call afterwards also shows that the press at 0.5 s was
    // dropped and not kept for later.
    h.key(5);
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_EQ(countTrace("host extiDialog ()V"), 1);
}

TEST_F(HelloWorldTest, AsksForMoreGamesAtPointEightSecondsOnEveryBuild) {
    start();
    runUntil(t0 + 0.75);
    EXPECT_EQ(countTrace("host moreGames ()V"), 0);
    runUntil(t0 + 0.85);
    EXPECT_EQ(countTrace("host moreGames ()V"), 1);
    // A second menu asks again, so the request belongs to the scene and not to the run of the
    // program.
    eng::Director::get()->replaceScene(HelloWorld::createScene());
    h.seconds(1.0);
    EXPECT_EQ(countTrace("host moreGames ()V"), 2);
}

TEST_F(HelloWorldTest, NothingWorksForPointEightSecondsAfterTheVideoButton) {
    HelloWorld* s = start();
    // By now the zoom and the growth of the play button are over, so the boxes have their final
    // size when the free points are picked.
    runUntil(t0 + 3.1);
    const eng::Vec2 video = buttonPoint(s, s->video_button);
    const eng::Vec2 language = buttonPoint(s, s->language_button);
    const size_t before = h.traces().size();
    h.tap(video);
    const double pressed = h.time();
    const auto events = tracesFrom(before);
    const std::vector<std::string> expected{"sound click.mp3", "host displayVideoAds ()V", "gate off"};
    ASSERT_GE(events.size(), 3u);
    // The search wants the three events side by side and in this order, but lets others stand
    // before or after them.
    EXPECT_TRUE(std::search(events.begin(), events.end(), expected.begin(), expected.end()) != events.end());

    runUntil(pressed + 0.4);
    h.tap(language);
    h.back();
    h.tap(video);
    EXPECT_EQ(popupCount(), 0u);
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    EXPECT_EQ(countTrace("host displayVideoAds ()V"), 1);

    runUntil(pressed + 0.85);
    EXPECT_TRUE(h.hasTrace("gate on"));
    h.back();
    // One dialog call in all: the back press made while the gate was off is not replayed when it
    // opens.
    EXPECT_EQ(countTrace("host extiDialog ()V"), 1);
    h.tap(language);
    EXPECT_EQ(popupCount(), 1u);
}

TEST_F(HelloWorldTest, LanguageButtonOpensThePopupOnTop) {
    HelloWorld* s = start();
    runUntil(t0 + 0.6);
    h.tap(buttonPoint(s, s->language_button));
    ASSERT_EQ(popupCount(), 1u);
    // Far above the settings panel, which has 5.
    EXPECT_EQ(childrenOfType<LanguageSelection>(s).front()->getLocalZOrder(), 5000);
    EXPECT_EQ(countTrace("sound click.mp3"), 1);
}

TEST_F(HelloWorldTest, SqueezeWaitsForTheOpeningZoom) {
    // Set before start(), because the menu asks the host for the scale right away.
    hostScale = 0.9f;
    HelloWorld* s = start();
    // The zoom also drives the vertical scale, and at 0.45 s it is still near 2 - 0.9 = 1.1. A
    // squeeze running at the same time would fight it over the same value.
    runUntil(t0 + 0.45);
    EXPECT_GT(s->getScaleY(), 1.0f);
    EXPECT_GT(scaleAsks, 0) << "the host is asked at once";
    runUntil(t0 + 0.75);
    EXPECT_LT(s->getScaleY(), 1.0f);
    EXPECT_GT(s->getScaleY(), 0.9f);
    runUntil(t0 + 1.1);
    EXPECT_NEAR(s->getScaleY(), 0.9f, 1e-4f);
    // The squeeze is vertical; the width stays as it was.
    EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
}

}  // namespace
}  // namespace front_test
