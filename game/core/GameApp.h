// GameApp.h — the application object: start-up and the background/foreground callbacks.
#pragma once

#include "eng/director.h"

class GameApp : public eng::Application {
public:
    GameApp();
    ~GameApp() override;
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void initContextAttributes() override;
};
