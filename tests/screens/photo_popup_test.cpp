// photo_popup_test.cpp — the photo view's capture and its popup: what the popup holds, how it
// grows and shrinks, its buttons, and that it keeps touches from the stage while it is open.

#include <sys/stat.h>

#include "Setting_Playarea.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "level_screen.h"
#include "photo_support.h"

namespace photo_test {
namespace {

using Button = photo_view_playarea::PopupButton;

// Takes photos on the running stage and checks what follows: the nodes of the popup, its timed
// growth and shrinking, the file written and the host calls of its buttons. capture() returns the
// time of the shot, so a test can step to exact moments, while openPopup() ends with the popup at
// full size. Checks of a single tap count traces from a traceMark() taken before it. An open popup
// keeps touches from the camera button, so a second photo needs the popup closed first, or still
// at scale 0.
class PhotoPopupTest : public PhotoTest {
protected:
    // Every file in the writable folder but the settings store.
    std::vector<std::string> savedFiles() const {
        std::vector<std::string> out;
        // The iterator does not enter subfolders and gives the names in no fixed order, so the
        // result can be compared directly only with lists of at most one name, as the tests here
        // do.
        for (const auto& e : std::filesystem::directory_iterator(h.writableDir())) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // It also skips companion files whose names begin with the store's name, such as
            // settings.sqlite-journal.
            if (name.rfind("settings.sqlite", 0) != 0) out.push_back(name);
        }
        return out;
    }
};

//------------------------------------------------------------------------------------------------
// What the capture builds
//------------------------------------------------------------------------------------------------
struct ButtonCase {
    // Also the index into the stage's popup_menu and popup_item.
    Button button;
    const char* picture;
    float x, y;
    float scale;
    int z;
};
// The rows stand in the order in which the capture makes the buttons, because the test below pairs
// row i with child 2 + i. A button added to the popup needs its row at the matching place.
const ButtonCase kButtons[] = {
    {Button::kDimming, "black_bg_lumorix.png", 384, 512, 10, 0},
    {Button::kLevelButton, "Menu-Button_lumorix.png", 100, 900, 0.8f, 0},
    {Button::kFacebookButton, "FaceBook_sharing_lumorix.png", 260, 280, 0.8f, 500},
    {Button::kPopupVideoButton, "video_ads_button_lumorix.png", 390, 280, 0.8f, 500},
    {Button::kTwitterButton, "Twitter_sharing_lumorix.png", 510, 280, 0.8f, 500},
    {Button::kCloseButton, "Setting_close_lumorix.png", 610, 950, 0.5f, 0},
};

TEST_F(PhotoPopupTest, CaptureShowsTheUprightPictureInAFrameAndSixButtons) {
    photo_view_playarea* s = start();
    capture();
    // Order of making, not of drawing: picture at 0, frame at 1, buttons from 2.
    const std::vector<eng::Node*> kids = inCreationOrder(s->popup_layer);
    // 2 + 6 = 8 children. It is an ASSERT because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(kids.size(), 2 + std::size(kButtons));

    // The picture: the off-screen target's texture, flipped upright, at plain coordinates.
    eng::Sprite* picture = s->captured_picture;
    ASSERT_EQ(kids[0], picture);
    ASSERT_NE(picture->getTexture(), nullptr);
    EXPECT_TRUE(picture->getTexture()->isBottomUp());
    EXPECT_EQ(picture->getTexture()->pixelSize(), eng::Size(768, 1024));
    EXPECT_TRUE(picture->isFlippedY());
    EXPECT_FALSE(picture->isFlippedX());
    EXPECT_EQ(picture->getPosition(), eng::Vec2(384, 540));
    // The two scales differ, so the 768 x 1024 picture is drawn 384 wide and about 696 high,
    // narrower in proportion than the stage.
    EXPECT_FLOAT_EQ(picture->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 0.68f);
    EXPECT_EQ(picture->getLocalZOrder(), 500);

    eng::Sprite* frame = s->phone_frame;
    ASSERT_EQ(kids[1], frame);
    EXPECT_EQ(frame->getFileName(), "IPhone_6S_Rose_Gold_lumorix.png");
    EXPECT_EQ(frame->getPosition(), eng::Vec2(384, 550));
    EXPECT_FLOAT_EQ(frame->getScaleX(), 0.55f);
    EXPECT_FLOAT_EQ(frame->getScaleY(), 0.55f);
    EXPECT_EQ(frame->getLocalZOrder(), 500);
    // Over the picture: same z, added later.
    EXPECT_GT(frame->getArrivalOrder(), picture->getArrivalOrder());

    for (size_t i = 0; i < std::size(kButtons); ++i) {
        const ButtonCase& c = kButtons[i];
        SCOPED_TRACE(c.picture);
        // Each button is a menu of its own with a single item. Place and z order are set on the
        // menu, scale and opacity on the item, so the checks below are split between the two.
        auto* menu = dynamic_cast<eng::Menu*>(kids[2 + i]);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu, s->popup_menu[c.button]);
        ASSERT_EQ(menu->getChildrenCount(), 1u);
        EXPECT_EQ(menu->getChildren()[0], s->popup_item[c.button]);
        eng::ImageMenuItem* item = s->popup_item[c.button];
        EXPECT_EQ(item->getNormalImage()->getFileName(), c.picture);
        ASSERT_NE(item->getSelectedImage(), nullptr);
        EXPECT_EQ(item->getSelectedImage()->getFileName(), c.picture);
        EXPECT_EQ(menu->getPosition(), eng::Vec2(c.x, c.y));
        EXPECT_FLOAT_EQ(item->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(item->getScaleY(), c.scale);
        EXPECT_EQ(menu->getLocalZOrder(), c.z);
        // Only the dimming is see-through, at 150 of 255, or about 59 percent.
        EXPECT_EQ(item->getOpacity(), c.button == Button::kDimming ? 150 : 255);
    }

    // What the photo leaves out is back on the stage at once.
    EXPECT_TRUE(s->camera_button->isVisible());
    EXPECT_TRUE(s->background_button->isVisible());
    EXPECT_TRUE(::Setting_Playarea1->isVisible());
    EXPECT_TRUE(s->video_button->isVisible());
}

TEST_F(PhotoPopupTest, PopupWaitsHalfASecondThenGrowsPastFullSizeAndSettles) {
    photo_view_playarea* s = start();
    // The clock value of the shot; the steps below are measured from it.
    const double taken = capture();
    // Seconds after the capture and the popup's scale then.
    const struct {
        double at;
        float scale;
    } kSteps[] = {{0.25, 0.0f}, {0.5, 0.0f}, {0.7, 1.1f}, {0.9, 0.9f}, {1.1, 1.0f}, {2.0, 1.0f}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.at);
        // The frames still to run are worked out from the current clock each time, so rounding
        // does not add up from step to step. For the second step the clock stands near taken +
        // 0.25, which leaves about 0.25 s to divide by the frame length. lround absorbs the
        // floating point error that a plain cast would turn into a missing frame.
        h.frame(static_cast<int>(std::lround((taken + step.at - h.time()) / eng::testing::Harness::kFrame)));
        // The samples fall on the ends of the moves: nothing until 0.5 s, then 1.1, 0.9 and 1.0 at
        // intervals of 0.2 s. The one at 2.0 s shows that the scale stays put afterwards.
        EXPECT_NEAR(s->popup_layer->getScaleX(), step.scale, 1e-3);
        EXPECT_NEAR(s->popup_layer->getScaleY(), step.scale, 1e-3);
    }
}

