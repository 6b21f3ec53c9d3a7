// Transforms, bounding boxes and point conversion of the scene graph.
#include <gtest/gtest.h>

#include <cmath>

#include "eng/director.h"
#include "eng/math.h"
#include "eng/node.h"
#include "engine_support.h"

namespace {

using eng::Rect;
using eng::Size;
using eng::Vec2;
using enginetest::expectRect;

// One row of the table below. `anchor` is a fraction of the content size, so (0.5, 0.5) on a 100 x
// 50 node is the point (50, 25), and that point lands on `position`. `rotation` is in degrees,
// positive clockwise. `name` becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct BoxCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    float scaleX, scaleY;
    float rotation;
    Rect expected;  // bounding box in the parent's space of a 100 x 50 node
};

class BoundingBox : public enginetest::EngineTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBox, IsTheBoxOfTheContentUnderTheLocalTransform) {
    const BoxCase& c = GetParam();
    eng::Node* n = eng::Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(c.anchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    scene()->addChild(n);
    // The tolerance has to cover rows rounded to three decimals: at 45 degrees each half extent is
    // (50 + 25) * 0.70711 = 53.033.
    expectRect(n->getBoundingBox(), c.expected, 0.01f);
}

// Scale and rotation both pivot on the anchor. With scale 2, 3 about the centre the half size is
// 100 x 75, so the box starts at (100 - 100, 200 - 75) = (0, 125) and measures 200 x 150. A
// negative scale still has to give a positive width.
const BoxCase kBoxes[] = {
    {"centred", {100, 200}, {0.5f, 0.5f}, 1, 1, 0, {50, 175, 100, 50}},
    {"corner_anchor", {100, 200}, {0, 0}, 1, 1, 0, {100, 200, 100, 50}},
    {"top_right_anchor", {100, 200}, {1, 1}, 1, 1, 0, {0, 150, 100, 50}},
    {"scaled_about_anchor", {100, 200}, {0.5f, 0.5f}, 2, 3, 0, {0, 125, 200, 150}},
    {"mirrored_keeps_box", {100, 200}, {0.5f, 0.5f}, -1, 1, 0, {50, 175, 100, 50}},
    {"quarter_turn_centred", {100, 200}, {0.5f, 0.5f}, 1, 1, 90, {75, 150, 50, 100}},
    // Clockwise on screen: the node's x axis points down after a quarter turn.
    {"quarter_turn_is_clockwise", {100, 200}, {0, 0}, 1, 1, 90, {100, 100, 50, 100}},
    {"counter_clockwise", {100, 200}, {0, 0}, 1, 1, -90, {50, 200, 50, 100}},
    {"eighth_turn", {0, 0}, {0.5f, 0.5f}, 1, 1, 45, {-53.033f, -53.033f, 106.066f, 106.066f}},
    {"scale_zero_is_empty_at_anchor", {100, 200}, {0.5f, 0.5f}, 0, 0, 30, {100, 200, 0, 0}},
    {"scale_x_zero", {100, 200}, {0.5f, 0.5f}, 0, 1, 0, {100, 175, 0, 50}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BoundingBox, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

class ZeroScale : public enginetest::EngineTest {};

// A zero scale shrinks the box to the single point (300, 400). Edges count as inside, so that
// point is contained and the 20 x 20 rectangle around it overlaps, while one unit to the right is
// already outside. The transform has no inverse, so conversion returns an empty optional instead
// of a point.
TEST_F(ZeroScale, EmptyBoxStillContainsItsPointForOverlapTestsButHitsNothing) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(300, 400);
    n->setScale(0);
    scene()->addChild(n);
    const Rect box = n->getBoundingBox();
    EXPECT_TRUE(box.containsPoint(Vec2(300, 400)));
    EXPECT_FALSE(box.containsPoint(Vec2(301, 400)));
    EXPECT_TRUE(Rect(290, 390, 20, 20).intersectsRect(box));
    EXPECT_FALSE(n->convertToNodeSpace(Vec2(300, 400)).has_value());
}

struct LayerCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    float scaleX, scaleY;
    float rotation;
    Rect expected;  // bounding box of a 768 x 1024 layer
};

class LayerBox : public enginetest::EngineTest, public ::testing::WithParamInterface<LayerCase> {};

// Unlike a plain node, a layer has its lower left corner at `position` whatever its anchor; the
// anchor just sets the pivot, at position + anchor * size. No size is set here, so the expected
// boxes rely on a new layer taking the 768 x 1024 design size.
TEST_P(LayerBox, IgnoresTheAnchorForPositionButPivotsOnIt) {
    const LayerCase& c = GetParam();
    eng::Layer* l = eng::Layer::create();
    l->setAnchorPoint(c.anchor);
    l->setPosition(c.position);
    l->setScale(c.scaleX, c.scaleY);
    l->setRotation(c.rotation);
    scene()->addChild(l);
    expectRect(l->getBoundingBox(), c.expected, 0.05f);
}

// With anchor (0.5, 1) the pivot is (384, 1024). A y scale of 0.9 puts the bottom at 1024 - 0.9 *
// 1024 = 102.4; a zoom of 2 puts the left edge at 384 - 768 = -384 and the bottom at 1024 - 2048 =
// -1024.
const LayerCase kLayers[] = {
    {"at_origin", {0, 0}, {0.5f, 0.5f}, 1, 1, 0, {0, 0, 768, 1024}},
    {"moved", {10, 20}, {0.5f, 0.5f}, 1, 1, 0, {10, 20, 768, 1024}},
    {"anchor_does_not_move_it", {0, 0}, {0.5f, 1}, 1, 1, 0, {0, 0, 768, 1024}},
    // The squeeze of every screen: the top edge stays at 1024, the bottom strip is left empty.
    {"squeeze_keeps_top_edge", {0, 0}, {0.5f, 1}, 1, 0.9f, 0, {0, 102.4f, 768, 921.6f}},
    {"zoom_about_top_centre", {0, 0}, {0.5f, 1}, 2, 2, 0, {-384, -1024, 1536, 2048}},
    {"half_turn_about_centre", {0, 0}, {0.5f, 0.5f}, 1, 1, 180, {0, 0, 768, 1024}},
    {"scale_zero_collapses_on_pivot", {0, 0}, {0.5f, 0.5f}, 0, 0, 0, {384, 512, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LayerBox, ::testing::ValuesIn(kLayers),
                         [](const auto& info) { return std::string(info.param.name); });

class WorldSpace : public enginetest::EngineTest {};

// The order of the two steps shows in the numbers: turning first and scaling x afterwards would
// give a box of 100 x 100 instead of 50 x 200.
TEST_F(WorldSpace, NonUniformScaleUnderARotatedParent) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(300, 300);
    parent->setRotation(90);
    eng::Node* child = eng::Node::create();
    child->setContentSize(Size(100, 50));
    child->setScale(2, 1);
    parent->addChild(child);
    scene()->addChild(parent);
    // Scaled to 200 x 50 first, then turned a quarter clockwise: 50 wide, 200 high, below the pivot.
    expectRect(child->getWorldBoundingBox(), Rect(300, 100, 50, 200));
    // Its own box stays in the parent's (unrotated) space.
    expectRect(child->getBoundingBox(), Rect(0, 0, 200, 50));
}

// An uneven parent scale over a turned child skews the axes, so the way back needs the inverse of
// the full matrix; undoing one angle and one scale would not return the points.
TEST_F(WorldSpace, ConvertToNodeSpaceInvertsTheWorldTransform) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(200, 300);
    parent->setScale(2, 0.5f);
    eng::Node* child = eng::Node::create();
    child->setContentSize(Size(40, 40));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 20);
    child->setRotation(30);
    parent->addChild(child);
    scene()->addChild(parent);
    for (Vec2 p : {Vec2(0, 0), Vec2(40, 0), Vec2(13, 37)}) {
        const Vec2 world = child->convertToWorldSpace(p);
        const auto back = child->convertToNodeSpace(world);
        // Stops the test here when there is no inverse, since the lines below dereference the
        // optional.
        ASSERT_TRUE(back.has_value());
        EXPECT_NEAR(back->x, p.x, 1e-3);
        EXPECT_NEAR(back->y, p.y, 1e-3);
    }
    // The anchor point sits where the node is placed.
    const Vec2 anchorWorld = child->convertToWorldSpace(Vec2(20, 20));
    // The anchor (20, 20) of the 40 x 40 child sits at (10, 20) in the parent, which scales by (2,
    // 0.5) and then shifts by (200, 300), giving (220, 310).
    EXPECT_NEAR(anchorWorld.x, 200 + 10 * 2, 1e-3);
    EXPECT_NEAR(anchorWorld.y, 300 + 20 * 0.5f, 1e-3);
}

