#include "spa_screen_playarea.h"

bool spa_screen_playarea::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& spa_screen_playarea::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
