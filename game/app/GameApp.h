// GameApp.h — the application object: start-up and the background/foreground callbacks.
//
// It holds no state of its own. The platform's start hook (main on the desktop, JNI_OnLoad in the
// phone's library) calls createGameApp() once; the engine then drives the callbacks.
#pragma once

#include <string>
#include <vector>

#include "eng/application.h"

class GameApp : public eng::Application {
public:
    GameApp();
    ~GameApp() override;
    // View, frame rate, audio, store handles and first-run defaults, then the loading screen.
    bool didFinishLaunching() override;
    // Stops the frame loop; nothing else (audio is left to the platform).
    void didEnterBackground() override;
    // Starts the frame loop again; nothing else.
    void willEnterForeground() override;
    // Hands the framebuffer attributes (RGBA 8888, depth 24, stencil 8) to the engine.
    void initContextAttributes() override;
};

// The start hook's work: writes the "main" debug line and makes the one application object.
GameApp* createGameApp();

// The pictures (resource names) the first scene shows as it is built, in the order it asks for
// them, for a platform that can decode them while its display starts. Both lists are read from
// the first screen's rows, as every screen's pictures are (navigation.h, screenPictures).
std::vector<std::string> firstScenePictures();
// The pictures the first scene's animations show later, in the order they come up, for a
// platform that can decode them while the scene plays.
std::vector<std::string> firstSceneLaterPictures();
// Every resource the launch and the first scene's first seconds open (both lists above and the
// music), for a platform that fetches the rest while the first scene plays.
std::vector<std::string> launchFiles();
