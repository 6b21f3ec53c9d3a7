// spa_layout_test.cpp — the spa stage as it is built: the face, the parked tools, the tray page
// shown on entry, the settings panel, the box overlap the tools rely on, squeeze and back key.
#include <memory>

#include "Setting_Playarea.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "level_screen.h"
#include "spa_support.h"

namespace spa_test {
namespace {

// What the stage must add to its layer, in the order of adding.
struct Placed {
    // Compared with dumpName(), so a sprite is listed by its picture name and a particle system by
    // its .plist name.
    const char* file;
    double x, y;
    // The fields from here on are filled by position, so an entry that needs a late one must spell
    // out all those before it: the first Bottom-Penall writes 0, 1, true, 255, 0 only to reach its
    // anchorY of 0.0f.
    int z = 0;
    float scale = 1.0f;  // factor scale
    bool visible = true;
    int opacity = 255;
    float rotation = 0.0f;
    // Only the vertical anchor can differ per entry; the test holds the horizontal one to 0.5 for
    // every node.
    float anchorY = 0.5f;
};

// Several nodes share this picture, so a name match alone cannot tell them apart; position, scale
// and z-order must. Every entry that uses it is expected to be invisible.
constexpr const char* kStar = "1471709227_Star Red_lumorix.png";
// Used twice, once for the red parts and once for the pimples, so each pimple has the same
// position as its red part.
const double kSpots[6][2] = {{395.980, 723.652}, {323.100, 722.669}, {361.037, 601.852},
                             {468.860, 495.028}, {398.975, 403.179}, {290.232, 491.034}};
const double kDrops[5][2] = {{370.995, 680.697}, {500, 480}, {420.913, 505.012}, {350.026, 550.897},
                             {265.165, 500.915}};

// The list is compared index by index with the nodes of the layer, so the order of the pieces
// matters as much as their contents. In full it has 60 entries, three of them particle systems;
// without any particle file 57 remain.
std::vector<Placed> expectedFace() {
    std::vector<Placed> v = {
        {"spa_I Pad Size_lumorix.png", 384, 512},
        {"Eye-White-Part_lumorix.png", 383.001, 642.785},
        {"Eye-Ball_lumorix.png", 382.003, 634.798},
        {"spa_character_lumorix.png", 385, 483},
        {"Towel_lumorix.png", 369.024, 796.533},
        {"Lips 1_Use_lumorix.png", 385.996, 479.054},
        {"Bottom-Penall_lumorix.png", 384, -10, 0, 1, true, 255, 0, 0.0f},
        {"Bottom-Penall_lumorix.png", 384, 140.638},
        {"Face-Dirty-Mask_lumorix.png", 384.998, 608.841},
        {"Hair-1_Right-Wyw-Brow_lumorix.png", 268.190, 731.639},
        {"Hair-2_Left-Eye-Brow_lumorix.png", 284.164, 724.651},
        {"hair-3_Left-Eye-Brow_lumorix.png", 333.083, 717.662, 0, 1, true, 255, 180},
        {"Hair-1_Right-Wyw-Brow_lumorix.png", 452.886, 711.672},
        {"Hair-2_Right-Eye-Brow_lumorix.png", 487.829, 722.654},
        {"Hair-3_Right-Eye-Brow_lumorix.png", 526.765, 717.662},
    };
    // All six red parts come before the first pimple: indices 15 to 20 are red parts, 21 to 26
    // pimples. Merging the two loops would alternate them and break the comparison.
    for (const auto& s : kSpots) v.push_back({"Pimple-Red-Part_lumorix.png", s[0], s[1]});
    for (const auto& s : kSpots) v.push_back({"Pimple_lumorix.png", s[0], s[1]});
    // Face Mask is visible but has opacity 0. The applier step raises the opacity and never
    // touches the visible flag, so the two must not be swapped here.
    const std::vector<Placed> rest1 = {
        {"Left Eye Dark part_lumorix.png", 281.168, 620.821},
        {"Right Eye Dark Part_lumorix.png", 485.832, 621.820},
        {"Face Mask_lumorix.png", 393.983, 588.877, 0, 1, true, 0},
        {kStar, -430, 150, 0, 0.7f, false},
        {"Applier_lumorix.png", 158, -1000, 500},
    };
    v.insert(v.end(), rest1.begin(), rest1.end());
    // The fourth value is z, the fifth the scale: the drops are visible nodes at scale 0, which is
    // how they stay unseen until the shower reaches them.
    for (const auto& d : kDrops) v.push_back({"Water_Drop_lumorix.png", d[0], d[1], 0, 0.0f});
    // Most tools to be held wait at y -2000, far below the face, until they are picked. The two
    // eye cucumbers are the exception: they already lie in place on the face and are only switched
    // invisible.
    const std::vector<Placed> rest2 = {
        {kStar, 414.949, -2000, 0, 0.8f, false},
        {"Shower_lumorix.png", 414.949, -2000, 500},
        {"shower_particle.plist", 414.949, -2000, 500},
        {kStar, 255.211, 5400.952, 101, 1, false},
        {"Eye Dark Part Remover_lumorix.png", 665.537, -2000, 101},
        {kStar, 665.537, -2000, 0, 0.8f, false},
        {"Pimple Remover_Use_lumorix.png", 665.537, -2000, 500},
        {kStar, 665.537, -2000, 0, 0.7f, false},
        {"Twizzer_use 2_lumorix.png", 665.537, -2000, 500},
        {kStar, 665.537, -2000, 0, 0.8f, false},
        {"Pimple Dot remover_lumorix.png", 665.537, -2000, 500},
        {"Cream 2 Face mask_lumorix.png", 393.983, 590.877, 0, 1, true, 0},
        {kStar, 364.032, -2000, 0, 0.8f, false},
        {"Cream 2 Applier_lumorix.png", 364.032, -2000, 500},
        {kStar, 4140.949, -2000, 0, 0.6f, false},
        {"Shower_lumorix.png", 414.949, -5000, 500},
        {"shower_particle.plist", 414.949, -2000, 500},
        {"Stemer_lumorix.png", 665.537, -2000, 500},
        {"steam.plist", 665.537, -2200, 501},
        {"LEft Cuce Use_lumorix.png", 279.172, 640.788, 101, 1, false},
        {"Right Cuce Use_lumorix.png", 483.836, 639.790, 101, 1, false},
        {"LEft Cuce Use_lumorix.png", 665.537, -2000, 101},
        {"Right Cuce Use_lumorix.png", 665.537, -2000, 101},
    };
    v.insert(v.end(), rest2.begin(), rest2.end());
    return v;
}

// The size check comes first because size() - 4 is unsigned: for a name shorter than four
// characters it would wrap round and substr would throw. A bare ".png" does not count as a picture
// either.
bool isPicture(const std::string& file) { return file.size() > 4 && file.substr(file.size() - 4) == ".png"; }

// Sprites and particle systems of the layer in the order they were added.
std::vector<eng::Node*> addedInOrder(eng::Node* layer) {
    std::vector<eng::Node*> v;
    for (eng::Node* c : layer->getChildren()) {
        // The layer also holds the tray and the settings panel. Filtering by kind leaves those
        // out, so they need no entry in the expected list.
        const std::string kind = c->kind();
        if (kind == "Sprite" || kind == "Particles") v.push_back(c);
    }
    // Arrival order makes the result independent of z-order and of how the layer happens to keep
    // its children.
    std::sort(v.begin(), v.end(), [](eng::Node* a, eng::Node* b) { return a->getArrivalOrder() < b->getArrivalOrder(); });
    return v;
}

TEST_F(SpaTest, FaceAndToolsAreAddedInOrderWithTheirPlacement) {
    start();
    std::vector<Placed> want = expectedFace();
    // A particle description the resource folder lacks yields no node.
    std::erase_if(want, [](const Placed& p) { return !isPicture(p.file) && !hasParticleFile(p.file); });
    const std::vector<eng::Node*> got = addedInOrder(spa);
    // Must be an ASSERT: the loop below indexes got with the indices of want and would read past
    // its end if nodes were missing.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        // Names repeat in the list, so the index is part of the trace; without it a failure on one
        // of the six pimples would not say which.
        SCOPED_TRACE(std::to_string(i) + " " + want[i].file);
        const Placed& w = want[i];
        eng::Node* n = got[i];
        EXPECT_EQ(n->dumpName(), w.file);
        expectAt(n, w.x, w.y);
        EXPECT_EQ(n->getLocalZOrder(), w.z);
        EXPECT_FLOAT_EQ(n->getScaleX(), w.scale);
        EXPECT_FLOAT_EQ(n->getScaleY(), w.scale);
        EXPECT_EQ(n->isVisible(), w.visible);
        EXPECT_EQ(n->getOpacity(), w.opacity);
        EXPECT_FLOAT_EQ(n->getRotation(), w.rotation);
        EXPECT_FLOAT_EQ(n->getAnchorPoint().x, 0.5f);
        EXPECT_FLOAT_EQ(n->getAnchorPoint().y, w.anchorY);
    }
    // The members point at those very nodes.
    EXPECT_EQ(part(kFaceMask)->dumpName(), "Face Mask_lumorix.png");
    // Both markers show the same picture, so their scales are what tells whether the members are
    // mixed up.
    EXPECT_EQ(part(kMarker4)->getScaleX(), 0.7f);
    EXPECT_EQ(part(kMarker5)->getScaleX(), 0.8f);
    // The parts of a group are numbered in sequence, so kPimple1 + 5 is the sixth pimple and must
    // stand on the last entry of kSpots.
    EXPECT_EQ(part(kPimple1 + 5)->dumpName(), "Pimple_lumorix.png");
    expectAt(part(kPimple1 + 5), 290.232, 491.034);
}

TEST_F(SpaTest, TrayShowsPageOneOnEntry) {
    start();
    eng::ColorLayer* tray = spa->tool_tray;
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->getParent(), spa);
    EXPECT_EQ(tray->getLocalZOrder(), 100);
    expectAt(tray, 0, 10);
    EXPECT_EQ(tray->getScaleX(), 1.0f);
    EXPECT_EQ(tray->getScaleY(), 1.0f);
    // Alpha 0: the tray has no background of its own, only its items show.
    EXPECT_EQ(tray->getColor(), (eng::Color4B{0, 0, 0, 0}));

