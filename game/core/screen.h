// screen.h — the scaffold every screen of the game is built on.
//
// A full screen is a layer laid out in the 768 x 1024 design space. Its build step starts with
// beginBuild() (anchor at the top centre, window size and factors, background picture) and ends
// with endBuild() (the view-scale chain, the touch listener, the back key). The view-scale chain
// asks the host for a vertical squeeze factor every frame until it answers something other than
// 1.0, then squeezes the layer over the screen's squeeze duration, keeping the top edge in place.
#pragma once

#include <string>

#include "eng/eng.h"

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
    float meanFactor() const { return (x_factor + y_factor) / 2.0f; }
    // Moves a node to the off-screen point (2000, 2000).
    static void park(eng::Node* node);

    // --- the view-scale chain -----------------------------------------------------------------
    void delay_5_second(float dt);
    void getscale_method(float dt);
    void view_scale(float dt);

    // --- the touch gate -----------------------------------------------------------------------
    // Disables the engine's event dispatch and opens it again after `seconds` (set_touch_enable).
    void closeTouchGate(float seconds);
    void set_touch_enable(float dt);

    // --- input --------------------------------------------------------------------------------
    // The touch location with the y-correction (when this screen uses it).
    eng::Vec2 touchPoint(eng::Touch* touch) const;
    virtual bool onTouchBegan(eng::Touch* touch);
    virtual void onTouchMoved(eng::Touch* touch);
    virtual void onTouchEnded(eng::Touch* touch);
    // Logs "You pressed back button" for key 6 and calls onBackKey(); ignores other keys.
    void onKeyReleased(int keyCode) override;
    virtual void onBackKey() {}

    virtual const ScreenTraits& traits() const = 0;

protected:
    Screen() = default;

    // Common beginning: layer init, anchor (0.5, 1.0), window size and factors, and the
    // background picture at (384, 512), factor scale, z 0 (skipped when background is null).
    bool beginBuild(const char* background);
    // Common end: delay_5_second once after traits().delay5Seconds, the touch listener, and the
    // keypad (unless keypadNow is false).
    void endBuild(bool keypadNow = true);
    // Registers the touch listener alone (for screens that order the end differently).
    void registerTouchListener();

    eng::Vec2 last_touch;  // last converted touch location
};

// Static factory: allocates, builds, hands to the release pool; null when the build fails.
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
