// Rate_Us_Popup_screen.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class Rate_Us_Popup_screen : public Screen {
public:
    static Rate_Us_Popup_screen* create() { return createScreen<Rate_Us_Popup_screen>(); }
    static eng::Scene* createScene() { return createSceneWith<Rate_Us_Popup_screen>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
