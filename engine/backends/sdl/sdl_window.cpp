// sdl_window.cpp — the window and the platform side of the SDL2 backend (see sdl_window.h).
#include "sdl_window.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eng/application.h"
#include "eng/director.h"
#include "eng/log.h"

namespace eng::sdl {

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
constexpr int kDefaultWidth = 576;
constexpr int kDefaultHeight = 768;
constexpr int kHeadlessWidth = 768;
constexpr int kHeadlessHeight = 1024;
constexpr int kMinWidth = 150;
constexpr int kMinHeight = 200;

//------------------------------------------------------------------------------------------------
// Types and state
//------------------------------------------------------------------------------------------------
namespace {

// The engine's view of our window: its frame size follows the window's pixel size.
class SdlView;

struct State {
    bool initialised = false;
    bool videoStarted = false;
    WindowConfig config;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // headless without a video driver
    bool hasGL = false;
    SdlView* view = nullptr;
    std::function<void()> beforeDestroy;
    bool quit = false;
    bool background = false;
    int maxWidth = 0, maxHeight = 0;  // the renderer's largest drawable, in pixels (0: no limit)
    // Touches held now: the mouse's left button (finger -1) and each finger SDL reports, with
    // the engine touch id each got (the lowest free one, so a phone's first finger is touch 0)
    // and where it was last seen in drawable pixels.
    struct Held {
        SDL_FingerID finger;
        int id;
        Vec2 last;
    };
    std::vector<Held> held;
};

constexpr SDL_FingerID kMouseFinger = -1;

State g;
// Kept apart from the state, which shutdown resets: the program's sink outlives a window.
std::function<void(const WindowInput&)> gSink;

}  // namespace

void deliverToEngine(const WindowInput& in) {
    using K = WindowInput::Kind;
    if (in.kind == K::Background || in.kind == K::Foreground) {
        if (Application* app = Application::get())
            in.kind == K::Background ? app->didEnterBackground() : app->willEnterForeground();
        return;
    }
    // Input arriving before the engine runs (or after it stopped) has nobody to go to.
    Director* d = Director::get();
    if (!d) return;
    // The one conversion of a touch: window pixels to design points, here at the edge.
    const Vec2 design = d->getView() ? d->getView()->convertToDesign(in.view) : in.view;
    switch (in.kind) {
        case K::TouchDown: d->queueTouchDown(in.id, design); break;
        case K::TouchMove: d->queueTouchMove(in.id, design); break;
        case K::TouchUp: d->queueTouchUp(in.id, design); break;
        case K::KeyReleased: d->queueKeyReleased(in.key); break;
        default: break;
    }
}

namespace {

void deliver(WindowInput::Kind kind, int id = 0, Vec2 view = {}, int key = 0) {
    WindowInput in{kind, id, view, key};
    if (gSink) gSink(in);
    else deliverToEngine(in);
}

class SdlView : public View {
public:
    explicit SdlView(const std::string& name) : View(name) { g.view = this; }
    ~SdlView() override {
        if (g.view == this) g.view = nullptr;
    }
};

// Xlib's own error handler ends the process with exit(): a display that refuses one request (an
// OpenGL context its driver cannot make, say) must fail that request, not the program. Xlib is
// looked up where SDL loaded it, so nothing links against it.
// The start of Xlib's XErrorEvent, as its header lays it out.
struct DisplayError {
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char error_code, request_code, minor_code;
};
using DisplayErrorHandler = int (*)(void*, DisplayError*);

int onDisplayError(void*, DisplayError* e) {
    static int told = 0;
    if (told < 5) {
        ++told;
        logTag("sdl", "the display refused a request (X error %d, request %d.%d)", e->error_code,
               e->request_code, e->minor_code);
    }
    return 0;
}

void keepDisplayErrorsFromEndingTheProgram() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using SetHandler = DisplayErrorHandler (*)(DisplayErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) set(onDisplayError);
    dlclose(x11);
}

// True when SDL settled on a driver that shows nothing although a window was asked for (it falls
// back to these when the display named in the environment does not answer).
bool onInvisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || std::strstr(asked, driver) == nullptr;
}

// A window made larger than the renderer can draw (a tool resizing it to 32767 x 32767, say) is
// brought back to the largest size it can.
void capWindowSize() {
    if (!g.window || g.maxWidth <= 0 || g.maxHeight <= 0) return;
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(g.window, &pw, &ph);
    if (pw <= g.maxWidth && ph <= g.maxHeight) return;
    SDL_GetWindowSize(g.window, &ww, &wh);
    const double scale = ww > 0 ? static_cast<double>(pw) / ww : 1.0;
    const int w = static_cast<int>(std::min(pw, g.maxWidth) / scale);
    const int h = static_cast<int>(std::min(ph, g.maxHeight) / scale);
    logTag("sdl", "window of %d x %d pixels is more than the renderer draws; made %d x %d", pw, ph, w, h);
    SDL_SetWindowSize(g.window, w, h);
}

