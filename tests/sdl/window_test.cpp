// window_test.cpp — the platform side of the SDL backend: mouse as touch, back keys, minimise
// and restore, close, resize, all fed as SDL events to the headless window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/application.h"
#include "eng/director.h"
#include "eng/input.h"
#include "sdl_support.h"
#include "sdl_window.h"

namespace {

using namespace eng;

// Feeds synthetic SDL events to the headless window and checks what reaches the engine: touches,
// key codes, lifecycle calls, view size and quit requests. The push helpers only queue events;
// deliver() then pumps the queue and plays one frame, after which a Recorder in the running scene
// holds the touches and keys as comparable values. Events queued together are handled in order
// within one delivery. The SDL window is shared by the tests, so size and quit state have to be
// put back after use.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Coordinates are window pixels with y running down from the top, while the recorded touches have
// y running up. The which field stays 0, an ordinary mouse and not SDL_TOUCH_MOUSEID.
void pushButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // The button state in the event stays zero, so a drag can only be recognised from the button
    // events pushed before it.
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

// A finger event at normalised window coordinates (0..1, origin top-left), as a phone sends it.
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1.0f;
    push(e);
}

void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    // Only the key symbol is filled in; the scancode stays zero, so the tests depend on the symbol
    // alone.
    e.key.keysym.sym = key;
    push(e);
}

void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // Addressed to the backend's own window, which must exist by now; the fixture's engine sees to
    // that.
    e.window.windowID = SDL_GetWindowID(sdl::window());
    push(e);
}

// Records the touches it gets and the keys released while its keyboard handling is on.
class Recorder : public Layer {
public:
    std::vector<std::string> events;
    std::vector<int> keys;

    bool init() override {
        if (!Layer::init()) return false;
        TouchListener l;
        // The comma operator records the touch first and then yields true as the handler's result.
        l.onBegan = [this](Touch* t) { return record("began", t), true; };
        l.onMoved = [this](Touch* t) { record("moved", t); };
        l.onEnded = [this](Touch* t) { record("ended", t); };
        Director::get()->getEventDispatcher()->addTouchListener(l, this);
        // Needed for onKeyReleased to be called; without it the key test would see an empty list.
        setKeyboardEnabled(true);
        return true;
    }
    // Presses are not recorded, so a code in keys stands for a release.
    void onKeyReleased(int code) override { keys.push_back(code); }

private:
    void record(const char* what, Touch* t) {
        // Builds text such as "began 0 100,824": phase, touch id, then x and y. Rounding to whole
        // units keeps small float errors from the coordinate conversion out of the string
        // comparison.
        events.push_back(std::string(what) + " " + std::to_string(t->getId()) + " " +
                         std::to_string(static_cast<int>(std::lround(t->getLocation().x))) + "," +
                         std::to_string(static_cast<int>(std::lround(t->getLocation().y))));
    }
};

// Counts the background and foreground calls. A test only has to create one as a local; no further
// registration is made.
class Lifecycle : public Application {
public:
    int background = 0, foreground = 0;
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override { ++background; }
    void willEnterForeground() override { ++foreground; }
};

// The engine is a member, so it is running before SetUp() and is stopped after TearDown(), anew
// for each test.
struct Window : ::testing::Test {
    sdltest::SdlEngine engine;
    Recorder* recorder = nullptr;

    void SetUp() override {
        // The SDL queue outlives a single test. Events left from an earlier test or from starting
        // up would otherwise show up in this test's first delivery.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Scene* scene = Scene::create();
        recorder = makeNode<Recorder>();
        scene->addChild(recorder);
        // Plays one frame, so the recorder is part of the running scene before the first event
        // arrives.
        engine.run(scene);
    }
    // A pending quit request belongs to the SDL side, not to the engine object, and would make the
    // next test's pumpEvents() return false.
    void TearDown() override { sdl::cancelQuit(); }

    // Events reach the engine at the start of the next frame.
    void deliver() {
        // pumpEvents() returns false once quitting has been asked for, so this also checks that
        // none of the events caused that.
        EXPECT_TRUE(sdl::pumpEvents());
        engine.frames(1);
    }
};

