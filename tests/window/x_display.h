// x_display.h — the X server as the window tests see it, through a connection of their own:
// what a window shows, a window of one colour over another, and a window unmapped and mapped
// again as a window manager does it. Xlib stays in x_display.cpp (its macros clash with
// everything).
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

struct SDL_Window;

namespace xtest {

// The X connection SDL draws through and the X window of an SDL window; false when SDL is not
// on X11.
bool xWindowOf(SDL_Window* window, void** display, unsigned long* xWindow);

// A window's pixels as the server holds them, RGB.
struct Shown {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool operator==(const Shown&) const = default;
    // The share of pixels of exactly this colour.
    double shareOf(uint8_t r, uint8_t g, uint8_t b) const;
};
// How a test failure shows one: its size and how much of it the cover's magenta takes.
void PrintTo(const Shown& shown, std::ostream* out);

class XDisplay {
public:
    XDisplay();  // the display named by DISPLAY
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    bool isOpen() const { return display_ != nullptr; }

    // Waits until the server has done everything asked on this connection, and on `other` (an
    // Xlib Display* of another client: afterwards that client has every event made by then).
    void sync(void* other = nullptr);
    Shown shown(unsigned long window);
    // A magenta window laid over `window`, and gone again.
    void cover(unsigned long window);
    void uncover();
    void unmap(unsigned long window);
    void map(unsigned long window);

private:
    void* display_ = nullptr;
    unsigned long cover_ = 0;
};

}  // namespace xtest