void updateViewFrameSize() {
    if (!g.view) return;
    int w = 0, h = 0;
    windowPixelSize(&w, &h);
    if (w > 0 && h > 0) g.view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

// 576 x 768 unless the desktop is smaller; then the largest 3:4 window that fits.
void pickDefaultSize(int* w, int* h) {
    *w = kDefaultWidth;
    *h = kDefaultHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return;
    const int room = usable.h - 64;  // title bar and some air
    if (room < *h && room >= kMinHeight) {
        *h = room;
        *w = room * 3 / 4;
    }
}

bool createWindow() {
    int w = g.config.width, h = g.config.height;
    if (w <= 0 || h <= 0) {
        if (g.config.headless) {
            w = kHeadlessWidth;
            h = kHeadlessHeight;
        } else {
            pickDefaultSize(&w, &h);
        }
    }
    if (!g.videoStarted) {
        // No video driver at all (headless only): the software renderer draws on a surface.
        g.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!g.surface) logTag("sdl", "cannot make a drawing surface: %s", SDL_GetError());
        return g.surface != nullptr;
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (g.config.fullscreen && !g.config.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    const char* title = g.config.title.c_str();
    if (g.config.openGL) {
        // The framebuffer the app asked for must be set before the window exists.
        const ContextAttributes a = View::contextAttributes();
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        g.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    flags | SDL_WINDOW_OPENGL);
        if (!g.window) {
            logTag("sdl", "no OpenGL window with the asked framebuffer (%s); trying without",
                   SDL_GetError());
            SDL_GL_ResetAttributes();
        }
        g.hasGL = g.window != nullptr;
    }
    if (!g.window) g.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!g.window) {
        logTag("sdl", "cannot make the window: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(g.window, kMinWidth, kMinHeight);
    return true;
}

View* makeView(const std::string& name) {
    if (!ensureWindow()) return nullptr;
    if (g.window && !name.empty()) SDL_SetWindowTitle(g.window, name.c_str());
    auto* view = new SdlView(name);
    updateViewFrameSize();
    return view;
}

// Window points to drawable pixels (they differ on high-density displays).
Vec2 toPixels(int x, int y) {
    if (!g.window) return Vec2(static_cast<float>(x), static_cast<float>(y));
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(g.window, &ww, &wh);
    SDL_GetWindowSizeInPixels(g.window, &pw, &ph);
    const float sx = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(ph) / wh : 1.0f;
    return Vec2(x * sx, y * sy);
}

// Normalised finger coordinates (0..1 of the window) to drawable pixels.
Vec2 fingerToPixels(float x, float y) {
    int w = 0, h = 0;
    windowPixelSize(&w, &h);
    return Vec2(x * static_cast<float>(w), y * static_cast<float>(h));
}

State::Held* heldTouch(SDL_FingerID finger) {
    for (State::Held& t : g.held) {
        if (t.finger == finger) return &t;
    }
    return nullptr;
}

void touchDown(SDL_FingerID finger, Vec2 at) {
    if (heldTouch(finger)) return;
    int id = 0;
    while (std::any_of(g.held.begin(), g.held.end(), [id](const State::Held& t) { return t.id == id; })) ++id;
    g.held.push_back({finger, id, at});
    deliver(WindowInput::Kind::TouchDown, id, at);
}

void touchMove(SDL_FingerID finger, Vec2 at) {
    State::Held* t = heldTouch(finger);
    if (!t) return;
    t->last = at;
    deliver(WindowInput::Kind::TouchMove, t->id, at);
}

void touchUp(SDL_FingerID finger, Vec2 at) {
    auto it = std::find_if(g.held.begin(), g.held.end(), [finger](const State::Held& t) { return t.finger == finger; });
    if (it == g.held.end()) return;
    const int id = it->id;
    g.held.erase(it);
    deliver(WindowInput::Kind::TouchUp, id, at);
}

// Every held touch ends where it was last seen.
void endHeldTouch() {
    while (!g.held.empty()) touchUp(g.held.front().finger, g.held.front().last);
}

void enterBackground() {
    if (g.background) return;
    endHeldTouch();
    g.background = true;
    deliver(WindowInput::Kind::Background);
}

void enterForeground() {
    if (!g.background) return;
    g.background = false;
    deliver(WindowInput::Kind::Foreground);
}

// The window lost what it showed, or shows it at another size: the next frame is drawn even if
// nothing in the game changed (frames that did not change are not drawn again).
void redrawWindow() {
    if (Director* d = Director::get()) d->requestRedraw();
}

void handleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            capWindowSize();
            updateViewFrameSize();
            redrawWindow();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            redrawWindow();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            enterForeground();
            redrawWindow();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            endHeldTouch();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            g.quit = true;
            break;
        default:
            break;
    }
}

void handleOneEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            g.quit = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window);
            break;
        // A phone says it twice each way: the game goes as soon as it is told, and comes back once
        // the GL context is there again.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            break;
        // Mouse events SDL made from a finger are left out: the finger comes as itself.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                touchDown(kMouseFinger, toPixels(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) touchMove(kMouseFinger, toPixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                touchUp(kMouseFinger, toPixels(e.button.x, e.button.y));
            }
            break;
        case SDL_FINGERDOWN:
            touchDown(e.tfinger.fingerId, fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            touchMove(e.tfinger.fingerId, fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            touchUp(e.tfinger.fingerId, fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
            break;
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK:
                    deliver(WindowInput::Kind::KeyReleased, 0, {}, kKeyBack);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Functions
//------------------------------------------------------------------------------------------------

bool initWindow(const WindowConfig& config) {
    if (g.initialised) return true;
    g = State{};
    g.config = config;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // One finger is one touch: SDL is not to make mouse events from fingers (a phone's default)
    // nor fingers from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        logTag("sdl", "cannot start SDL: %s", SDL_GetError());
        return false;
    }
    if (config.headless) {
        // Headless means headless even when the environment names a display driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, config.headlessDriver.c_str(), SDL_HINT_OVERRIDE);
        g.videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!g.videoStarted) {
            logTag("sdl", "no %s video driver (%s); drawing on a plain surface", config.headlessDriver.c_str(),
                   SDL_GetError());
        }
    } else {
        g.videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (g.videoStarted && onInvisibleDriver()) {
            const char* display = std::getenv("DISPLAY");
            logTag("sdl", "cannot open a display: none answers at DISPLAY=%s", display ? display : "");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            g.videoStarted = false;
        } else if (!g.videoStarted) {
            logTag("sdl", "cannot open a display: %s", SDL_GetError());
        }
        if (!g.videoStarted) {
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
            return false;
        }
        if (std::strcmp(videoDriverName().c_str(), "x11") == 0) keepDisplayErrorsFromEndingTheProgram();
    }
    g.initialised = true;
    View::setFactory([](const std::string& name) { return makeView(name); });
    return true;
}

void shutdownWindow() {
    if (!g.initialised) return;
    if (g.beforeDestroy) {
        auto hook = std::move(g.beforeDestroy);
        g.beforeDestroy = nullptr;
        hook();
    }
    if (g.window) SDL_DestroyWindow(g.window);
    if (g.surface) SDL_FreeSurface(g.surface);
    if (g.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    View::setFactory(nullptr);
    SdlView* view = g.view;
    g = State{};
    g.view = view;  // still owned by the director; it unhooks itself when destroyed
}

bool isWindowInitialised() { return g.initialised; }

bool ensureWindow() {
    if (!g.initialised) return false;
    if (g.window || g.surface) return true;
    return createWindow();
}

SDL_Window* window() { return g.window; }

SDL_Surface* headlessSurface() { return g.surface; }

bool isHeadless() { return g.config.headless; }

bool windowHasOpenGL() { return g.hasGL; }

void windowPixelSize(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (g.window) {
        SDL_GetWindowSizeInPixels(g.window, width, height);
    } else if (g.surface) {
        *width = g.surface->w;
        *height = g.surface->h;
    }
}

std::string videoDriverName() {
    if (!g.videoStarted) return "none";
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "none";
}

void setMaximumDrawableSize(int width, int height) {
    g.maxWidth = width;
    g.maxHeight = height;
    if (g.window && width > 0 && height > 0) {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(g.window, &ww, &wh);
        SDL_GetWindowSizeInPixels(g.window, &pw, &ph);
        const double scale = ww > 0 && pw > 0 ? static_cast<double>(pw) / ww : 1.0;
        SDL_SetWindowMaximumSize(g.window, static_cast<int>(width / scale), static_cast<int>(height / scale));
        capWindowSize();
    }
}

void setBeforeWindowDestroyed(std::function<void()> hook) { g.beforeDestroy = std::move(hook); }

void setInputSink(std::function<void(const WindowInput&)> sink) { gSink = std::move(sink); }

bool pumpEvents() {
    if (!g.initialised) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleOneEvent(e);
    return !g.quit;
}

void handleEvent(const SDL_Event& event) {
    if (g.initialised) handleOneEvent(event);
}

bool quitRequested() { return g.quit; }

void cancelQuit() { g.quit = false; }

void toggleFullscreen() {
    if (!g.window || g.config.headless) return;
    const bool full = isFullscreen();
    if (SDL_SetWindowFullscreen(g.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        logTag("sdl", "cannot switch fullscreen: %s", SDL_GetError());
    }
    updateViewFrameSize();
    redrawWindow();
}

bool isFullscreen() {
    return g.window && (SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool isInBackground() { return g.background; }

}  // namespace eng::sdl