TEST_F(Window, LeftMouseIsTouchZeroInWindowPixels) {
    // Frame and design size are equal here, so only y changes on the way: window 200 becomes 1024
    // - 200 = 824.
    ASSERT_EQ(Director::get()->getView()->getFrameSize(), Size(768, 1024));
    pushMotion(10, 10);  // not held: no touch
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    pushMotion(150, 250);
    // The right button goes down in the middle of the left button's drag and must neither start a
    // touch nor end the one in progress.
    pushButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    pushMotion(160, 260);
    pushButton(SDL_MOUSEBUTTONUP, 170, 270);
    // After the release the mouse is free again: this motion and the second release must leave no
    // trace.
    pushMotion(300, 300);
    pushButton(SDL_MOUSEBUTTONUP, 300, 300);
    deliver();
    const std::vector<std::string> want = {"began 0 100,824", "moved 0 150,774", "moved 0 160,764",
                                           "ended 0 170,754"};
    EXPECT_EQ(recorder->events, want);
}

TEST_F(Window, EscapeBackspaceAndBackReleaseKeySix) {
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);  // pressing does nothing; releasing does
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_BACKSPACE);
    pushKey(SDL_KEYUP, SDLK_AC_BACK);
    // Ordinary keys as a counter-check: five releases are sent and three codes are expected.
    pushKey(SDL_KEYUP, SDLK_a);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    deliver();
    EXPECT_EQ(recorder->keys, (std::vector<int>{6, 6, 6}));
}

TEST_F(Window, MinimiseAndRestoreAreBackgroundAndForegroundOnce) {
    Lifecycle app;
    // A touch is left held so that going to the background has something to end.
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 100);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    // Two events for one change of state; the counter must still read 1. The pair below checks the
    // same for coming back.
    pushWindow(SDL_WINDOWEVENT_HIDDEN);
    deliver();
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 0);
    EXPECT_TRUE(sdl::isInBackground());
    // The touch held while minimising ends where it was.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"began 0 100,924", "ended 0 100,924"}));

    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_SHOWN);
    deliver();
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(app.foreground, 1);
    EXPECT_FALSE(sdl::isInBackground());
}

TEST_F(Window, ClosingTheWindowAsksToQuit) {
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"close", [] { pushWindow(SDL_WINDOWEVENT_CLOSE); }},
        {"quit", [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             push(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shows that the case starts with no quit pending, so the false further down comes from
        // the event just sent.
        EXPECT_TRUE(sdl::pumpEvents());
        c.send();
        EXPECT_FALSE(sdl::pumpEvents());
        EXPECT_TRUE(sdl::quitRequested());
        // Clears the request so that the next case starts afresh.
        sdl::cancelQuit();
    }
}

TEST_F(Window, ResizingMovesTheViewAndTouchesFollow) {
    // SDL queues the size change as an event, so the view learns of it in the delivery that
    // follows.
    SDL_SetWindowSize(sdl::window(), 384, 512);
    deliver();
    EXPECT_EQ(Director::get()->getView()->getFrameSize(), Size(384, 512));
    // The window is half size but the design is still 768 x 1024: x is 192 * 2 = 384, and y is
    // 1024 - 128 * 2 = 768.
    pushButton(SDL_MOUSEBUTTONDOWN, 192, 128);
    pushButton(SDL_MOUSEBUTTONUP, 192, 128);
    deliver();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"began 0 384,768", "ended 0 384,768"}));
    // Puts the shared window back, since other tests give their coordinates for 768 x 1024.
    SDL_SetWindowSize(sdl::window(), 768, 1024);
    deliver();
    EXPECT_EQ(Director::get()->getView()->getFrameSize(), Size(768, 1024));
}

// A window asked to grow past what the renderer draws (32767 x 32767 from a window tool) stays
// within the renderer's largest drawable.
TEST_F(Window, GrowingPastTheRenderersLargestDrawableIsCapped) {
    sdl::setMaximumDrawableSize(2048, 2048);
    SDL_SetWindowSize(sdl::window(), 32767, 32767);
    deliver();
    int w = 0, h = 0;
    sdl::windowPixelSize(&w, &h);
    EXPECT_LE(w, 2048);
    EXPECT_LE(h, 2048);
    // The view must follow the size the window really got, not the one asked for; otherwise
    // touches and drawing would be scaled to an area that is not there.
    EXPECT_EQ(Director::get()->getView()->getFrameSize(), Size(static_cast<float>(w), static_cast<float>(h)));
    SDL_SetWindowSize(sdl::window(), 768, 1024);
    deliver();
    EXPECT_EQ(Director::get()->getView()->getFrameSize(), Size(768, 1024));
}

