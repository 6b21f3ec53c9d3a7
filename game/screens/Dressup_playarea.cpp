#include "Dressup_playarea.h"

bool Dressup_playarea::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& Dressup_playarea::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
