// makeup_support.h — fixture of the makeup stage tests: the stage running, and the bar of
// category buttons turned the way a player does.
#pragma once

#include "Makeup_screen_playarea.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "item_stage_support.h"

namespace stage_test {

// Rows of the makeup category table.
enum MakeupRow { kLens = 0, kHair, kLash, kShadow, kLips, kBlush, kEaring, kNeckless, kMakeupRows };

// Each category's bar page and the place of its button there (hair: reached from page 1).
struct BarSpot {
    int page;
    eng::Vec2 at;
};
inline const BarSpot kBarSpots[kMakeupRows] = {
    {1, {150, 180}}, {2, {380, 180}}, {1, {600, 210}}, {2, {150, 230}},
    {2, {650, 220}}, {3, {150, 200}}, {3, {380, 200}}, {3, {650, 210}},
};

class MakeupTest : public StageTest {
protected:
    void start() { startStage(m); }

    std::vector<eng::Node*> stageControls() const override { return {m->bar_next_arrow, m->bar_back_arrow}; }
    // Every box a category button can have on the bar, so that a bar arrow tap opens nothing.
    std::vector<eng::Rect> buttonSpots() const {
        std::vector<eng::Rect> out;
        for (int row = 0; row < kMakeupRows; ++row) {
            out.push_back(boxAt(button(row), kBarSpots[row].at));
            if (row == kHair) out.push_back(boxAt(button(row), {370, 180}));
        }
        return out;
    }

    // Turns the bar to `page` with taps that land on no button.
    void showBarPage(int page) {
        while (m->bar_page < page) tapOnly(m->bar_next_arrow, tappable(), buttonSpots());
        while (m->bar_page > page) tapOnly(m->bar_back_arrow, tappable(), buttonSpots());
    }
    // Opens a category from its button, on its bar page, and lets every move end.
    void open(int row) {
        showBarPage(kBarSpots[row].page);
        StageTest::open(row);
    }

    Makeup_screen_playarea* m = nullptr;
};

}  // namespace stage_test
