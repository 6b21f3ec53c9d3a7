// x_display.cpp — the X server as the window tests see it (see x_display.h).
#include "x_display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xtest {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }

// A colour channel of a pixel by its mask (TrueColor visuals).
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // __builtin_ctzl has no defined result for 0, so an absent mask must leave here.
    if (mask == 0) return 0;
    // The mask's lowest set bit gives the shift. With mask 0xff0000, pixel 0x285aa0 keeps
    // 0x280000, and 16 places down that is 0x28, or 40.
    return static_cast<uint8_t>((pixel & mask) >> __builtin_ctzl(mask));
}
}  // namespace

bool xWindowOf(SDL_Window* window, void** display, unsigned long* xWindow) {
    SDL_SysWMinfo info;
    // SDL reads the version the caller was built with from the struct, so it has to be filled in
    // before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xWindow = info.info.x11.window;
    return true;
}

double Shown::shareOf(uint8_t r, uint8_t g, uint8_t b) const {
    size_t n = 0;
    // Each match adds 1, and the bound keeps the loop from reading past an incomplete last triple.
    // Four pixels are 12 bytes; one match among them gives 1 / 4 = 0.25.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
    return rgb.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(rgb.size() / 3);
}

// GoogleTest finds this through the namespace of Shown, so it has to stay in xtest. The cast cuts
// the fraction off: a share of 0.999 prints as 99.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.width << " x " << shown.height << ", " << static_cast<int>(100 * shown.shareOf(255, 0, 255))
         << " % magenta";
}

XDisplay::XDisplay() : display_(XOpenDisplay(nullptr)) {}

XDisplay::~XDisplay() {
    if (!display_) return;
    // The cover goes first, since destroying it needs the connection that is closed next.
    if (cover_) XDestroyWindow(dpy(display_), cover_);
    XCloseDisplay(dpy(display_));
}

// This connection goes first: its requests must have made their events before the other client's
// round trip collects them. False keeps events in the queue; True would throw them away unread.
void XDisplay::sync(void* other) {
    XSync(dpy(display_), False);
    if (other) XSync(dpy(other), False);
}

// The window has to be mapped and within the screen for XGetImage. When the attributes or the
// image cannot be had, the result stays 0 x 0 with no pixels.
Shown XDisplay::shown(unsigned long window) {
    XSync(dpy(display_), False);
    XWindowAttributes a;
    Shown s;
    if (!XGetWindowAttributes(dpy(display_), window, &a)) return s;
    XImage* image = XGetImage(dpy(display_), window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return s;
    s.width = a.width;
    s.height = a.height;
    s.rgb.reserve(static_cast<size_t>(a.width) * a.height * 3);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            s.rgb.push_back(channel(p, image->red_mask));
            s.rgb.push_back(channel(p, image->green_mask));
            s.rgb.push_back(channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return s;
}

void XDisplay::cover(unsigned long window) {
    Display* d = dpy(display_);
    XWindowAttributes a;
    XGetWindowAttributes(d, window, &a);
    Window child = 0;
    int x = 0, y = 0;
    // The cover is a child of the root window, so it needs root coordinates. The attributes' x and
    // y would be relative to the parent, which may be a window manager's frame.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    const unsigned long magenta = (0xffUL << 16) | 0xffUL;
    cover_ = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(a.width),
                                 static_cast<unsigned>(a.height), 0, 0, magenta);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // where it is put, whatever a window manager thinks
    // Set before mapping, because mapping is the moment a window manager may step in.
    XChangeWindowAttributes(d, cover_, CWOverrideRedirect, &attributes);
    XMapRaised(d, cover_);
    XClearWindow(d, cover_);
    XSync(d, False);
}

void XDisplay::uncover() {
    if (!cover_) return;
    XDestroyWindow(dpy(display_), cover_);
    // Cleared so that neither a second call nor the destructor destroys the same window twice.
    cover_ = 0;
    XSync(dpy(display_), False);
}

void XDisplay::unmap(unsigned long window) {
    XUnmapWindow(dpy(display_), window);
    XSync(dpy(display_), False);
}

void XDisplay::map(unsigned long window) {
    XMapWindow(dpy(display_), window);
    XSync(dpy(display_), False);
}

}  // namespace xtest
