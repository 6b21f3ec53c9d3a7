#include "Loading_Screen.h"

bool Loading_Screen::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& Loading_Screen::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