TEST_F(PhotoPopupTest, SavedPictureIsWrittenOnTheCaptureFrameAndEachCaptureReplacesIt) {
    photo_view_playarea* s = start();
    const std::string path = h.writableDir() + "/" + kSaved;
    openPopup();
    EXPECT_EQ(countTrace(std::string("save ") + kSaved), 1);
    // The word struct is needed here, because stat is also the name of the function called on the
    // next line.
    struct stat first {};
    ASSERT_EQ(stat(path.c_str(), &first), 0);

    tapNode(s->popup_item[Button::kCloseButton]);
    // Longer than the 0.6 s the popup takes to shrink, so that the camera button can be reached
    // again.
    h.seconds(1.0);
    openPopup();
    // Counted without a mark, so this is the total of both shots.
    EXPECT_EQ(countTrace(std::string("save ") + kSaved), 2);
    // One file, put in place by renaming a finished one over it.
    EXPECT_EQ(savedFiles(), std::vector<std::string>{kSaved});
    struct stat second {};
    ASSERT_EQ(stat(path.c_str(), &second), 0);
    // A finished file renamed over the old one existed beside it for a moment, so it must have
    // another inode number. Writing into the old file would keep the number and fail here.
    EXPECT_NE(first.st_ino, second.st_ino);
}

