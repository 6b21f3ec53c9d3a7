// spa_support.h — fixture of the spa stage tests: the screen fixture with stand-in sizes for the
// stage's pictures, the stage running, and helpers that drive its tools event by event (a
// marker's centre is put onto the target's centre).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "screen_fixture.h"
#include "spa_screen_playarea.h"

namespace spa_test {

// Marker offsets from the touch point while dragging, step by step (kSpaNone: no marker).
struct MarkerRule {
    SpaPart marker;
    float dx, dy;
};
inline const MarkerRule kMarkerOnDrag[12] = {
    {kSpaNone, 0, 0},        {kMarker1, 0, 0},   {kMarker2, -80, 70}, {kMarker3, -45, 40},
    {kMarker4, -50, 50},     {kMarker5, -120, 30}, {kMarker6, -50, 20}, {kMarker7, 0, 0},
    {kMarker8, -80, 40},     {kSpaNone, 0, 0},   {kSpaNone, 0, 0},    {kSpaNone, 0, 0},
};

// Tray item of each step.
inline const SpaPart kTrayOf[12] = {
    kSpaNone,          kTrayApplier,       kTrayShower,        kTrayRemover,
    kTrayTweezers,     kTrayPimpleRemover, kTrayMarkRemover,   kTraySecondApplier,
    kTraySecondShower, kTrayLeftCucumber,  kTrayRightCucumber, kTraySteamer,
};

// Held copy of each step.
inline const SpaPart kHeldOf[12] = {
    kSpaNone,          kHeldApplier,       kHeldShower,        kHeldRemover,
    kHeldTweezers,     kHeldPimpleRemover, kHeldMarkRemover,   kHeldSecondApplier,
    kHeldSecondShower, kHeldLeftCucumber,  kHeldRightCucumber, kHeldSteamer,
};

// Stand-in sizes for pictures the resource folder does not have (yet).
inline const StandIn kStandIns[] = {
    {"spa_I Pad Size_lumorix.png", 768, 1024}, {"Eye-White-Part_lumorix.png", 300, 70},
    {"Eye-Ball_lumorix.png", 290, 60}, {"spa_character_lumorix.png", 600, 900},
    {"Towel_lumorix.png", 520, 220}, {"Lips 1_Use_lumorix.png", 120, 60},
    {"Bottom-Penall_lumorix.png", 768, 180}, {"Face-Dirty-Mask_lumorix.png", 360, 440},
    {"Hair-1_Right-Wyw-Brow_lumorix.png", 14, 26}, {"Hair-2_Left-Eye-Brow_lumorix.png", 14, 26},
    {"hair-3_Left-Eye-Brow_lumorix.png", 14, 26}, {"Hair-2_Right-Eye-Brow_lumorix.png", 14, 26},
    {"Hair-3_Right-Eye-Brow_lumorix.png", 14, 26}, {"Pimple-Red-Part_lumorix.png", 30, 30},
    {"Pimple_lumorix.png", 24, 24}, {"Left Eye Dark part_lumorix.png", 110, 50},
    {"Right Eye Dark Part_lumorix.png", 110, 50}, {"Face Mask_lumorix.png", 380, 480},
    {"1471709227_Star Red_lumorix.png", 40, 40}, {"Applier_lumorix.png", 110, 140},
    {"Water_Drop_lumorix.png", 24, 32}, {"Shower_lumorix.png", 150, 190},
    {"Eye Dark Part Remover_lumorix.png", 60, 200}, {"Pimple Remover_Use_lumorix.png", 70, 170},
    {"Twizzer_use 2_lumorix.png", 60, 200}, {"Pimple Dot remover_lumorix.png", 60, 180},
    {"Cream 2 Face mask_lumorix.png", 380, 480}, {"Cream 2 Applier_lumorix.png", 110, 140},
    {"Stemer_lumorix.png", 170, 200}, {"LEft Cuce Use_lumorix.png", 90, 90},
    {"Right Cuce Use_lumorix.png", 90, 90}, {"Pimple Remover Penal_lumorix.png", 110, 150},
    {"Plate_lumorix.png", 220, 70}, {"Cream 2_lumorix.png", 110, 130},
    {"Cuce 1 Plate_lumorix.png", 120, 90}, {"Cuce 2 Plate_lumorix.png", 120, 90},
};

class SpaTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        standIn(kStandIns);
    }

    void start() {
        h.run(spa_screen_playarea::createScene());
        spa = h.screen<spa_screen_playarea>();
        ASSERT_NE(spa, nullptr);
    }

    eng::Node* part(int p) const { return spa->part(p); }

    // Finger down on the current step's tray item.
    void pick() {
        h.down(centreOf(part(kTrayOf[spa->tool_needto_use])));
        h.frame();
    }
    void moveTo(eng::Vec2 p) {
        h.move(p);
        h.frame();
    }
    void lift(eng::Vec2 p = {384, 900}) {
        h.up(p);
        h.frame();
    }

    // The touch point that puts step k's marker (or, without one, the held copy) on `at`.
    static eng::Vec2 touchFor(int k, eng::Vec2 at) {
        return {at.x - kMarkerOnDrag[k].dx, at.y - kMarkerOnDrag[k].dy};
    }
    // Moves so that step k's marker sits on the centre of `target`, 1 unit to the left or right
    // on alternate calls so that every event is a real movement.
    void workOn(int k, const eng::Node* target) {
        const eng::Vec2 c = centreOf(target);
        wiggle_ = !wiggle_;
        const eng::Vec2 p = touchFor(k, {c.x + (wiggle_ ? 1.0f : -1.0f), c.y});
        moveTo(p);
        if (spa->tool_needto_use == k && spa->tool_using == k) expectFollows(k, p);
    }
    // Step k's held copy is under the finger at p and its marker at its offset from there.
    void expectFollows(int k, eng::Vec2 p) const {
        // The touch went through the window's pixels and back, so allow float rounding.
        const eng::Vec2 held = part(kHeldOf[k])->getPosition();
        EXPECT_FLOAT_EQ(held.x, p.x);
        EXPECT_FLOAT_EQ(held.y, p.y);
        if (kMarkerOnDrag[k].marker == kSpaNone) return;
        const eng::Vec2 m = part(kMarkerOnDrag[k].marker)->getPosition();
        EXPECT_FLOAT_EQ(m.x, p.x + kMarkerOnDrag[k].dx);
        EXPECT_FLOAT_EQ(m.y, p.y + kMarkerOnDrag[k].dy);
    }
    // The box step k's marker would have with the touch at p.
    eng::Rect markerBoxAt(int k, eng::Vec2 p) const {
        const eng::Rect now = part(kMarkerOnDrag[k].marker)->getBoundingBox();
        const float w = now.size.width, hgt = now.size.height;
        return {p.x + kMarkerOnDrag[k].dx - w / 2, p.y + kMarkerOnDrag[k].dy - hgt / 2, w, hgt};
    }

    // Jumps straight to step k: the state a finished earlier step leaves, and the tray on k's page.
    void jumpToStep(int k) {
        static const int kPage[13] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5};
        spa->tool_needto_use = k;
        spa->tool_using = 500;
        spa->tool_tray->setPositionX(-768.0f * static_cast<float>(kPage[k] - 1));
        // The showers find their mask spread by the applier before them.
        if (k == 2) part(kFaceMask)->setOpacity(255);
        if (k == 8) part(kSecondMask)->setOpacity(255);
    }

    // Trace events about sound and the input gate, from index `from` on.
    std::vector<std::string> soundsAndGates(size_t from = 0) const {
        std::vector<std::string> out;
        const auto& t = h.traces();
        for (size_t i = from; i < t.size(); ++i) {
            const std::string& e = t[i];
            if (e.rfind("sound", 0) == 0 || e == "stop-sounds" || e.rfind("gate", 0) == 0) out.push_back(e);
        }
        return out;
    }
    // Particle systems under the running scene made from `file`.
    int countParticles(const std::string& file) const {
        return static_cast<int>(
            h.findAll([&file](eng::Node* n) { return n->kind() == std::string("Particles") && n->dumpName() == file; })
                .size());
    }
    static bool hasParticleFile(const char* file) { return std::filesystem::exists(eng::resourcePath(file)); }

    spa_screen_playarea* spa = nullptr;
    bool wiggle_ = false;
};

}  // namespace spa_test
