#include "level_screen.h"

bool level_screen::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& level_screen::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
