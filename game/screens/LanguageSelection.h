// LanguageSelection.h — the language popup of the main menu.
//
// Eleven language buttons and a close button over a full-screen blocker that swallows every
// touch missing them. Choosing a language saves it and rebuilds the main menu, whose title then
// follows the choice; closing moves the popup far out of sight (it stays a child of the menu).
#pragma once

#include "eng/fwd.h"
#include "eng/node.h"
#include "globals.h"
#include "screen.h"

class LanguageSelection : public eng::Layer {
public:
    static constexpr int kCloseTag = 420;
    static constexpr int kBlockerTag = 1000;

    // Static factory: a built popup, or null.
    static LanguageSelection* create() { return createScreen<LanguageSelection>(); }
    // Scene factory: a new scene holding a new popup.
    static eng::Scene* createScene() { return createSceneWith<LanguageSelection>(); }

    // Opens the touch gate and builds the blocker, the sliding panel and the buttons.
    bool init() override;
    // Callback of every item: close (420), a language (tag 0..10) or the blocker (nothing).
    void Button_TouchMethod(eng::Node* sender);

    eng::Size win_size;
    float x_factor = 0.0f;
    float y_factor = 0.0f;
    eng::ImageMenuItem* blocker_item = nullptr;
    eng::Menu* blocker_menu = nullptr;
    eng::ImageMenuItem* close_item = nullptr;
    eng::Menu* close_menu = nullptr;
    eng::ImageMenuItem* language_item[kLanguageCount] = {};
    eng::Menu* language_menu[kLanguageCount] = {};

private:
    // Design point to layer position.
    eng::Vec2 pos(float x, float y) const;
    // (x_factor + y_factor) / 2.
    float meanFactor() const { return (x_factor + y_factor) / 2.0f; }
};
