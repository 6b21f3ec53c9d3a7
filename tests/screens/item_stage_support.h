// item_stage_support.h — fixture of the makeup and dress-up stage tests: the screen fixture with
// stand-in sizes for the stages' pictures, and taps that land on one node only.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "eng/node.h"
#include "eng/sprite.h"
#include "item_stage.h"
#include "screen_fixture.h"

namespace stage_test {

// Stand-in sizes for pictures the resource folder does not have.
inline const StandIn kStandIns[] = {
    {"makeup_I-Pad-Size_lumorix.png", 768, 1024}, {"Dress_I Pad Size_lumorix.png", 768, 1024},
    {"Eye-White-Part_lumorix.png", 360, 140}, {"makeup_Character_lumorix.png", 768, 1046},
    {"dress_Eye-White-Part_lumorix.png", 100, 34}, {"dress_Character_lumorix.png", 560, 1000},
    {"Bottom-Penall_lumorix.png", 768, 180}, {"down_panal_next_button_lumorix.png", 100, 100},
    {"down_panal_back_button_lumorix.png", 100, 100}, {"Lence-Tool-Penal_lumorix.png", 130, 130},
    {"Eye-Lash-Tool-Penal_lumorix.png", 130, 130}, {"Eye-Shadow-Tool_lumorix.png", 130, 130},
    {"Comb-Tool-penal_lumorix.png", 130, 130}, {"Lipstick-Penal_lumorix.png", 130, 130},
    {"Blusher-Tool-Penal_lumorix.png", 130, 130}, {"Earing-Tool-Penal_lumorix.png", 130, 130},
    {"Neckless-Tool-Penal_lumorix.png", 130, 130}, {"Side-Penal_lumorix.png", 150, 760},
    {"dress_up_next_button_lumorix.png", 120, 90}, {"dress_up_back_button_lumorix.png", 120, 90},
    {"getitem_free_1.png", 64, 64}, {"video_ads_button_lumorix.png", 110, 110},
    {"Dress button_lumorix.png", 110, 110}, {"Earing Button_lumorix.png", 110, 110},
    {"Hair Button_lumorix.png", 110, 110}, {"Neckless button_lumorix.png", 110, 110},
    {"shoe Buttoon_lumorix.png", 110, 110}, {"Braclate Button_lumorix.png", 110, 110},
    {"Lence %d_Penal_lumorix.png", 96, 96}, {"Hair %d_Penal_lumorix.png", 160, 160},
    {"Eye Lash %d_Penal_lumorix.png", 120, 120}, {"Eye Shadow %d_Penal_lumorix.png", 137, 137},
    {"Lip %d_Penal_lumorix.png", 160, 160}, {"Blusher %d_Penal_lumorix.png", 137, 137},
    {"Earing %d_Penal 2_lumorix.png", 137, 137}, {"Neckless %d_Penal_lumorix.png", 160, 160},
    {"Dress %d_Penal_lumorix.png", 160, 160}, {"Earing %d_Penal_lumorix.png", 160, 160},
    {"Shoe_panel_%d_lumorix.png", 160, 160}, {"Braclate %d_Penal_lumorix.png", 160, 160},
    {"Lence %d_Use_lumorix.png", 320, 110}, {"Lence-%d_Use_lumorix.png", 84, 28},
    {"Eye Lash %d_Use_lumorix.png", 512, 240}, {"Eye Shadow %d_Use_lumorix.png", 400, 150},
    {"Eye-Shadow-%d_Use_lumorix.png", 104, 42}, {"Lips %d_Use_lumorix.png", 160, 90},
    {"Blusher %d_Use_lumorix.png", 440, 160}, {"Blusher-%d_Use_lumorix.png", 112, 44},
    {"makeupHair %d_Use_lumorix.png", 768, 1100}, {"Hair-%d_Use_lumorix.png", 192, 275},
    {"Earing %d_Use_lumorix.png", 420, 120}, {"Neckless %d_Use_lumorix.png", 300, 160},
    {"Earing-%d_Use_lumorix.png", 110, 30}, {"Neckless-%d_Use_lumorix.png", 80, 40},
    {"Dress %d_Use_lumorix.png", 260, 520}, {"Shoe %d_use_lumorix.png", 160, 60},
    {"Braclate %d_Use_lumorix.png", 40, 20},
};

class StageTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        standIn(kStandIns);
    }

    // Runs the stage and keeps it as `stage` and in `typed`.
    template <class Stage>
    void startStage(Stage*& typed) {
        h.run(Stage::createScene());
        typed = h.screen<Stage>();
        stage = typed;
        ASSERT_NE(typed, nullptr);
    }

    // A category row of the running stage and its sprites.
    const ItemStage::Category& cat(int row) const { return stage->category(row); }
    eng::Sprite* thumb(int row, int k) const { return cat(row).items[k]; }
    eng::Sprite* mark(int row, int k) const { return cat(row).marks[k]; }
    eng::Sprite* button(int row) const { return *cat(row).button; }
    eng::Sprite* worn(int row) const { return *cat(row).worn; }

    // Everything a tap can hit on the stage: its own controls, the panel's arrows, every
    // category button and thumbnail.
    std::vector<eng::Node*> tappable() const {
        std::vector<eng::Node*> out = stageControls();
        for (eng::Node* n : {stage->video_button, stage->next_arrow, stage->back_arrow}) out.push_back(n);
        for (int row = 0; row < stage->categoryCount(); ++row) {
            out.push_back(button(row));
            for (int k = 1; k <= kCategoryItems; ++k) out.push_back(thumb(row, k));
        }
        return out;
    }
    // What a stage has beside the shared controls (the makeup stage's bar arrows).
    virtual std::vector<eng::Node*> stageControls() const { return {}; }

    // Taps a node where nothing else reacts.
    void tap(const eng::Node* target) { tapOnly(target, tappable()); }
    // Opens a category from its button and lets every move and the gate end.
    void open(int row) {
        tap(button(row));
        h.seconds(1.0);
    }
    void nextPage() {
        tap(stage->next_arrow);
        h.seconds(1.0);
    }
    void backPage() {
        tap(stage->back_arrow);
        h.seconds(1.0);
    }
    // Taps thumbnail k of the open category and waits out the celebration's gate.
    void tapItem(int row, int k) {
        tap(thumb(row, k));
        h.seconds(stage->stage().celebrationGate + 0.1);
    }

    ItemStage* stage = nullptr;

    // The box a node would have standing at design point p.
    static eng::Rect boxAt(const eng::Node* n, eng::Vec2 p) {
        const eng::Rect b = n->getBoundingBox();
        const eng::Vec2 d{p.x - n->getPositionX(), p.y - n->getPositionY()};
        return {b.minX() + d.x, b.minY() + d.y, b.size.width, b.size.height};
    }

    // Taps a point inside `target` that lies in no box of `avoid` (other than the target's), of
    // `extra`, or of the settings panel.
    void tapOnly(const eng::Node* target, const std::vector<eng::Node*>& avoid,
                 const std::vector<eng::Rect>& extra = {}) {
        std::vector<eng::Rect> others = extra;
        // The settings panel's menus would swallow the touch.
        for (const eng::Node* item : h.findAll([](eng::Node* n) { return n->kind() == std::string("MenuItem"); })) {
            others.push_back(box(item));
        }
        for (const eng::Node* n : avoid) {
            if (n && n != target) others.push_back(box(n));
        }
        const std::optional<eng::Vec2> p = pointOnlyIn(box(target), others);
        ASSERT_TRUE(p.has_value()) << "no free point on " << target->dumpName();
        h.tap(*p);
    }

    // Debug lines from index `from` on that are one of the celebration's.
    std::vector<std::string> cheersFrom(size_t from) const {
        std::vector<std::string> out;
        const auto& l = h.logs();
        for (size_t i = from; i < l.size(); ++i) {
            if (l[i] == "case1" || l[i] == "case2" || l[i] == "case3") out.push_back(l[i]);
        }
        return out;
    }
    // Particle systems under the running scene.
    std::vector<eng::Node*> celebrations() const {
        return h.findAll([](eng::Node* n) { return n->kind() == std::string("Particles"); });
    }
};

// Index of a node among its parent's children in drawing order.
inline int drawIndex(const eng::Node* n) {
    const auto& kids = n->getParent()->getChildren();
    return static_cast<int>(std::find(kids.begin(), kids.end(), n) - kids.begin());
}

// Names a case of a wait in seconds by its milliseconds (0.4: "400ms").
inline std::string waitName(const ::testing::TestParamInfo<double>& info) {
    return std::to_string(std::lround(info.param * 1000)) + "ms";
}

}  // namespace stage_test
