// Loading_Screen.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class Loading_Screen : public Screen {
public:
    static Loading_Screen* create() { return createScreen<Loading_Screen>(); }
    static eng::Scene* createScene() { return createSceneWith<Loading_Screen>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
