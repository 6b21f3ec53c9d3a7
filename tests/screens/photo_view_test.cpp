// photo_view_test.cpp — the photo stage: its layout, the carried items, the background cycle,
// the video and camera buttons, the back key.

#include "Setting_Playarea.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "level_screen.h"
#include "photo_support.h"

namespace photo_test {
namespace {

using Layer = photo_view_playarea::StackLayer;

// Adds nothing to PhotoTest but its own suite name. Each test begins with the game's globals
// reset, and builds the stage itself, through start() or by replacing the scene.
class PhotoViewTest : public PhotoTest {};

//------------------------------------------------------------------------------------------------
// Layout
//------------------------------------------------------------------------------------------------
struct SpriteRowCase {
    // Compared with the sprite's file name, so it has to match the resource name letter for
    // letter.
    const char* picture;
    // Position within the stage, checked as an exact float and not against a tolerance.
    float x, y;
    float scale;
    // Local z order only. Rows stand in creation order, so a row with z 5 can come before one with
    // z 0.
    int z;
};

// Stack rows 1..14, then the camera, background and video buttons, in creation order.
const SpriteRowCase kSprites[] = {
    {"Dress_I Pad Size_lumorix.png", 384, 512, 1, 0},
    {"dress_Eye-White-Part_lumorix.png", 395.98f, 919.33f, 1, 0},
    {"Lence-1_Use_lumorix.png", 395.98f, 917.33f, 1, 0},
    {"dress_Character_lumorix.png", 384, 520, 1, 0},
    {"Eye-Shadow-1_Use_lumorix.png", 395.98f, 919.33f, 1, 0},
    {"Eye Lash 1_Use_lumorix.png", 397.98f, 916.34f, 0.25f, 0},
    {"Blusher-1_Use_lumorix.png", 397.98f, 889.38f, 1, 0},
    {"Lips 1_Use_lumorix.png", 395.98f, 878.40f, 0.25f, 0},
    {"Shoe 1_use_lumorix.png", 462.87f, 138.61f, 1, 0},
    {"Dress 1_Use_lumorix.png", 397.98f, 451.10f, 1, 5},
    {"Neckless-1_Use_lumorix.png", 401.97f, 790.54f, 1, 5},
    {"Braclate 1_Use_lumorix.png", 527.76f, 742.62f, 1, 7},
    {"Hair-1_Use_lumorix.png", 399.97f, 873.41f, 1, 6},
    {"Earing-1_Use_lumorix.png", 396.98f, 875.40f, 1, 10},
    {"Camera-Button_lumorix.png", 85, 750, 1, 0},
    {"Bg-Change-Button_lumorix.png", 85, 550, 1, 0},
    {"video_ads_button_lumorix.png", 720.43f, 968.25f, 0.8f, 0},
};

// Checks the freshly built stage child by child, then its members, then the squeeze. Children are
// compared in order of arrival, so the layers with raised z do not shift the rows.
TEST_F(PhotoViewTest, BuildsStackControlsPanelAndHiddenPopupInOrder) {
    photo_view_playarea* s = start();
    ASSERT_NE(s, nullptr);
    const std::vector<eng::Node*> kids = inCreationOrder(s);
    // 17 sprite rows plus the settings panel and the popup layer make 19 children. This stops the
    // test on a mismatch because the code below indexes up to kids[18].
    ASSERT_EQ(kids.size(), std::size(kSprites) + 2);
    for (size_t i = 0; i < std::size(kSprites); ++i) {
        const SpriteRowCase& row = kSprites[i];
        SCOPED_TRACE(row.picture);
        auto* sprite = dynamic_cast<eng::Sprite*>(kids[i]);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getFileName(), row.picture);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), row.x);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), row.y);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), row.scale);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), row.scale);
        EXPECT_EQ(sprite->getLocalZOrder(), row.z);
        // Only the first 14 children belong to the stack; rows 14 to 16 are the buttons, which are
        // checked by their own members below.
        if (i < photo_view_playarea::kStackLayerCount) {
            EXPECT_EQ(s->stack[i], sprite);
        }
    }
    EXPECT_EQ(s->background, s->stack[Layer::kBackgroundLayer]);
    EXPECT_EQ(s->camera_button, kids[14]);
    EXPECT_EQ(s->background_button, kids[15]);
    EXPECT_EQ(s->video_button, kids[16]);

    // The panel is the global one, then the popup layer: empty and at scale 0.
    EXPECT_EQ(kids[17], ::Setting_Playarea1);
    // The class keyword makes the name mean the type even where a variable or function of the same
    // name hides it.
    ASSERT_NE(dynamic_cast<class Setting_Playarea*>(kids[17]), nullptr);
    EXPECT_EQ(kids[17]->getLocalZOrder(), 10);
    EXPECT_EQ(kids[18], s->popup_layer);
    EXPECT_EQ(s->popup_layer->getLocalZOrder(), 10);
    EXPECT_EQ(s->popup_layer->getScaleX(), 0.0f);
    EXPECT_EQ(s->popup_layer->getScaleY(), 0.0f);
    EXPECT_EQ(s->popup_layer->getChildrenCount(), 0u);
    EXPECT_EQ(s->background_number, 0);
    EXPECT_EQ(s->star_burst, nullptr);
    EXPECT_EQ(s->captured_picture, nullptr);
    EXPECT_EQ(s->phone_frame, nullptr);

    // The popup stays at scale 0 and the squeeze is the stage's: 0.3 s, from the top.
    hostScale = 0.9f;
    // 0.5 s outlasts the 0.3 s squeeze, so the scale has settled at the host's 0.9 when it is
    // read.
    h.seconds(0.5);
    EXPECT_FLOAT_EQ(s->getScaleY(), 0.9f);
    EXPECT_EQ(s->popup_layer->getScaleX(), 0.0f);
}

