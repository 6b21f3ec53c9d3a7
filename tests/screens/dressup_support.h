// dressup_support.h — fixture of the dress-up stage tests: the stage running.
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
    void start() { startStage(d); }
    // Starts the stage and lets the buttons slide in.
    void startSettled() {
        start();
        h.seconds(0.6);
    }

    Dressup_playarea* d = nullptr;
};

}  // namespace stage_test
