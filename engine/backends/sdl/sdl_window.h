// sdl_window.h — the window and the platform side of the SDL2 backend.
//
// Implements
//   [x] the View factory (eng::View::setFactory): the window is made when the app asks for its
//       view, after the app's context attributes are set, so they reach SDL_GL_SetAttribute
//   [x] resizable window, default 576 x 768 (shrunk to fit a smaller desktop), minimum 150 x 200;
//       the view's frame size follows the window's pixel size, the design space is stretched
//       onto it (exact fit) by the engine's view
//   [x] headless: SDL's "offscreen" video driver (OpenGL through Mesa where it exists); when even
//       that cannot start, a plain surface that the software renderer draws on
//   [x] F11 toggles desktop fullscreen; closing the window asks the program to quit
//   [x] touches: each finger SDL reports (SDL_FINGERDOWN / MOTION / UP, normalised to the
//       window) and the left mouse button are one engine touch each, in drawable pixels, with
//       the lowest touch id free when it went down (a phone's first finger and the desktop's
//       mouse are touch 0); SDL makes no mouse events from fingers, and mouse events it made
//       anyway are left out; touches held when the window loses focus or is minimised end
//       where they were last seen
//   [x] Escape, Backspace and the Android back key release key code 6 (the back key)
//   [x] minimise / restore, and a phone's SDL_APP_WILLENTERBACKGROUND / SDL_APP_DIDENTERFOREGROUND
//       (with the events around them), = Application::didEnterBackground / willEnterForeground,
//       once each
//   [x] a window exposed (uncovered), resized, restored or shown, or fullscreen switched: the
//       director draws the next frame even if nothing in the game changed
// Lacks
//   [ ] gestures (pinch, rotate), mouse wheel, right button, text input
//   [ ] more than one window
#pragma once

#include <functional>
#include <string>

#include "eng/math.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace eng::sdl {

struct WindowConfig {
    bool headless = false;
    // Window size in pixels; 0 picks 576 x 768 windowed (fitted to the desktop), 768 x 1024 headless.
    int width = 0;
    int height = 0;
    std::string title = "Moonlit Style Show";
    bool fullscreen = false;
    // False makes a window without OpenGL (the software renderer draws on it).
    bool openGL = true;
    // SDL video driver used headless; when it cannot start, drawing goes to a plain surface.
    std::string headlessDriver = "offscreen";
};

// Starts SDL's video and event handling and installs the View factory. False (logged) when no
// video driver can start and a window was asked for.
bool initWindow(const WindowConfig& config);
// Destroys the window (running the before-destroy hook first) and stops SDL's video.
void shutdownWindow();
bool isWindowInitialised();

// Makes the window now unless it exists (the View factory calls this; so does the renderer when
// it is used before the app asked for a view). False when there is neither window nor surface.
bool ensureWindow();
// The window, or null (not made yet, or drawing on a plain surface).
SDL_Window* window();
// The surface drawn on when headless without any video driver, or null.
SDL_Surface* headlessSurface();
bool isHeadless();
// True when the window was made with OpenGL.
bool windowHasOpenGL();
// Drawable size in pixels (window or surface); 0 x 0 before the window exists.
void windowPixelSize(int* width, int* height);
// Name of SDL's video driver in use ("x11", "offscreen", "none" for a plain surface).
std::string videoDriverName();

// Runs `hook` just before the window is destroyed, so drawing objects made on it go first.
void setBeforeWindowDestroyed(std::function<void()> hook);

// What the window's events mean to the game: touches in window pixels, released keys, and the
// app going to the background and back.
struct WindowInput {
    enum class Kind { TouchDown, TouchMove, TouchUp, KeyReleased, Background, Foreground };
    Kind kind;
    int id = 0;   // touch id
    Vec2 view;    // touches: window pixels, origin top-left
    int key = 0;  // released key code
};
// Where window input goes. By default touches and keys are queued on the director and the
// application hears of background and foreground at once; a program that queues, records or
// filters input installs its own (null restores the default).
void setInputSink(std::function<void(const WindowInput&)> sink);
// What the default does with one input, for a sink that adds to it.
void deliverToEngine(const WindowInput& input);

// Handles every pending window and input event. False once the program was asked to quit.
bool pumpEvents();
// The largest drawable the renderer handles, in pixels: the window is kept within it.
void setMaximumDrawableSize(int width, int height);
// Handles one event, for a program that polls SDL itself (its own UI sees events first).
void handleEvent(const SDL_Event& event);
// True once the window was closed (or SDL_QUIT arrived).
bool quitRequested();
// Forgets a quit request (for a program that asks the player first).
void cancelQuit();
// Switches between windowed and desktop fullscreen (nothing headless).
void toggleFullscreen();
bool isFullscreen();
// True while the app is in the background (window minimised).
bool isInBackground();

}  // namespace eng::sdl