    struct Item {
        const char* file;
        double x, y;
    };
    // Positions are relative to the tray, whose pages are 768 wide. The remover at 922 is
    // therefore on page 2 (768 to 1536) and the steamer at 3442 on page 5 (3072 to 3840).
    const Item want[] = {
        {"Applier_lumorix.png", 158.377, 175},        {"Shower_lumorix.png", 550.537, 230.497},
        {"Eye Dark Part Remover_lumorix.png", 922, 180.549}, {"Twizzer_use 2_lumorix.png", 1368, 170},
        {"Pimple Remover Penal_lumorix.png", 1736, 165.549}, {"Plate_lumorix.png", 2136, 192.549},
        {"Pimple Dot remover_lumorix.png", 2139.639, 222.476}, {"Cream 2_lumorix.png", 2458, 187.549},
        {"Shower_lumorix.png", 2699, 240.549},       {"Plate_lumorix.png", 2904, 180.417},
        {"Cuce 1 Plate_lumorix.png", 2854, 180.417}, {"Cuce 2 Plate_lumorix.png", 2904, 180.417},
        {"Stemer_lumorix.png", 3442, 230},
    };
    // A copy, because sorting must not reorder the tray's own children.
    std::vector<eng::Node*> items(tray->getChildren().begin(), tray->getChildren().end());
    std::sort(items.begin(), items.end(), [](eng::Node* a, eng::Node* b) { return a->getArrivalOrder() < b->getArrivalOrder(); });
    ASSERT_EQ(items.size(), std::size(want));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(want[i].file);
        EXPECT_EQ(items[i]->dumpName(), want[i].file);
        expectAt(items[i], want[i].x, want[i].y);
        EXPECT_EQ(items[i]->getScaleX(), 1.0f);
        EXPECT_EQ(items[i]->getLocalZOrder(), 0);
        // Only the first page shows: everything from the dark-circle remover on starts past the edge.
        EXPECT_EQ(centreOf(items[i]).x < 768.0f, i < 2);
    }
    EXPECT_EQ(items[0], part(kTrayApplier));
    EXPECT_EQ(items[12], part(kTraySteamer));
    // The applier shows 10 above its place in the tray, at (158.377, 185).
    EXPECT_FLOAT_EQ(centreOf(part(kTrayApplier)).x, 158.377f);
    EXPECT_FLOAT_EQ(centreOf(part(kTrayApplier)).y, 185.0f);
}