//------------------------------------------------------------------------------------------------
// Carried item numbers
//------------------------------------------------------------------------------------------------
// The carried layers and the name of their item `n`.
struct CarriedLayer {
    // Index into the stage's stack array.
    Layer layer;
    // Points at the game's global itself, so a test can write the number that the next build
    // reads.
    int* carried;
    // A printf format with exactly one %d; spacing, dashes and case differ between the layers.
    const char* pattern;
};
// Eleven of the fourteen stack layers. The backdrop, the eye whites and the character have no
// carried number and are left out.
const CarriedLayer kCarried[] = {
    {Layer::kLens, &pass_lence_count, "Lence-%d_Use_lumorix.png"},
    {Layer::kEyeShadow, &pass_shadow_count, "Eye-Shadow-%d_Use_lumorix.png"},
    {Layer::kEyeLash, &pass_lash_count, "Eye Lash %d_Use_lumorix.png"},
    {Layer::kBlusher, &pass_blush_count, "Blusher-%d_Use_lumorix.png"},
    {Layer::kLips, &pass_lips_count, "Lips %d_Use_lumorix.png"},
    {Layer::kShoes, &pass_shoes_count, "Shoe %d_use_lumorix.png"},
    {Layer::kDress, &pass_dress_count, "Dress %d_Use_lumorix.png"},
    {Layer::kNecklace, &pass_neckles_count, "Neckless-%d_Use_lumorix.png"},
    {Layer::kBracelet, &pass_braclate_count, "Braclate %d_Use_lumorix.png"},
    {Layer::kHair, &pass_hair_count, "Hair-%d_Use_lumorix.png"},
    {Layer::kEarrings, &pass_earing_count, "Earing-%d_Use_lumorix.png"},
};

