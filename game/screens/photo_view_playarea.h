// photo_view_playarea.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class photo_view_playarea : public Screen {
public:
    static photo_view_playarea* create() { return createScreen<photo_view_playarea>(); }
    static eng::Scene* createScene() { return createSceneWith<photo_view_playarea>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