TEST_F(SpaTest, BuildStartsWithInputOnAndTheFirstStep) {
    // Input is switched off first, so that the check after start() proves the stage switches it on
    // and does not merely find it on.
    eng::Director::get()->getEventDispatcher()->setEnabled(false);
    start();
    EXPECT_TRUE(eng::Director::get()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(spa->tool_needto_use, 1);
    // 0 is the value before any tool was picked; a finished step leaves 500 instead, as the
    // playthrough checks.
    EXPECT_EQ(spa->tool_using, 0);
    EXPECT_EQ(spa->loop_sound_state, 1);
    EXPECT_EQ(spa->touch_gate_delay, 1.0f);
    EXPECT_EQ(spa->getAnchorPoint(), (eng::Vec2{0.5f, 1.0f}));
    EXPECT_TRUE(spa->isKeyboardEnabled());
    // The settings panel sits in the global, on the layer at z-order 5.
    ASSERT_NE(::Setting_Playarea, nullptr);
    EXPECT_EQ(static_cast<eng::Node*>(::Setting_Playarea)->getParent(), spa);
    EXPECT_EQ(static_cast<eng::Node*>(::Setting_Playarea)->getLocalZOrder(), 5);
    // The water drops stand on the face but cannot be seen.
    for (int i = 0; i < kWaterDropCount; ++i) EXPECT_EQ(part(kWaterDrop1 + i)->getScaleX(), 0.0f);
}

// The overlap the tools use: boxes meeting at an edge overlap, and a sprite at scale 0 overlaps a
// box that contains its position.
TEST_F(SpaTest, OverlapCountsEdgesAndEmptyBoxesInside) {
    // A made-up picture of 40 x 20 keeps the numbers below independent of the real artwork.
    h.render().addVirtualImage("spa_test_box.png", 40, 20);
    start();
    eng::Sprite* a = eng::Sprite::create("spa_test_box.png");
    eng::Sprite* b = eng::Sprite::create("spa_test_box.png");
    // With the anchor in the middle a box reaches 20 to each side and 10 up and down, and at scale
    // 0 it shrinks to a point exactly at the position.
    a->setAnchorPoint({0.5f, 0.5f});
    b->setAnchorPoint({0.5f, 0.5f});
    spa->addChild(a);
    spa->addChild(b);
    a->setPosition(100, 100);  // box 80..120 x 90..110
    struct Case {
        float x, y, scale;
        bool overlap;
    };
    // With b at x 140 its box starts at 120, where a's box ends, and that counts; at 140.01 it
    // starts at 120.01 and does not. The scale 0 cases matter to the game: a hidden water drop has
    // scale 0 and must still be found by the shower's marker.
    const Case cases[] = {
        {140, 100, 1, true},     // right edge meets left edge
        {140.01f, 100, 1, false},
        {100, 120, 1, true},     // top edge meets bottom edge
        {100, 120.01f, 1, false},
        {120, 110, 0, true},     // empty box on the corner
        {100, 100, 0, true},     // empty box inside
        {120.01f, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " scale " + std::to_string(c.scale));
        b->setScale(c.scale);
        b->setPosition(c.x, c.y);
        EXPECT_EQ(spa_screen_playarea::overlaps(a, b), c.overlap);
        // The result must not depend on which sprite is given first.
        EXPECT_EQ(spa_screen_playarea::overlaps(b, a), c.overlap);
    }
}

TEST_F(SpaTest, SqueezesOverPointThreeSecondsAndPicksWithTheCorrectedPoint) {
    auto registry = std::make_shared<HostRegistry>();
    registry->add(AppActivityClassName, "getScaleLevel", "()F", {.onVoid = {}, .onLong = {}, .onFloat = [] { return 0.9f; }});
    // The lookup has to be in place before start(), so that the 0.9 is there when the stage is
    // built.
    setHostLookup(registry);
    start();
    h.seconds(0.5);
    EXPECT_FLOAT_EQ(spa->getScaleY(), 0.9f);
    EXPECT_TRUE(h.hasLog("tovrin_VIEW_SCALE= 0.900000"));
    // Squeezed, a touch in the lower half is tested 40 lower: just above the applier it picks it.
    const eng::Rect box = part(kTrayApplier)->getWorldBoundingBox();
    // 20 above the applier's top edge misses it as it stands. Tested 40 lower, the same touch lies
    // 20 below that edge and hits.
    const eng::Vec2 above{box.midX(), box.maxY() + 20.0f};
    // The correction is for the lower half only; a point above 512 would not exercise it.
    ASSERT_LE(above.y, 512.0f);
    h.down(above);
    h.frame();
    EXPECT_EQ(spa->tool_using, 1);
    // The lookup outlives the stage, so it is cleared to keep the 0.9 out of later tests.
    setHostLookup(nullptr);
}

// The panel's buttons take their touches before the stage: the stage's put-down does not run,
// and the menu button leads back to the level screen.
TEST_F(SpaTest, SettingsPanelWorksOverTheStage) {
    start();
    // The global variable has the same name as its class and hides it, so the type has to be
    // written with the class keyword.
    class Setting_Playarea* panel = ::Setting_Playarea;
    ASSERT_NE(panel, nullptr);
    h.tap(centreOf(panel->settings_item));
    EXPECT_TRUE(panel->panel_open);
    // This log line is the trace of a put-down, so its absence shows that the touch never reached
    // the stage.
    EXPECT_FALSE(h.hasLog("TOOL USING =500"));
    h.seconds(1.5);
    h.tap(centreOf(panel->button_item[2]));
    EXPECT_FALSE(h.hasLog("TOOL USING =500"));
    h.seconds(0.7);
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

TEST_F(SpaTest, BackKeyReturnsToTheLevelScreen) {
    start();
    h.back();
    h.frame();
    EXPECT_TRUE(h.hasLog("You pressed back button"));
    EXPECT_NE(h.screen<level_screen>(), nullptr);
}

TEST_F(SpaTest, OtherKeysDoNothing) {
    start();
    h.key(4);
    h.frame();
    EXPECT_FALSE(h.hasLog("You pressed back button"));
    // Comparing with the same pointer also catches a stage that was left and built anew.
    EXPECT_EQ(h.screen<spa_screen_playarea>(), spa);
}

}  // namespace
}  // namespace spa_test
