#include "Rate_Us_Popup_screen.h"

bool Rate_Us_Popup_screen::init() {
    if (!beginBuild(nullptr)) return false;
    endBuild();
    return true;
}

const ScreenTraits& Rate_Us_Popup_screen::traits() const {
    static const ScreenTraits t{0.3f, 0.0f, true};
    return t;
}
