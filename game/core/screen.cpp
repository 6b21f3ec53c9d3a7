// screen.cpp — the scaffold every screen of the game is built on.
//
// Layout is written as design coordinates times the window factors even though the factors are
// 1.0 with the exact-fit design resolution, so a different design resolution would still work.
// The view-scale chain runs once per screen; once scale_view is not 1.0 later screens squeeze at
// once without asking the host again.

#include "screen.h"

#include "eng/action.h"
#include "eng/audio.h"
#include "eng/director.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/sprite.h"

#include "float_line.h"
#include "globals.h"

//------------------------------------------------------------------------------------------------
// Constants
//------------------------------------------------------------------------------------------------
namespace {

// Touches in the lower half are moved down by this much once the screen is squeezed.
constexpr float kCorrectionLimit = 512.0f;
constexpr float kCorrection = 40.0f;
const eng::Vec2 kParked{2000.0f, 2000.0f};

eng::EventDispatcher* dispatcher() { return eng::Director::get()->getEventDispatcher(); }

SqueezeQuery squeezeQuery = nullptr;

}  // namespace

//------------------------------------------------------------------------------------------------
// Position rule and scales
//------------------------------------------------------------------------------------------------

eng::Vec2 Screen::pos(float x, float y) const {
    return eng::Vec2(x * win_size.width / kDesignWidth, y * win_size.height / kDesignHeight);
}

eng::Vec2 Screen::posD(double x, double y) const {
    return eng::Vec2(static_cast<float>(x * win_size.width / kDesignWidth),
                     static_cast<float>(y * win_size.height / kDesignHeight));
}

void Screen::factorScale(eng::Node* node, float s) const {
    if (node) node->setScale(s * x_factor, s * y_factor);
}

void Screen::meanFactorScale(eng::Node* node, float s) const {
    if (node) node->setScale(s * meanFactor());
}

void Screen::park(eng::Node* node) {
    if (node) node->setPosition(kParked);
}

eng::Sprite* Screen::addPicture(const std::string& file, eng::Vec2 at, int z, float scale,
                                eng::Vec2 anchor) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    factorScale(sprite, scale);
    addChild(sprite, z);
    return sprite;
}

//------------------------------------------------------------------------------------------------
// Build step
//------------------------------------------------------------------------------------------------

bool Screen::beginBuild(const char* background, bool enableDispatch) {
    if (!eng::Layer::init()) return false;
    if (enableDispatch) setTouchDispatch(true);
    // A layer is positioned at its origin whatever its anchor; the anchor only makes the top
    // centre the pivot of the squeeze.
    setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    win_size = eng::Director::get()->getWinSize();
    x_factor = win_size.width / kDesignWidth;
    y_factor = win_size.height / kDesignHeight;
    if (background) background_sprite = addPicture(background, pos(384.0f, 512.0f));
    return true;
}

void Screen::endBuild(bool keypadNow) {
    scheduleOnce(&Screen::delay_5_second, traits().delay5Seconds);
    registerTouchListener();
    if (keypadNow) setKeyboardEnabled(true);
}

void Screen::registerTouchListener() {
    eng::TouchListener listener;
    listener.onBegan = [this](eng::Touch* touch) {
        // A touch with the id held starts afresh: the platform lost the old one's end.
        if (held_touch_ >= 0 && held_touch_ != touch->getId()) return false;
        const bool claimed = onTouchBegan(touch);
        held_touch_ = claimed ? touch->getId() : -1;
        return claimed;
    };
    listener.onMoved = [this](eng::Touch* touch) { onTouchMoved(touch); };
    listener.onEnded = [this](eng::Touch* touch) {
        held_touch_ = -1;
        onTouchEnded(touch);
    };
    listener.swallowTouches = false;
    dispatcher()->addTouchListener(std::move(listener), this);
}

//------------------------------------------------------------------------------------------------
// View-scale chain
//------------------------------------------------------------------------------------------------

