// devtools.h — the F1 window for the people who build and test the game: the running scene's
// nodes (the one under the mouse outlined), the settings store (editable), the last trace lines,
// frame times and the game's speed.
//
// Drawn with Dear ImGui straight on the SDL renderer after the game's frame, so it is in the
// window only: screenshots are drawn again from the game's own lists, and captures and the saved
// photo are render targets of the game's nodes. Closed, it is not even created.
#pragma once

#include <memory>
#include <string>

#include "tools/game_speed.h"
#include "tools/devtools_model.h"

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;

class DevTools {
public:
    DevTools(SDL_Window* window, SDL_Renderer* renderer);
    ~DevTools();
    DevTools(const DevTools&) = delete;
    DevTools& operator=(const DevTools&) = delete;

    bool isOpen() const { return open_; }
    void toggle();

    // Sees a window event before the game does; true when it is the inspector's (a click on its
    // window, typing in one of its fields). Releases and moves always reach the game too, so a
    // touch the game began is also ended there.
    bool handleEvent(const SDL_Event& event);
    // Builds and draws the window over the frame drawn so far (before it is presented).
    void draw();

    GameSpeed& speed() { return speed_; }
    TraceTail& trace() { return trace_; }
    FrameTimes& frameTimes() { return frameTimes_; }
    // Time the last draw() took, in milliseconds.
    float lastDrawMs() const { return lastDrawMs_; }
    // Tree levels open when a node is first listed (2: the scene and its screen).
    void setOpenDepth(int depth) { openDepth_ = depth; }

private:
    void ensureContext();
    void drawSceneTab();
    void drawStoreTab();
    void drawTraceTab();
    void outline(const NodeRow& row, unsigned color);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool open_ = false;
    bool contextMade_ = false;
    GameSpeed speed_;
    TraceTail trace_;
    FrameTimes frameTimes_;
    float lastDrawMs_ = 0;
    int openDepth_ = 2;
    const void* selected_ = nullptr;  // node picked in the tree (compared, never followed)
    char newKey_[128] = {};
    char newValue_[32] = {};
    std::string storeMessage_;
    size_t traceSeen_ = 0;
    char traceFilter_[128] = {};
    // The squeeze, asked for on every frame, and its log lines would flood the tab.
    bool hideEveryFrame_ = true;
};