// The child's own scale is 1; the flattened layer above it is enough to make the combined
// transform impossible to invert.
TEST_F(WorldSpace, DegenerateAncestorConvertsNothing) {
    eng::Layer* layer = eng::Layer::create();
    layer->setScale(1, 0);
    eng::Node* child = eng::Node::create();
    child->setContentSize(Size(10, 10));
    layer->addChild(child);
    scene()->addChild(layer);
    EXPECT_FALSE(child->convertToNodeSpace(Vec2(5, 5)).has_value());
    EXPECT_FALSE(child->getWorldToNodeTransform().has_value());
}

// The engine has no design size of its own: it is the one the game sets.
TEST(View, HasNoDesignSizeUntilTheGameSetsOne) {
    eng::View v("test");
    EXPECT_EQ(v.getDesignResolutionSize(), eng::Size());
    v.setFrameSize(640, 480);
    v.setDesignResolutionSize(320, 240, eng::ResolutionPolicy::ExactFit);
    EXPECT_EQ(v.getDesignResolutionSize(), eng::Size(320, 240));
    // Pixels count down from the top and design units up from the bottom, so the top right pixel
    // corner (640, 0) becomes (320, 240).
    const Vec2 d = v.convertToDesign({640, 0});
    EXPECT_NEAR(d.x, 320, 1e-3);
    EXPECT_NEAR(d.y, 240, 1e-3);

    // The same rule through a running director: the size given in the options reaches both the
    // window size and a newly created layer.
    eng::testing::HarnessOptions o;
    o.designSize = eng::Size(320, 240);
    eng::testing::Harness h(o);
    h.run(eng::Scene::create());
    EXPECT_EQ(eng::Director::get()->getWinSize(), eng::Size(320, 240));
    EXPECT_EQ(eng::Layer::create()->getContentSize(), eng::Size(320, 240));
}

