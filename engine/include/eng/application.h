// application.h — the base of the game's application object: the start and the background and
// foreground callbacks the program that owns the platform calls.
#pragma once

namespace eng {

// The game's application object derives from this; the program drives it.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* get();

    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() = 0;
    virtual void willEnterForeground() = 0;
    virtual void initContextAttributes() {}
};

}  // namespace eng
