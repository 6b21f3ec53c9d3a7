// screen.h — the scaffold every screen of the game is built on.
//
// A full screen is a layer laid out in the 768 x 1024 design space. Its build step starts with
// beginBuild() (anchor at the top centre, window size and factors, background picture) and ends
// with endBuild() (the view-scale chain, the touch listener, the back key). The view-scale chain
// asks the host for a vertical squeeze factor every frame until it answers something other than
// 1.0, then squeezes the layer over the screen's squeeze duration, keeping the top edge in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/fwd.h"
#include "eng/math.h"
#include "eng/node.h"
#include "design_size.h"
#include "squeeze_query.h"

// What differs from screen to screen in the scaffold.
struct ScreenTraits {
    float squeezeDuration;  // seconds of the squeeze action (0: at once)
    float delay5Seconds;    // when delay_5_second runs after the build
    bool touchYCorrection;  // whether touch-began handlers apply the y-correction
};

class Screen : public eng::Layer {
public:
    // Window size and factors, read by the build step.
    eng::Size win_size;
    float x_factor = 0.0f;
    float y_factor = 0.0f;

    // --- the position rule and scales -------------------------------------------------------
    // Design point to layer position (single precision products).
    eng::Vec2 pos(float x, float y) const;
    // For design coordinates with many decimals: products in double precision, then rounded.
    eng::Vec2 posD(double x, double y) const;
    // Factor scale s: x = s * x_factor, y = s * y_factor.
    void factorScale(eng::Node* node, float s = 1.0f) const;
    // Mean-factor scale s: one uniform scale s * (x_factor + y_factor) / 2.
    void meanFactorScale(eng::Node* node, float s) const;
    // (x_factor + y_factor) / 2.
    float meanFactor() const { return (x_factor + y_factor) / 2.0f; }
    // Moves a node to the off-screen point (2000, 2000).
    static void park(eng::Node* node);
    // Adds the picture `file` at the layer position `at` (a design point through pos, posD or a
    // stage's own rule) with factor scale `scale` and anchor `anchor`, at z-order z; returns it.
    eng::Sprite* addPicture(const std::string& file, eng::Vec2 at, int z = 0, float scale = 1.0f,
                            eng::Vec2 anchor = eng::Vec2(0.5f, 0.5f));

    // --- the view-scale chain -----------------------------------------------------------------
    // Starts asking the host for the squeeze factor, every frame.
    void delay_5_second(float dt);
    // Asks while scale_view is 1.0; once it is not, hands over to view_scale.
    void getscale_method(float dt);
    // Squeezes the layer once its y scale is back at 1.0 (after an opening zoom).
    void view_scale(float dt);

    // --- the touch gate -----------------------------------------------------------------------
    // Disables the engine's event dispatch and opens it again after `seconds` (set_touch_enable).
    void closeTouchGate(float seconds);
    // Enables the engine's event dispatch again.
    void set_touch_enable(float dt);
    // Switches the engine's event dispatch for the whole app.
    static void setTouchDispatch(bool on);
    // Leaving while the gate this screen closed (or one closed with no timer on record) is still
    // shut opens it: the timer that would have opened it stops with this screen, and the next
    // screen would never hear a touch or the back key again. Leaving also stops the looping
    // effects this screen started and has not stopped.
    void onExit() override;

    // --- looping sound effects ----------------------------------------------------------------
    // Starts the effect `file` looping; it plays until stopEffects() or until this screen is left.
    void playLoopingEffect(const char* file);
    // Stops every effect playing (one-shot ones too) and forgets this screen's loops.
    void stopEffects();

    // --- input --------------------------------------------------------------------------------
    // The touch location in GL coordinates, with the y-correction when this screen uses it.
    eng::Vec2 touchPoint(eng::Touch* touch) const;
    // Default: keeps the location in last_touch and claims the touch.
    virtual bool onTouchBegan(eng::Touch* touch);
    // Default: keeps the location in last_touch.
    virtual void onTouchMoved(eng::Touch* touch);
    // Default: keeps the location in last_touch and logs "x= %f  y = %f".
    virtual void onTouchEnded(eng::Touch* touch);
    // Logs "You pressed back button" for key 6 and calls onBackKey(); ignores other keys.
    void onKeyReleased(int keyCode) override;
    // What the back key does on this screen.
    virtual void onBackKey() {}

    // Squeeze duration, delay_5_second delay and y-correction of this screen.
    virtual const ScreenTraits& traits() const = 0;

protected:
    Screen() = default;

    // Common beginning: layer init, anchor (0.5, 1.0), window size and factors, and the
    // background picture at (384, 512), factor scale, z 0 (skipped when background is null).
    // With enableDispatch the engine's event dispatch is switched on first, before any node.
    bool beginBuild(const char* background, bool enableDispatch = false);
    // Common end: delay_5_second once after traits().delay5Seconds, the touch listener, and the
    // keypad (unless keypadNow is false).
    void endBuild(bool keypadNow = true);
    // Registers the touch listener alone (for screens that order the end differently).
    void registerTouchListener();

    eng::Vec2 last_touch;                      // last converted touch location
    eng::Sprite* background_sprite = nullptr;  // the picture added by beginBuild, if any

private:
    struct LoopingEffect {
        uint32_t id;       // the engine's handle, to stop this one alone
        const char* file;  // for the trace line of its stop
    };
    std::vector<LoopingEffect> looping_effects_;
    // The touch this screen's handlers follow, or -1. Screens play with one finger: a second
    // finger that comes down meanwhile is not theirs (a tool in hand stays with the first).
    int held_touch_ = -1;
};

// Static factory: allocates with every member zeroed, builds, hands to the release pool; null
// when the build fails.
template <class T>
T* createScreen() {
    T* layer = new T();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Scene factory: an empty scene holding one new screen layer.
template <class T>
eng::Scene* createSceneWith() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(T::create());
    return scene;
}
