// Dressup_playarea.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class Dressup_playarea : public Screen {
public:
    static Dressup_playarea* create() { return createScreen<Dressup_playarea>(); }
    static eng::Scene* createScene() { return createSceneWith<Dressup_playarea>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
