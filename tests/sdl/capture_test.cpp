// capture_test.cpp — render targets on the SDL backend: what a capture holds, how it is saved,
// and the sprite that shows it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "eng/director.h"
#include "eng/sprite.h"
#include "saved_photo.h"
#include "sdl_support.h"

namespace {

using namespace eng;
using sdltest::pixel;

// Card 64 x 96 centred at `at`: where its red marker (texels 4..19 from the top-left) lands in
// a picture of the design space, rows counted from the top.
int markerX(Vec2 at) { return static_cast<int>(at.x) - 32 + 11; }
int markerY(Vec2 at) { return 1024 - (static_cast<int>(at.y) + 48) + 11; }

bool isMarkerRed(sdltest::Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60 && p.a == 255; }

struct Capture : ::testing::Test {
    sdltest::SdlEngine engine;
    Scene* scene = Scene::create();
    Node* photo = Node::create();  // what is captured
    Sprite* subject = Sprite::create("card.png");
    Sprite* button = Sprite::create("card.png");  // hidden while capturing
    Sprite* outside = Sprite::create("card.png");  // not under the captured node
    std::unique_ptr<RenderTarget> target = RenderTarget::create(768, 1024);

    void SetUp() override {
        subject->setPosition(200, 800);
        button->setPosition(600, 800);
        button->setColor(Color3B{0, 255, 0});
        outside->setPosition(400, 200);
        photo->addChild(subject);
        photo->addChild(button);
        scene->addChild(photo);
        scene->addChild(outside);
        engine.run(scene);
        ASSERT_NE(target->getTexture(), nullptr);
    }

    std::string path() const { return engine.writableDir() + "/" + kSavedPhotoFile; }

    void capture() {
        button->setVisible(false);
        target->render(photo);
        button->setVisible(true);
        target->saveToFile(kSavedPhotoFile);
        engine.frames(1);  // saved during the next drawing pass
    }

    sdl::Image saved() {
        sdl::Image image;
        std::string error;
        EXPECT_TRUE(sdl::loadImage(path(), &image, &error)) << error;
        return image;
    }
};

TEST_F(Capture, SavedPictureIsUprightWithAlphaAndLacksHiddenNodes) {
    capture();
    const sdl::Image image = saved();
    ASSERT_EQ(image.width, 768);
    ASSERT_EQ(image.height, 1024);
    // Upright: the marker is at the card's top-left, the gradient's light end at its bottom.
    EXPECT_TRUE(isMarkerRed(pixel(image, markerX({200, 800}), markerY({200, 800}))));
    const sdltest::Rgba low = pixel(image, 200 - 20, 1024 - 800 + 40);
    EXPECT_GT(low.g, 170);
    EXPECT_EQ(low.a, 255);
    // Alpha: nothing drawn is transparent; the hidden button and the node outside are absent.
    EXPECT_EQ(pixel(image, 5, 5).a, 0);
    EXPECT_EQ(pixel(image, 600, 1024 - 800).a, 0);
    EXPECT_EQ(pixel(image, 400, 1024 - 200).a, 0);
    // The screen still shows the button.
    const sdl::Image screen = engine.screenshot();
    EXPECT_GT(pixel(screen, 600, 1024 - 800 + 30).g, 200);
}

TEST_F(Capture, SecondCaptureReplacesTheFirstByRenaming) {
    capture();
    struct stat first {};
    ASSERT_EQ(stat(path().c_str(), &first), 0);
    std::ifstream reader(path(), std::ios::binary);  // a reader holding the old file open
    ASSERT_TRUE(reader);

    subject->setPosition(500, 400);
    capture();
    struct stat second {};
    ASSERT_EQ(stat(path().c_str(), &second), 0);
    EXPECT_NE(first.st_ino, second.st_ino) << "rewritten in place instead of renamed over";

    // The open reader still sees the whole old picture.
    const std::string oldBytes((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(static_cast<off_t>(oldBytes.size()), first.st_size);

    const sdl::Image image = saved();
    EXPECT_TRUE(isMarkerRed(pixel(image, markerX({500, 400}), markerY({500, 400}))));
    EXPECT_EQ(pixel(image, markerX({200, 800}), markerY({200, 800})).a, 0);
    for (const auto& e : std::filesystem::directory_iterator(engine.writableDir())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

TEST_F(Capture, SpriteOfTheTargetShowsThePictureUpright) {
    target->render(photo);
    photo->setVisible(false);
    outside->setVisible(false);
    Sprite* shown = target->getSprite();
    shown->setPosition(384, 512);
    scene->addChild(shown);
    engine.frames(1);
    const sdl::Image screen = engine.screenshot();
    EXPECT_TRUE(isMarkerRed(pixel(screen, markerX({200, 800}), markerY({200, 800}))));
    EXPECT_GT(pixel(screen, 600, 1024 - 800).g, 200);  // the button was visible when rendered
    EXPECT_LT(pixel(screen, 5, 5).r + pixel(screen, 5, 5).g + pixel(screen, 5, 5).b, 10);
}

}  // namespace