TEST_F(PhotoPopupTest, APictureThatCannotBeSavedLeavesNoOlderOneAndThePopupStillOpens) {
    photo_view_playarea* s = start();
    const std::string path = h.writableDir() + "/" + kSaved;
    openPopup();
    // Without a first photo on disk, the check further down that the file is gone would prove
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(path));
    tapNode(s->popup_item[Button::kCloseButton]);
    h.seconds(1.0);

    // The data folder fills up: the host must not find the first photo and share it as this one.
    h.render().failSavesWith("No space left on device");
    // Drops the records of the first photo, whose save trace would otherwise be counted below,
    // where 0 is expected.
    h.clearRecords();
    openPopup();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(savedFiles(), std::vector<std::string>{});
    EXPECT_EQ(countTrace(std::string("save ") + kSaved), 0);
    int lines = 0;
    // The comparison is done before the addition, so each matching line adds 1. One failed save
    // must give exactly one line.
    for (const std::string& l : h.logs()) lines += l.find("cannot save picture") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // The popup opened all the same, with the picture the player just took.
    EXPECT_NEAR(s->popup_layer->getScaleX(), 1.0f, 1e-3);
    ASSERT_NE(s->captured_picture, nullptr);
    ASSERT_NE(s->popup_item[Button::kFacebookButton], nullptr);
}

