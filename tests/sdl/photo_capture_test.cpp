// photo_capture_test.cpp — the photo view's saved picture and its popup, pixel by pixel, on the
// SDL backend headless.
//
// The stage runs on flat-coloured stand-ins for its pictures, so every part can be told apart in
// the saved file: a grey backdrop, blue and cyan backgrounds, a magenta girl, a red camera
// button, a green background button, a white video button, an orange settings panel, a dark
// ring of a phone frame and yellow stars.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "eng/director.h"
#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "globals.h"
#include "host.h"
#include "photo_view_playarea.h"
#include "saved_photo.h"
#include "sdl_support.h"
#include "test_reset.h"

namespace {

using sdltest::pixel;

struct Colour {
    int r, g, b;
};

constexpr Colour kBackdrop{128, 128, 128};
constexpr Colour kFirstBackground{0, 0, 200};
constexpr Colour kSecondBackground{0, 200, 200};
constexpr Colour kGirl{255, 0, 255};
constexpr Colour kCamera{255, 0, 0};
constexpr Colour kBackgroundButton{0, 255, 0};
constexpr Colour kVideo{255, 255, 255};
constexpr Colour kPanel{255, 128, 0};
constexpr Colour kFrame{60, 40, 40};

// A flat picture; with a border it is a ring of that width around a transparent middle.
struct StandIn {
    const char* file;
    int w, h;
    Colour colour;
    int border;
};
const StandIn kStandIns[] = {
    {"Dress_I Pad Size_lumorix.png", 768, 1024, kBackdrop, 0},
    {"Main-BG-1_lumorix.png", 768, 1024, kFirstBackground, 0},
    {"Main-BG-2_lumorix.png", 768, 1024, kSecondBackground, 0},
    {"Main-BG-3_lumorix.png", 768, 1024, {100, 50, 0}, 0},
    {"Main-BG-4_lumorix.png", 768, 1024, {50, 100, 0}, 0},
    {"Main-BG-5_lumorix.png", 768, 1024, {100, 100, 50}, 0},
    {"dress_Character_lumorix.png", 200, 600, kGirl, 0},
    {"Camera-Button_lumorix.png", 100, 100, kCamera, 0},
    {"Bg-Change-Button_lumorix.png", 100, 100, kBackgroundButton, 0},
    {"video_ads_button_lumorix.png", 80, 80, kVideo, 0},
    {"Setting-Button_lumorix.png", 80, 80, kPanel, 0},
    {"Menu-Button_lumorix.png", 80, 80, kPanel, 0},
    {"Sound-On.png", 80, 80, kPanel, 0},
    {"Sound-Off.png", 80, 80, kPanel, 0},
    {"main_Share-Button_lumorix.png", 80, 80, kPanel, 0},
    {"More_lumorix.png", 80, 80, kPanel, 0},
    {"IPhone_6S_Rose_Gold_lumorix.png", 800, 1400, kFrame, 24},
    {"black_bg_lumorix.png", 80, 110, {0, 0, 0}, 0},
    {"FaceBook_sharing_lumorix.png", 60, 60, {0, 0, 255}, 0},
    {"Twitter_sharing_lumorix.png", 60, 60, {0, 160, 255}, 0},
    {"Setting_close_lumorix.png", 60, 60, {90, 90, 90}, 0},
    {"photo_test_star.png", 16, 16, {255, 255, 0}, 0},
};

// Yellow stars that stay where they are born, within 150 units of the centre.
constexpr const char* kStarBurst = R"(<plist><dict>
<key>emitterType</key><integer>0</integer>
<key>maxParticles</key><integer>60</integer>
<key>particleLifespan</key><real>5</real>
<key>duration</key><real>2</real>
<key>startParticleSize</key><real>16</real>
<key>finishParticleSize</key><real>16</real>
<key>sourcePositionVariancex</key><real>150</real>
<key>sourcePositionVariancey</key><real>150</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>
<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>
<key>textureFileName</key><string>photo_test_star.png</string>
</dict></plist>)";

constexpr const char* kSaved = kSavedPhotoFile;

