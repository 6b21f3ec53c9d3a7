// Makeup_screen_playarea.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class Makeup_screen_playarea : public Screen {
public:
    static Makeup_screen_playarea* create() { return createScreen<Makeup_screen_playarea>(); }
    static eng::Scene* createScene() { return createSceneWith<Makeup_screen_playarea>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