TEST(View, ExactFitStretchesEachAxisOnItsOwn) {
    eng::View v("test");
    v.setFrameSize(1536, 512);
    v.setDesignResolutionSize(768, 1024, eng::ResolutionPolicy::ExactFit);
    // Each pair is checked in both directions. The factors are 768 / 1536 = 0.5 across and 1024 /
    // 512 = 2 down, so pixel (300, 100) becomes (150, 1024 - 200) = (150, 824).
    struct Case {
        Vec2 pixel, design;
    } cases[] = {{{0, 0}, {0, 1024}}, {{1536, 512}, {768, 0}}, {{768, 256}, {384, 512}}, {{300, 100}, {150, 824}}};
    for (const Case& c : cases) {
        const Vec2 d = v.convertToDesign(c.pixel);
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
        const Vec2 p = v.convertToView(c.design);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3);
    }
}

// The frame's proportions differ from the design's on purpose, so mixing up the two sizes would
// show. The design size is left at the harness default.
TEST(View, WindowSizeReadByScreensIsTheDesignSize) {
    eng::testing::HarnessOptions o;
    o.frameSize = Size(1080, 2340);
    eng::testing::Harness h(o);
    h.run(eng::Scene::create());
    EXPECT_EQ(eng::Director::get()->getWinSize(), Size(768, 1024));
    EXPECT_EQ(eng::Director::get()->getView()->getFrameSize(), Size(1080, 2340));
}

}  // namespace