void setSqueezeQuery(SqueezeQuery query) { squeezeQuery = query; }

void Screen::delay_5_second(float) { schedule(&Screen::getscale_method); }

void Screen::getscale_method(float) {
    if (scale_view == 1.0f) {
        if (squeezeQuery) {
            if (std::optional<float> factor = squeezeQuery()) scale_view = *factor;
        }
        static FloatLine continues("continues call= %f");
        eng::log("%s", continues.text(scale_view));
        return;
    }
    unschedule(&Screen::getscale_method);
    eng::log("not zero call= %f", scale_view);
    schedule(&Screen::view_scale);
}

void Screen::view_scale(float) {
    // An opening zoom is still running; squeezing now would fight it.
    if (getScaleY() != 1.0f) return;
    runAction(eng::scaleTo(traits().squeezeDuration, x_factor, y_factor * scale_view));
    unschedule(&Screen::view_scale);
    eng::log("tovrin_VIEW_SCALE= %f", scale_view);
}

//------------------------------------------------------------------------------------------------
// Touch gate
//------------------------------------------------------------------------------------------------

namespace {
// The screen whose timer opens the gate again; null when no closed gate is on record. Compared,
// never followed.
const Screen* gateOwner = nullptr;
}  // namespace

void Screen::closeTouchGate(float seconds) {
    setTouchDispatch(false);
    gateOwner = this;
    scheduleOnce(&Screen::set_touch_enable, seconds);
}

void Screen::set_touch_enable(float) {
    if (gateOwner == this) gateOwner = nullptr;
    setTouchDispatch(true);
}

void Screen::onExit() {
    // A gate closed by the next screen's own build belongs to that screen and stays shut.
    const eng::Director* director = eng::Director::get();
    if (director && !dispatcher()->isEnabled() && (gateOwner == this || gateOwner == nullptr))
        setTouchDispatch(true);
    if (gateOwner == this) gateOwner = nullptr;
    // Only this screen's loops: a one-shot effect (the click of the button that left) plays on.
    for (const LoopingEffect& effect : looping_effects_) {
        eng::Audio::get()->stopEffect(effect.id);
        if (eng::isTracing()) eng::trace(std::string("stop-sound ") + effect.file);
    }
    looping_effects_.clear();
    eng::Layer::onExit();
}

void Screen::setTouchDispatch(bool on) { dispatcher()->setEnabled(on); }

//------------------------------------------------------------------------------------------------
// Looping sound effects
//------------------------------------------------------------------------------------------------

void Screen::playLoopingEffect(const char* file) {
    looping_effects_.push_back({eng::Audio::get()->playEffect(file, true), file});
}

void Screen::stopEffects() {
    eng::Audio::get()->stopAllEffects();
    looping_effects_.clear();
}

//------------------------------------------------------------------------------------------------
// Input
//------------------------------------------------------------------------------------------------

eng::Vec2 Screen::touchPoint(eng::Touch* touch) const {
    eng::Vec2 p = touch->getLocation();
    // Squeezed, the lower half of the picture sits higher than its design layout; bring touches
    // there back down to it.
    if (traits().touchYCorrection && p.y <= y_factor * kCorrectionLimit && scale_view != 1.0f) {
        p.y -= y_factor * kCorrection;
    }
    return p;
}

bool Screen::onTouchBegan(eng::Touch* touch) {
    last_touch = touchPoint(touch);
    return true;
}

void Screen::onTouchMoved(eng::Touch* touch) {
    last_touch = touch->getLocation();
}

void Screen::onTouchEnded(eng::Touch* touch) {
    last_touch = touch->getLocation();
    eng::log("x= %f  y = %f", last_touch.x, last_touch.y);
}

void Screen::onKeyReleased(int keyCode) {
    if (keyCode != eng::kKeyBack) return;
    eng::log("You pressed back button");
    onBackKey();
}