eng::sdl::Image flatPicture(const StandIn& s) {
    eng::sdl::Image img;
    img.width = s.w;
    img.height = s.h;
    img.rgba.assign(static_cast<size_t>(s.w) * s.h * 4, 0);
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const bool inside = s.border > 0 && x >= s.border && y >= s.border && x < s.w - s.border &&
                                y < s.h - s.border;
            if (inside) continue;
            uint8_t* p = img.at(x, y);
            p[0] = static_cast<uint8_t>(s.colour.r);
            p[1] = static_cast<uint8_t>(s.colour.g);
            p[2] = static_cast<uint8_t>(s.colour.b);
            p[3] = 255;
        }
    }
    return img;
}

::testing::AssertionResult looksLike(const eng::sdl::Image& image, eng::Vec2 design, Colour want,
                                     int tolerance = 8) {
    const sdltest::Rgba p = pixel(image, static_cast<int>(design.x), 1024 - static_cast<int>(design.y));
    if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
        std::abs(p.b - want.b) <= tolerance && p.a == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << design.x << ", " << design.y << ") found " << p.r << ","
                                         << p.g << "," << p.b << "," << p.a << ", wanted " << want.r << ","
                                         << want.g << "," << want.b;
}

// The stand-ins go into the SDL tests' shared resource folder, under the game's own names.
void writeStandIns() {
    static bool written = false;
    if (written) return;
    written = true;
    const std::string& dir = sdltest::resourceDir();
    for (const StandIn& s : kStandIns) ASSERT_TRUE(eng::sdl::savePng(dir + "/" + s.file, flatPicture(s)));
    std::ofstream(dir + "/Complete_Star_Blue_Particle.plist") << kStarBurst;
}

class PhotoCapture : public ::testing::Test {
protected:
    void SetUp() override {
        writeStandIns();
        resetGameForTest();
        setHostLookup(nullptr);
        engine_ = std::make_unique<sdltest::SdlEngine>();
        engine_->run(photo_view_playarea::createScene());
        stage = dynamic_cast<photo_view_playarea*>(eng::Director::get()->getRunningScene()->getChildren().front());
        ASSERT_NE(stage, nullptr);
    }
    void TearDown() override {
        engine_.reset();
        resetGameForTest();
    }

    void frames(int n) { engine_->frames(n); }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Rect r = node->getWorldBoundingBox();
        return {r.midX(), r.midY()};
    }
    void tap(const eng::Node* node) {
        const eng::Vec2 at = centreOf(node);
        eng::Director::get()->queueTouchDown(0, at);
        frames(1);
        eng::Director::get()->queueTouchUp(0, at);
        frames(1);
    }
    // Presses the camera: the picture is taken and written on the frame after the press.
    void capture() {
        const eng::Vec2 at = centreOf(stage->camera_button);
        eng::Director::get()->queueTouchDown(0, at);
        frames(2);
        eng::Director::get()->queueTouchUp(0, at);
    }
    std::string savedPath() const { return engine_->writableDir() + "/" + kSaved; }
    eng::sdl::Image saved() const {
        eng::sdl::Image image;
        std::string error;
        EXPECT_TRUE(eng::sdl::loadImage(savedPath(), &image, &error)) << error;
        return image;
    }
    // The last frame; its file is removed again, so the writable folder holds only the game's.
    eng::sdl::Image screenshot() const {
        eng::sdl::Image image = engine_->screenshot();
        std::filesystem::remove(engine_->writableDir() + "/screenshot.png");
        return image;
    }
    // Where a point of the stage appears in the popup's picture (scale 0.5 x 0.68 around (384, 540)).
    static eng::Vec2 inPicture(eng::Vec2 stagePoint) {
        return {384.0f + (stagePoint.x - 384.0f) * 0.5f, 540.0f + (stagePoint.y - 512.0f) * 0.68f};
    }

    std::unique_ptr<sdltest::SdlEngine> engine_;
    photo_view_playarea* stage = nullptr;
};

// Yellow star pixels in a square of the picture around the centre.
int starPixels(const eng::sdl::Image& image) {
    int n = 0;
    for (int y = 1024 - 662; y < 1024 - 362; ++y) {
        for (int x = 234; x < 534; ++x) {
            const sdltest::Rgba p = pixel(image, x, y);
            if (p.r > 200 && p.g > 200 && p.b < 80) ++n;
        }
    }
    return n;
}

