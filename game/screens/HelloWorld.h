// HelloWorld.h — placeholder screen until it is built.
#pragma once

#include "screen.h"

class HelloWorld : public Screen {
public:
    static HelloWorld* create() { return createScreen<HelloWorld>(); }
    static eng::Scene* createScene() { return createSceneWith<HelloWorld>(); }
    bool init() override;
    const ScreenTraits& traits() const override;
};
