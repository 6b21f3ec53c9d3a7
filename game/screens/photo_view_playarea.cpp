#include "photo_view_playarea.h"

bool photo_view_playarea::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& photo_view_playarea::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
