// GamesLink_Screen.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class GamesLink_Screen : public Screen {
public:
    static GamesLink_Screen* create() { return createScreen<GamesLink_Screen>(); }
    static eng::Scene* createScene() { return createSceneWith<GamesLink_Screen>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