// The pattern is used as the format string, so it must take one int and nothing else. A result
// over 127 characters would be cut off.
std::string named(const char* pattern, int n) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Numbers are read while the scene is built, so each case sets them first, then builds a new stage
// and plays one frame to bring it up.
TEST_F(PhotoViewTest, CarriedItemNumbersChooseEachLayersPicture) {
    // 0 is "none chosen" and shows item 1; items 1..10 show as chosen.
    const struct {
        int carried;
        int shown;
    } kCases[] = {{0, 1}, {10, 10}, {3, 3}, {1, 1}, {9, 9}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.carried);
        // All layers get the same number here, which cannot show a layer reading its neighbour's;
        // the mixed numbers after the loop do that.
        for (const CarriedLayer& l : kCarried) *l.carried = c.carried;
        eng::Director::get()->replaceScene(photo_view_playarea::createScene());
        h.frame();
        photo_view_playarea* s = screen();
        ASSERT_NE(s, nullptr);
        for (const CarriedLayer& l : kCarried) EXPECT_EQ(s->stack[l.layer]->getFileName(), named(l.pattern, c.shown));
    }
    // Each layer reads its own number.
    pass_dress_count = 4;
    pass_lips_count = 7;
    eng::Director::get()->replaceScene(photo_view_playarea::createScene());
    h.frame();
    EXPECT_EQ(screen()->stack[Layer::kDress]->getFileName(), "Dress 4_Use_lumorix.png");
    EXPECT_EQ(screen()->stack[Layer::kLips]->getFileName(), "Lips 7_Use_lumorix.png");
    // Hair was not set again, so it still has the 9 of the loop's last case, while dress and lips
    // moved to 4 and 7.
    EXPECT_EQ(screen()->stack[Layer::kHair]->getFileName(), "Hair-9_Use_lumorix.png");
}

//------------------------------------------------------------------------------------------------
// Background button
//------------------------------------------------------------------------------------------------
TEST_F(PhotoViewTest, BackgroundCyclesFiveBackdropsWithABurstEveryTap) {
    photo_view_playarea* s = start();
    // Taken once and reused, so the later taps need the button to stay under this point while it
    // is scaled.
    const eng::Vec2 button = centreOf(s->background_button);
    const struct {
        const char* picture;
        // The value after the tap, which is the tap count modulo 5: the fifth backdrop leaves 0
        // and the sixth tap gives 1 again.
        int number;
    } kTaps[] = {
        {"Main-BG-1_lumorix.png", 1}, {"Main-BG-2_lumorix.png", 2}, {"Main-BG-3_lumorix.png", 3},
        {"Main-BG-4_lumorix.png", 4}, {"Main-BG-5_lumorix.png", 0}, {"Main-BG-1_lumorix.png", 1},
    };
    size_t tapCount = 0;
    for (const auto& tap : kTaps) {
        SCOPED_TRACE(tap.picture);
        // Counting from here keeps the sounds and gate events of earlier taps out of this tap's
        // counts.
        const size_t mark = traceMark();
        h.tap(button);
        ++tapCount;
        EXPECT_EQ(s->background->getFileName(), tap.picture);
        EXPECT_EQ(s->background_number, tap.number);
        EXPECT_FLOAT_EQ(s->background_button->getScaleX(), 0.9f);
        EXPECT_FLOAT_EQ(s->background_button->getScaleY(), 0.9f);
        EXPECT_EQ(countTrace("sound texture_change.mp3", mark), 1);
        EXPECT_EQ(countTrace("gate off", mark), 1);

        // One more burst each tap, at the centre above the stack; earlier ones stay.
        const auto all = bursts();
        // Must stop the test on a mismatch, since back() on an empty vector is undefined.
        ASSERT_EQ(all.size(), tapCount);
        // bursts() sorts oldest first, so the last one is this tap's, and star_burst has to follow
        // the newest.
        EXPECT_EQ(all.back(), s->star_burst);
        EXPECT_EQ(s->star_burst->dumpName(), kStarBurst);
        EXPECT_EQ(s->star_burst->getPosition(), eng::Vec2(384, 512));
        EXPECT_FLOAT_EQ(s->star_burst->getScaleX(), 1.0f);
        EXPECT_EQ(s->star_burst->getLocalZOrder(), 5);
        // The tap shut input for 0.8 s; without this wait the next tap would be lost and the cycle
        // would stall.
        h.seconds(0.8);
    }
    // The backdrop keeps the size of the first picture.
    EXPECT_EQ(s->background->getContentSize(), eng::Size(768, 1024));
    EXPECT_NE(s->background->getFileName(), "Dress_I Pad Size_lumorix.png");
}

