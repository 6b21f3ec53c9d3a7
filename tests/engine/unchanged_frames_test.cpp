// Frames in which nothing drawn changed are not drawn again: what counts as a change, what does
// not, and what a skipped frame still does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/label.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "engine_support.h"

namespace {

using eng::Vec2;

class UnchangedFrames : public enginetest::EngineTest {
protected:
    UnchangedFrames() {
        sprite = eng::Sprite::create("red.png");
        sprite->setPosition(100, 100);
        scene()->addChild(sprite);
        label = eng::Label::create("one", "fonts/Marker Felt.ttf", 20);
        label->setPosition(300, 300);
        scene()->addChild(label);
        tint = eng::ColorLayer::create({0, 0, 0, 100});
        scene()->addChild(tint, -1);
        settle();
    }
    eng::Director* director() { return eng::Director::get(); }
    // Frames until nothing is left to draw (the first frames after a change are drawn).
    void settle() { h.frame(3); }
    // Frames drawn (presented) over the next `n` frames.
    int drawnOver(int n) {
        const int before = h.render().framesPresented();
        h.frame(n);
        return h.render().framesPresented() - before;
    }

    eng::Sprite* sprite = nullptr;
    eng::Label* label = nullptr;
    eng::ColorLayer* tint = nullptr;
};

TEST_F(UnchangedFrames, AStillSceneIsNotDrawnAgain) {
    EXPECT_EQ(drawnOver(60), 0);
    // A value set to what it is already changes nothing.
    sprite->setPosition(100, 100);
    sprite->setScale(1.0f);
    sprite->setRotation(0.0f);
    sprite->setOpacity(255);
    sprite->setVisible(true);
    sprite->setLocalZOrder(0);
    sprite->setTexture("red.png");
    sprite->setColor({255, 255, 255});
    label->setString("one");
    tint->setColor({0, 0, 0, 100});
    sprite->runAction(eng::delay(1.0f));
    EXPECT_EQ(drawnOver(60), 0);
}

TEST_F(UnchangedFrames, EveryChangeToWhatIsDrawnIsDrawnInItsFrameOnce) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"position", [this] { sprite->setPosition(101, 100); }},
        {"anchor", [this] { sprite->setAnchorPoint({0, 0}); }},
        {"size", [this] { sprite->setContentSize({20, 20}); }},
        {"scale", [this] { sprite->setScaleY(2.0f); }},
        {"rotation", [this] { sprite->setRotation(45.0f); }},
        {"opacity", [this] { sprite->setOpacity(128); }},
        {"cascading opacity", [this] { scene()->setCascadeOpacityEnabled(true); }},
        {"hidden", [this] { sprite->setVisible(false); }},
        {"z order", [this] { sprite->setLocalZOrder(-2); }},
        {"picture", [this] { sprite->setTexture("blue.png"); }},
        {"tint", [this] { sprite->setColor({255, 0, 0}); }},
        {"flip", [this] { sprite->setFlippedX(true); }},
        {"additive", [this] { sprite->setAdditive(true); }},
        {"text", [this] { label->setString("two"); }},
        {"text colour", [this] { label->setColor({0, 255, 0}); }},
        {"colour layer", [this] { tint->setColor({0, 0, 0, 200}); }},
        {"child added", [this] { sprite->addChild(eng::Sprite::create("green.png")); }},
        {"child removed", [this] { label->removeFromParent(); }},
        {"children removed", [this] { scene()->removeAllChildren(); }},
        {"touch", [this] { h.down({700, 900}); }},
        {"key", [this] { director()->queueKeyReleased(eng::kKeyBack); }},
        {"window size", [this] { director()->getView()->setFrameSize(384, 512); }},
        {"asked for", [this] { director()->requestRedraw(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settle();
        c.change();
        EXPECT_EQ(drawnOver(1), 1);
        EXPECT_EQ(drawnOver(30), 0);
    }
}

TEST_F(UnchangedFrames, AnActionIsDrawnWhileItMovesItsNodeAndNotAfter) {
    sprite->runAction(eng::sequence(eng::delay(0.5f), eng::moveBy(0.5f, Vec2(60, 0))));
    EXPECT_EQ(drawnOver(30), 0);   // the delay moves nothing
    EXPECT_EQ(drawnOver(30), 30);  // the move, every frame
    EXPECT_EQ(drawnOver(30), 0);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 160.0f);
}

TEST_F(UnchangedFrames, AFrameAnimationIsDrawnWhenItsPictureChanges) {
    // Three pictures, a tenth of a second each: a new one every sixth frame, the same between.
    sprite->runAction(eng::repeatForever(eng::frameAnimation({"red.png", "green.png", "blue.png"}, 0.1f)));
    h.frame(1);
    const int drawn = drawnOver(60);
    EXPECT_GE(drawn, 9);
    EXPECT_LE(drawn, 11);
}

TEST_F(UnchangedFrames, ParticlesAreDrawnWhileAnyLivesAndNotOnceAllAreGone) {
    eng::ParticleConfig c;
    c.maxParticles = 10;
    c.lifespan = 0.5f;
    c.duration = 0.25f;
    c.startSize = 8;
    eng::ParticleSystem* burst = eng::ParticleSystem::createWithConfig(c, "burst");
    burst->setPosition(400, 400);
    scene()->addChild(burst);
    EXPECT_EQ(drawnOver(1), 1);  // added
    int lived = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const bool liveBefore = burst->getParticleCount() > 0;
        const int drawn = drawnOver(1);
        const bool live = liveBefore || burst->getParticleCount() > 0;
        EXPECT_EQ(drawn, live ? 1 : 0);
        lived += live;
    }
    EXPECT_GT(lived, 30);
    ASSERT_TRUE(burst->isFinished());
}

TEST_F(UnchangedFrames, AScreenChangeIsDrawnAndFramesAreCountedPerScreen) {
    eng::Scene* next = eng::Scene::create();
    next->addChild(eng::Layer::create());
    director()->replaceScene(next);
    EXPECT_EQ(drawnOver(1), 1);
    h.frame(9);
    const auto& rows = director()->screenFrames();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].screen, "-");  // the first scene had no child when it was shown
    EXPECT_EQ(rows[1].screen, "eng::Layer");  // a screen's class name
    EXPECT_EQ(rows[1].drawn, 1u);
    EXPECT_EQ(rows[1].skipped, 9u);
    EXPECT_EQ(rows[0].drawn + rows[0].skipped, 4u);  // the harness's first frame and settle()
}

TEST_F(UnchangedFrames, APictureAskedToBeSavedIsWrittenOnItsFrameEvenIfNothingChanged) {
    std::unique_ptr<eng::RenderTarget> target = eng::RenderTarget::create(64, 64);
    target->render(sprite);
    settle();
    target->saveToFile("still.png");
    EXPECT_EQ(drawnOver(1), 0);
    ASSERT_EQ(h.render().savedFiles().size(), 1u);
    EXPECT_NE(h.render().savedFiles()[0].find("still.png"), std::string::npos);
}

TEST_F(UnchangedFrames, WithSkippingOffEveryFrameIsDrawn) {
    director()->setSkipUnchangedFrames(false);
    EXPECT_EQ(drawnOver(30), 30);
    director()->setSkipUnchangedFrames(true);
    EXPECT_EQ(drawnOver(30), 0);
}

}  // namespace