//------------------------------------------------------------------------------------------------
// While the popup is open
//------------------------------------------------------------------------------------------------
TEST_F(PhotoPopupTest, OpenPopupKeepsTouchesFromTheStageButNotTheBackKey) {
    photo_view_playarea* s = start();
    openPopup();
    const size_t mark = traceMark();
    // These controls still have their places under the popup. Each is tapped where it would be hit
    // if the popup let the touch through.
    const eng::Node* controls[] = {s->camera_button, s->background_button, s->video_button,
                                   ::Setting_Playarea1->settings_item};
    for (const eng::Node* control : controls) {
        tapNode(control);
        h.seconds(0.1);
    }
    // A point away from the controls above. Had the stage taken this touch, it would have logged
    // the coordinates looked for below.
    h.tap({700, 100});
    for (size_t i = mark; i < h.traces().size(); ++i) {
        const std::string& t = h.traces()[i];
        // The one kind of trace allowed while the popup covers the stage. A sound, a gate change
        // or another host call after the mark fails the test.
        EXPECT_TRUE(t.rfind("host getScaleLevel", 0) == 0) << t;
    }
    EXPECT_EQ(s->background_number, 0);
    EXPECT_FALSE(::Setting_Playarea1->panel_open);
    EXPECT_FALSE(h.hasLog("x= 700.000000  y = 100.000000"));

    // The back key does not go through the popup's touch handling, so it works without closing the
    // popup first.
    h.back();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

// A popup button, the host call it makes and the bridge's line for it (or null), and whether it
// clicks.
struct PopupTapCase {
    Button button;
    // Null where the tap must reach no host method, as for the dimming.
    const char* hostCall;
    const char* logLine;
    bool clicks;
};
const PopupTapCase kPopupTaps[] = {
    {Button::kFacebookButton, "host shareFb ()V", "ShareFb", true},
    {Button::kTwitterButton, "host shareTwitter ()V", "shareTwitter", true},
    {Button::kPopupVideoButton, "host displayVideoAds ()V", "showVideo", true},
    {Button::kDimming, nullptr, nullptr, false},
};

TEST_F(PhotoPopupTest, ShareAndVideoButtonsClickAndCallTheHostWithoutShuttingInput) {
    photo_view_playarea* s = start();
    openPopup();
    // The cases share one popup that is not opened again, so each of them relies on the one before
    // having left it open.
    for (const PopupTapCase& c : kPopupTaps) {
        SCOPED_TRACE(c.button);
        const size_t mark = traceMark();
        eng::Vec2 at = centreOf(s->popup_item[c.button]);
        if (c.button == Button::kDimming) at = {700, 100};  // a corner no other button covers
        // Log lines are counted from here, so that the lines of earlier cases do not count for
        // this one.
        const int logsBefore = static_cast<int>(h.logs().size());
        h.tap(at);
        EXPECT_EQ(countTrace("sound click.mp3", mark), c.clicks ? 1 : 0);
        if (c.logLine) {
            EXPECT_EQ(std::count(h.logs().begin() + logsBefore, h.logs().end(), c.logLine), 1);
        }
        for (const PopupTapCase& other : kPopupTaps)
            if (other.hostCall) {
                // This compares the addresses of the strings, not their text. It works because
                // both loops walk the same table: a row's pointer equals itself, and every other
                // row must show no call. For the dimming c.hostCall is null, so 0 is expected
                // throughout.
                EXPECT_EQ(countTrace(other.hostCall, mark), other.hostCall == c.hostCall ? 1 : 0);
            }
        EXPECT_EQ(countTrace("gate off", mark), 0);
        EXPECT_TRUE(inputOn());
        // The popup stays open.
        EXPECT_FLOAT_EQ(s->popup_layer->getScaleX(), 1.0f);
        EXPECT_NE(s->captured_picture, nullptr);
    }
}

TEST_F(PhotoPopupTest, BothVideoButtonsCallTheHostButOnlyTheStagesShutsInput) {
    photo_view_playarea* s = start();
    size_t mark = traceMark();
    tapNode(s->video_button);
    EXPECT_EQ(countTrace("host displayVideoAds ()V", mark), 1);
    // The stage's button shuts input along with the call. The popup's button makes the same call
    // below and must leave the gate alone.
    EXPECT_EQ(countTrace("gate off", mark), 1);
    // Gives the gate time to open again. While it is shut, the tap on the camera that opens the
    // popup would not get through.
    h.seconds(1.0);
    ASSERT_TRUE(inputOn());

    openPopup();
    mark = traceMark();
    tapNode(s->popup_item[Button::kPopupVideoButton]);
    EXPECT_EQ(countTrace("host displayVideoAds ()V", mark), 1);
    EXPECT_EQ(countTrace("gate off", mark), 0);
}

TEST_F(PhotoPopupTest, LevelButtonClicksAndReturnsToTheLevelScreen) {
    photo_view_playarea* s = start();
    openPopup();
    const size_t mark = traceMark();
    tapNode(s->popup_item[Button::kLevelButton]);
    EXPECT_EQ(countTrace("sound click.mp3", mark), 1);
    EXPECT_EQ(countTrace("scene level_screen", mark), 1);
    // After the tap only the harness is asked, not `s`, whose screen has been replaced.
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

//------------------------------------------------------------------------------------------------
// Closing and taking another picture
//------------------------------------------------------------------------------------------------
TEST_F(PhotoPopupTest, CloseShrinksDropsPictureAndFrameAndClearsTheDimming) {
    photo_view_playarea* s = start();
    openPopup();
    // The next capture puts a new item into popup_item, so the first dimming can be followed only
    // through this pointer. It is still read at the end of the test, which relies on the stage
    // keeping the old node alive.
    eng::ImageMenuItem* firstDimming = s->popup_item[Button::kDimming];
    // The id is copied because closing the popup drops the sprite it is read from.
    const uint32_t firstTexture = s->captured_picture->getTexture()->backendId();

    const size_t mark = traceMark();
    // Touch down and up are sent separately, with a frame between them, so that the time the
    // shrink is measured from can be taken just before the finger lifts.
    h.down(centreOf(s->popup_item[Button::kCloseButton]));
    h.frame();
    const double closed = h.time();  // the shrink starts on the next frame, with the lifted finger
    h.up(centreOf(s->popup_item[Button::kCloseButton]));
    h.frame();
    // The close button makes no click, unlike the share, video and level buttons.
    EXPECT_EQ(countTrace("sound click.mp3", mark), 0);
    // Picture and frame go at once; the buttons stay for the shrink.
    EXPECT_EQ(s->captured_picture, nullptr);
    EXPECT_EQ(s->phone_frame, nullptr);
    // Of the eight children, the picture and the frame are gone and the six menus remain.
    EXPECT_EQ(s->popup_layer->getChildrenCount(), std::size(kButtons));
    EXPECT_EQ(h.findByImage("IPhone_6S_Rose_Gold_lumorix.png"), nullptr);
    EXPECT_EQ(firstDimming->getOpacity(), 0);

    // The shrink first swells from 1.0 to 1.1, then goes to 0.9 and then to 0, in moves of 0.2 s
    // each.
    const struct {
        double at;
        float scale;
    } kSteps[] = {{0.2, 1.1f}, {0.4, 0.9f}, {0.6, 0.0f}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.at);
        h.frame(static_cast<int>(std::lround((closed + step.at - h.time()) / eng::testing::Harness::kFrame)));
        EXPECT_NEAR(s->popup_layer->getScaleX(), step.scale, 1e-3);
    }
    h.seconds(0.2);

    // The stage takes touches again.
    tapNode(s->background_button);
    // The picture changes only if the tap reached the background button, which shows that the
    // shrunken popup no longer takes touches.
    EXPECT_EQ(s->background->getFileName(), "Main-BG-1_lumorix.png");
    h.seconds(1.0);

    // A fresh picture in a fresh frame over a fresh dimming; the old dimming stays clear.
    openPopup();
    ASSERT_NE(s->captured_picture, nullptr);
    ASSERT_NE(s->phone_frame, nullptr);
    EXPECT_NE(s->captured_picture->getTexture()->backendId(), firstTexture);
    EXPECT_NE(s->popup_item[Button::kDimming], firstDimming);
    EXPECT_EQ(s->popup_item[Button::kDimming]->getOpacity(), 150);
    EXPECT_EQ(firstDimming->getOpacity(), 0);
    // Exactly one, so the first frame was removed and not just hidden behind the new one.
    EXPECT_EQ(h.findAllByImage("IPhone_6S_Rose_Gold_lumorix.png").size(), 1u);
    EXPECT_NEAR(s->popup_layer->getScaleX(), 1.0f, 1e-3);
}

TEST_F(PhotoPopupTest, SecondShotBeforeThePopupOpensReplacesTheFirstPicture) {
    photo_view_playarea* s = start();
    capture();
    eng::ImageMenuItem* firstDimming = s->popup_item[Button::kDimming];
    // Falls within the half second before the popup starts to grow.
    h.seconds(0.2);
    capture();  // the popup is still at scale 0, so the camera is in reach
    EXPECT_EQ(countTrace(std::string("save ") + kSaved), 2);
    EXPECT_EQ(h.findAllByImage("IPhone_6S_Rose_Gold_lumorix.png").size(), 1u);
    int pictures = 0;
    for (eng::Node* n : s->popup_layer->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n);
        // The photo does not come from a picture file, so it is recognised by its bottom-up
        // texture, as an off-screen target makes it. Menus fail the cast and are skipped, and the
        // texture is tested for null before it is asked.
        if (sprite && sprite->getTexture() && sprite->getTexture()->isBottomUp()) ++pictures;
    }
    EXPECT_EQ(pictures, 1);
    // The first dimming must be cleared by the second shot itself, as the popup was not closed in
    // between. Two at 150 would darken the stage twice.
    EXPECT_EQ(firstDimming->getOpacity(), 0);
    EXPECT_EQ(s->popup_item[Button::kDimming]->getOpacity(), 150);
    // More than the 1.1 s from a shot to the settled popup, counted from the second one.
    h.seconds(1.5);
    EXPECT_NEAR(s->popup_layer->getScaleX(), 1.0f, 1e-3);
}

}  // namespace
}  // namespace photo_test
