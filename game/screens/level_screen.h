// level_screen.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class level_screen : public Screen {
public:
    static level_screen* create() { return createScreen<level_screen>(); }
    static eng::Scene* createScene() { return createSceneWith<level_screen>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