// The two buttons that shut input for a moment.
struct GateCase {
    const char* name;
    // A pointer to member, since the stage is rebuilt for each row and a plain sprite pointer
    // would belong to the previous one.
    eng::Sprite* photo_view_playarea::*button;
    const char* sound;
    // Also tells the rows apart when the background sound is counted during the gate.
    const char* hostCall;  // or null
};
const GateCase kGateCases[] = {
    {"video", &photo_view_playarea::video_button, "sound click.mp3", "host displayVideoAds ()V"},
    {"background", &photo_view_playarea::background_button, "sound texture_change.mp3", nullptr},
};

TEST_F(PhotoViewTest, VideoAndBackgroundButtonsShutInputForPointEightSeconds) {
    for (const GateCase& c : kGateCases) {
        SCOPED_TRACE(c.name);
        eng::Director::get()->replaceScene(photo_view_playarea::createScene());
        h.frame();
        photo_view_playarea* s = screen();
        const size_t mark = traceMark();
        h.down(centreOf(s->*c.button));
        h.frame();
        // The finger is still down here: the press shuts input, not the release.
        EXPECT_FALSE(inputOn());
        EXPECT_EQ(countTrace(c.sound, mark), 1);
        if (c.hostCall) {
            EXPECT_EQ(countTrace(c.hostCall, mark), 1);
        }
        const double shut = h.time() - eng::testing::Harness::kFrame;  // the handler ran before the frame's step
        h.up(centreOf(s->*c.button));

        // Taps during the gate are lost, the back key too.
        h.tap(centreOf(s->background_button));
        h.back();
        // The mark lies before the first press. The background row therefore counts its own press,
        // 1, and the video row 0; a tap that got through the gate would add one to either.
        EXPECT_EQ(countTrace("sound texture_change.mp3", mark), c.hostCall ? 0 : 1);
        EXPECT_FALSE(h.hasLog("You pressed back button"));

        while (!inputOn() && h.time() - shut < 2.0) h.frame();
        // The loop gives up after 2 s, so a gate that stays shut fails here instead of hanging the
        // test. The tight tolerance asks for the reopening on the very frame that reaches 0.8 s.
        EXPECT_NEAR(h.time() - shut, 0.8, 1e-6);
        h.clearRecords();
    }
}

//------------------------------------------------------------------------------------------------
// Camera button
//------------------------------------------------------------------------------------------------
// The press asks for the capture with a timer of 0 s, which runs after the input of the frame
// the touch comes in: that frame draws and saves the picture.
TEST_F(PhotoViewTest, CameraAsksForAnAdvertAndTakesThePictureInTheNextFrame) {
    photo_view_playarea* s = start();
    const size_t mark = traceMark();
    h.down(centreOf(s->camera_button));
    h.frame();
    EXPECT_EQ(countTrace("host AppLovin_FullAd ()V", mark), 1);
    EXPECT_EQ(countTrace("sound camera_Click.wav", mark), 1);
    // Unlike the video and background buttons, the camera leaves input open.
    EXPECT_EQ(countTrace("gate off", mark), 0);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(countTrace(std::string("save ") + kSaved, mark), 1);
    EXPECT_NE(s->captured_picture, nullptr);
    EXPECT_TRUE(std::filesystem::exists(h.writableDir() + "/" + kSaved));
    h.up(centreOf(s->camera_button));
    h.frame(2);
    // Still one save after the release and two more frames: the capture timer fires once per
    // press.
    EXPECT_EQ(countTrace(std::string("save ") + kSaved, mark), 1);
}

