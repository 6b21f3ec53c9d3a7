// spa_screen_playarea.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class spa_screen_playarea : public Screen {
public:
    static spa_screen_playarea* create() { return createScreen<spa_screen_playarea>(); }
    static eng::Scene* createScene() { return createSceneWith<spa_screen_playarea>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
