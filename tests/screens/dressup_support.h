// dressup_support.h — fixture of the dress-up stage tests: the stage running, and helpers that
// open categories, turn the panel and tap thumbnails the way a player does.
#pragma once

#include "Dressup_playarea.h"
#include "item_stage_support.h"

namespace stage_test {
namespace dress {

// Rows of the dress-up category table.
enum Row { kHair = 0, kDress, kEaring, kNeckless, kShoes, kBraclate, kRows };

}  // namespace dress

class DressupTest : public StageTest {
protected:
    void start() {
        h.run(Dressup_playarea::createScene());
        d = h.screen<Dressup_playarea>();
        ASSERT_NE(d, nullptr);
    }
    // Starts the stage and lets the buttons slide in.
    void startSettled() {
        start();
        h.seconds(0.6);
    }

    const ItemStage::Category& cat(int row) const { return d->category(row); }
    eng::Sprite* thumb(int row, int k) const { return cat(row).items[k]; }
    eng::Sprite* mark(int row, int k) const { return cat(row).marks[k]; }
    eng::Sprite* button(int row) const { return *cat(row).button; }
    eng::Sprite* worn(int row) const { return *cat(row).worn; }

    // Everything a tap can hit on this stage.
    std::vector<eng::Node*> tappable() const {
        std::vector<eng::Node*> out{d->video_button, d->next_arrow, d->back_arrow};
        for (int row = 0; row < dress::kRows; ++row) {
            out.push_back(button(row));
            for (int k = 1; k <= kCategoryItems; ++k) out.push_back(thumb(row, k));
        }
        return out;
    }

    // Taps a node where nothing else reacts.
    void tap(const eng::Node* target) { tapOnly(target, tappable()); }
    // Opens a category from its button and lets every move and the gate end.
    void open(int row) {
        tap(button(row));
        h.seconds(1.0);
    }
    void nextPage() {
        tap(d->next_arrow);
        h.seconds(1.0);
    }
    void backPage() {
        tap(d->back_arrow);
        h.seconds(1.0);
    }
    // Taps thumbnail k of the open category and waits out the celebration's gate.
    void tapItem(int row, int k) {
        tap(thumb(row, k));
        h.seconds(1.1);
    }

    Dressup_playarea* d = nullptr;
};

}  // namespace stage_test
