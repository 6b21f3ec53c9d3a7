#include "HelloWorld.h"

bool HelloWorld::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& HelloWorld::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