TEST_F(Window, HeadlessHasNoFullscreen) {
    // F11 is sent to show that it leaves a headless window out of fullscreen.
    pushKey(SDL_KEYDOWN, SDLK_F11);
    deliver();
    EXPECT_FALSE(sdl::isFullscreen());
    EXPECT_TRUE(sdl::isHeadless());
    EXPECT_NE(sdl::videoDriverName(), "");
}

TEST_F(Window, SdlMakesNoMouseEventsFromFingersNorFingersFromTheMouse) {
    // With either hint on, SDL would add a second event of the other kind and one tap could arrive
    // twice. A hint that was not set reads as null, which also fails the comparison.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

// Each finger is one touch, located in design points from its normalised coordinates; mouse
// events SDL made from a finger (which = SDL_TOUCH_MOUSEID) are not a second touch.
TEST_F(Window, FingersAreTouchesOfTheirOwn) {
    auto mouseFromTouch = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // This id is how SDL marks mouse events it made from a finger, and the only thing telling
        // them from real ones.
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
    };
    struct Case {
        const char* what;
        std::function<void()> send;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"tap",
         [&] {
             // 0.25 * 768 = 192 and (1 - 0.5) * 1024 = 512. SDL's finger id 77 is reported as
             // touch 0.
             pushFinger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
             // Sent while the finger is down and at the same point, as SDL would do it; if
             // accepted, they would add entries to the expected two.
             mouseFromTouch(SDL_MOUSEBUTTONDOWN, 192, 512);
             mouseFromTouch(SDL_MOUSEBUTTONUP, 192, 512);
             pushFinger(SDL_FINGERUP, 77, 0.25f, 0.5f);
         },
         {"began 0 192,512", "ended 0 192,512"}},
        {"drag",
         [] {
             pushFinger(SDL_FINGERMOTION, 5, 0.9f, 0.9f);  // not down: nothing
             pushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.75f);
             pushFinger(SDL_FINGERMOTION, 5, 0.5f, 0.5f);
             pushFinger(SDL_FINGERMOTION, 5, 0.75f, 0.25f);
             // The limits 1 and 0 are valid positions and map to the top-right corner of the
             // design, 768,1024.
             pushFinger(SDL_FINGERUP, 5, 1.0f, 0.0f);
         },
         {"began 0 384,256", "moved 0 384,512", "moved 0 576,768", "ended 0 768,1024"}},
        {"two fingers",
         [] {
             // Finger 1001 takes touch 0 and 1002 takes touch 1. They then move in the opposite
             // order, so a mix-up of ids would show.
             pushFinger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f);
             pushFinger(SDL_FINGERDOWN, 1002, 0.25f, 0.25f);
             pushFinger(SDL_FINGERMOTION, 1002, 0.25f, 0.5f);
             pushFinger(SDL_FINGERMOTION, 1001, 0.75f, 0.5f);
             pushFinger(SDL_FINGERUP, 1001, 0.75f, 0.5f);
             // 1001 has left and freed 0 while 1002 still holds 1, so 1003 begins as touch 0.
             pushFinger(SDL_FINGERDOWN, 1003, 0.0f, 1.0f);  // the lowest free id again
             pushFinger(SDL_FINGERUP, 1002, 0.25f, 0.5f);
             pushFinger(SDL_FINGERUP, 1003, 0.0f, 1.0f);
         },
         {"began 0 384,512", "began 1 192,768", "moved 1 192,512", "moved 0 576,512", "ended 0 576,512",
          "began 0 0,0", "ended 1 192,512", "ended 0 0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one engine and recorder. Each must also lift all its fingers, or the
        // next would not start at touch 0.
        recorder->events.clear();
        c.send();
        deliver();
        EXPECT_EQ(recorder->events, c.want);
    }
}

// A mouse held while a finger comes down (a desktop with a touch screen): two touches.
TEST_F(Window, MouseAndFingerTogetherAreTwoTouchesAndFocusLossEndsBoth) {
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    pushFinger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);
    // Losing focus ends both touches where they last were, lowest id first, without waiting for
    // their releases. The finger's own release then comes too late and must not add a second
    // "ended".
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushFinger(SDL_FINGERUP, 9, 0.5f, 0.5f);  // already ended
    deliver();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"began 0 100,824", "began 1 384,512",
                                                          "ended 0 100,824", "ended 1 384,512"}));
}

}  // namespace