TEST_F(PhotoViewTest, CameraFoldsAnOpenSettingsPanelLikeItsOwnButton) {
    photo_view_playarea* s = start();
    class Setting_Playarea* panel = ::Setting_Playarea1;
    ASSERT_NE(panel, nullptr);

    // Folded: the camera leaves the panel alone.
    size_t mark = traceMark();
    tapNode(s->camera_button);
    EXPECT_FALSE(panel->panel_open);
    EXPECT_EQ(countTrace("sound tap_sound.mp3", mark), 0);
    // Lets the popup grow to full size. Tap points come from a node's box on the screen, so the
    // close button can only be hit once the popup is up.
    h.seconds(1.5);
    tapNode(s->popup_item[photo_view_playarea::kCloseButton]);
    h.seconds(1.0);

    tapNode(panel->settings_item);
    // The last fan button arrives 1.3 s after the press, so the fan is fully open by now.
    h.seconds(1.5);
    ASSERT_TRUE(panel->panel_open);
    // Marked again so that the tap sound of opening the panel is not counted as the camera's.
    mark = traceMark();
    tapNode(s->camera_button);
    EXPECT_FALSE(panel->panel_open);
    EXPECT_EQ(countTrace("sound tap_sound.mp3", mark), 1);
    // Folded back onto the corner, the settings button upright again.
    h.seconds(1.5);
    // Menus are indexed by tag, starting at 1, and 60, 960 is the stage panel's folded point.
    for (int tag = 1; tag <= 5; ++tag) {
        EXPECT_NEAR(panel->button_menu[tag]->getPositionX(), 60.0f, 0.01f);
        EXPECT_NEAR(panel->button_menu[tag]->getPositionY(), 960.0f, 0.01f);
    }
    // Opening turned the button by 180 degrees and folding by another half turn, which reads as 0
    // again.
    EXPECT_NEAR(panel->settings_item->getRotation(), 0.0f, 0.01f);
}

//------------------------------------------------------------------------------------------------
// Other input
//------------------------------------------------------------------------------------------------
TEST_F(PhotoViewTest, TouchAwayFromTheControlsAndOtherKeysDoNothing) {
    photo_view_playarea* s = start();
    const size_t mark = traceMark();
    h.tap({600, 300});
    h.key(4);
    h.frame();
    // Everything traced since the mark must be the squeeze's question to the host; a sound, a save
    // or any other host call fails.
    for (size_t i = mark; i < h.traces().size(); ++i) {
        const std::string& t = h.traces()[i];
        EXPECT_TRUE(t.rfind("host getScaleLevel", 0) == 0) << t;
    }
    EXPECT_EQ(s->background_number, 0);
    EXPECT_EQ(s->captured_picture, nullptr);
    // The touch did reach the stage, which logs its point; it just set nothing off.
    EXPECT_TRUE(h.hasLog("x= 600.000000  y = 300.000000"));
    EXPECT_EQ(h.screen<photo_view_playarea>(), s);
}

// With input open the key is logged and acted on, whereas the gate test shows the same key dropped
// while input is shut.
TEST_F(PhotoViewTest, BackKeyReturnsToTheLevelScreen) {
    start();
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

// The screen changes 0.5 s after the menu press, while the 0.8 s gate is still running, so input
// has to come back on through the leaving itself.
TEST_F(PhotoViewTest, LeavingThroughThePanelWhileInputIsShutLeavesInputOn) {
    photo_view_playarea* s = start();
    class Setting_Playarea* panel = ::Setting_Playarea1;
    tapNode(panel->settings_item);
    h.seconds(1.5);
    // This tap has to come before the background one, which shuts input and would make it lost.
    tapNode(panel->button_item[2]);  // the menu button: level screen 0.5 s later
    tapNode(s->background_button);   // shuts input for 0.8 s
    EXPECT_FALSE(inputOn());
    // Long enough for the screen change at 0.5 s but short of the gate's 0.8 s, so open input
    // below cannot come from the gate simply running out.
    h.seconds(0.6);
    ASSERT_NE(h.screen<level_screen>(), nullptr);
    EXPECT_TRUE(inputOn());
    // The photo view's panel went with it.
    EXPECT_EQ(::Setting_Playarea1, nullptr);
}

}  // namespace
}  // namespace photo_test
