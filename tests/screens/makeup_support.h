// makeup_support.h — fixture of the makeup stage tests: the stage running, and helpers that turn
// the bar, open categories, turn the panel and tap thumbnails the way a player does.
#pragma once

#include "Makeup_screen_playarea.h"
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
    void start() {
        h.run(Makeup_screen_playarea::createScene());
        m = h.screen<Makeup_screen_playarea>();
        ASSERT_NE(m, nullptr);
    }

    const ItemStage::Category& cat(int row) const { return m->category(row); }
    eng::Sprite* thumb(int row, int k) const { return cat(row).items[k]; }
    eng::Sprite* mark(int row, int k) const { return cat(row).marks[k]; }
    eng::Sprite* button(int row) const { return *cat(row).button; }
    eng::Sprite* worn(int row) const { return *cat(row).worn; }

    // Everything a tap can hit on this stage.
    std::vector<eng::Node*> tappable() const {
        std::vector<eng::Node*> out{m->video_button, m->bar_next_arrow, m->bar_back_arrow, m->next_arrow,
                                    m->back_arrow};
        for (int row = 0; row < kMakeupRows; ++row) {
            out.push_back(button(row));
            for (int k = 1; k <= kCategoryItems; ++k) out.push_back(thumb(row, k));
        }
        return out;
    }
    // Every box a category button can have on the bar, so that a bar arrow tap opens nothing.
    std::vector<eng::Rect> buttonSpots() const {
        std::vector<eng::Rect> out;
        for (int row = 0; row < kMakeupRows; ++row) {
            out.push_back(boxAt(button(row), kBarSpots[row].at));
            if (row == kHair) out.push_back(boxAt(button(row), {370, 180}));
        }
        return out;
    }

    // Taps a node where nothing else reacts.
    void tap(const eng::Node* target) { tapOnly(target, tappable()); }
    // Turns the bar to `page` with taps that land on no button.
    void showBarPage(int page) {
        while (m->bar_page < page) tapOnly(m->bar_next_arrow, tappable(), buttonSpots());
        while (m->bar_page > page) tapOnly(m->bar_back_arrow, tappable(), buttonSpots());
    }
    // Opens a category from its button and lets every move end.
    void open(int row) {
        showBarPage(kBarSpots[row].page);
        tap(button(row));
        h.seconds(1.0);
    }
    void nextPage() {
        tap(m->next_arrow);
        h.seconds(1.0);
    }
    void backPage() {
        tap(m->back_arrow);
        h.seconds(1.0);
    }
    // Taps thumbnail k of the open category and waits out the celebration's gate.
    void tapItem(int row, int k) {
        tap(thumb(row, k));
        h.seconds(1.0);
    }

    Makeup_screen_playarea* m = nullptr;
};

}  // namespace stage_test