TEST_F(PhotoCapture, SavedPictureShowsTheStageButNeverItsControls) {
    tap(stage->background_button);
    seconds(0.9);  // the stars are out, the touch gate open again
    capture();
    ASSERT_TRUE(std::filesystem::exists(savedPath()));

    // A 768 x 1024 PNG with an alpha channel (colour type 6).
    std::ifstream file(savedPath(), std::ios::binary);
    char header[26] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(header[25], 6);
    const eng::sdl::Image image = saved();
    ASSERT_EQ(image.width, 768);
    ASSERT_EQ(image.height, 1024);

    EXPECT_TRUE(looksLike(image, {650, 150}, kFirstBackground));
    EXPECT_TRUE(looksLike(image, {384, 300}, kGirl));
    EXPECT_TRUE(looksLike(image, centreOf(stage->video_button), kVideo));
    EXPECT_GT(starPixels(image), 50);
    // Where the controls stand, the picture shows the background.
    EXPECT_TRUE(looksLike(image, centreOf(stage->camera_button), kFirstBackground));
    EXPECT_TRUE(looksLike(image, centreOf(stage->background_button), kFirstBackground));
    EXPECT_TRUE(looksLike(image, {60, 960}, kFirstBackground));

    // The screen drawn on the same frame still shows them.
    const eng::sdl::Image screen = screenshot();
    EXPECT_TRUE(looksLike(screen, centreOf(stage->camera_button), kCamera));
    EXPECT_TRUE(looksLike(screen, centreOf(stage->background_button), kBackgroundButton));
    EXPECT_TRUE(looksLike(screen, {60, 960}, kPanel));
}

TEST_F(PhotoCapture, PopupShowsThePictureUprightInThePhoneFrameOverADimmedStage) {
    capture();
    seconds(1.2);
    const eng::sdl::Image screen = screenshot();
    // Upright: the video button from the top right of the stage is near the picture's top.
    EXPECT_TRUE(looksLike(screen, inPicture(centreOf(stage->video_button)), kVideo));
    const eng::Vec2 mirrored = inPicture({centreOf(stage->video_button).x, 1024 - centreOf(stage->video_button).y});
    EXPECT_TRUE(looksLike(screen, mirrored, kBackdrop));
    EXPECT_TRUE(looksLike(screen, inPicture({384, 300}), kGirl));
    EXPECT_TRUE(looksLike(screen, inPicture(centreOf(stage->camera_button)), kBackdrop));
    // The frame's rim at its left edge (800 x 1400 at 0.55 around (384, 550)).
    EXPECT_TRUE(looksLike(screen, {384 - 220 + 6, 550}, kFrame));
    // Outside the frame the stage is dimmed by black at 150 of 255.
    const int dimmed = static_cast<int>(std::lround(128 * (1.0 - 150.0 / 255.0)));
    EXPECT_TRUE(looksLike(screen, {740, 80}, {dimmed, dimmed, dimmed}, 6));
}

TEST_F(PhotoCapture, SecondCaptureReplacesTheFileWithTheLaterPicture) {
    capture();
    struct stat first {};
    ASSERT_EQ(stat(savedPath().c_str(), &first), 0);
    EXPECT_TRUE(looksLike(saved(), {650, 150}, kBackdrop));

    seconds(1.2);
    tap(stage->popup_item[photo_view_playarea::kCloseButton]);
    seconds(0.8);
    // Closed: nothing of the popup or its dimming is left on the screen.
    const eng::sdl::Image closed = screenshot();
    EXPECT_TRUE(looksLike(closed, {740, 80}, kBackdrop));
    EXPECT_TRUE(looksLike(closed, centreOf(stage->camera_button), kCamera));
    EXPECT_TRUE(looksLike(closed, {384, 300}, kGirl));

    tap(stage->background_button);
    tap(stage->background_button);  // lost: the touch gate is still closed
    seconds(1.0);
    tap(stage->background_button);
    seconds(0.9);
    capture();
    struct stat second {};
    ASSERT_EQ(stat(savedPath().c_str(), &second), 0);
    EXPECT_NE(first.st_ino, second.st_ino) << "rewritten in place instead of renamed over";
    EXPECT_TRUE(looksLike(saved(), {650, 150}, kSecondBackground));
    for (const auto& e : std::filesystem::directory_iterator(engine_->writableDir())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == kSaved || name.rfind("settings.sqlite", 0) == 0) << name;
    }
}

}  // namespace
