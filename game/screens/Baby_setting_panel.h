// Baby_setting_panel.h — the main menu's settings panel.
//
// The settings button in the lower right with rate, sound, share and more-games folded behind
// it; they fan out upwards. The main menu adds it as its child at z-order 5.
#pragma once

#include "SettingsFan.h"
#include "screen.h"

class Baby_setting_panel : public SettingsFan {
public:
    // Static factory: a built, folded panel, or null.
    static Baby_setting_panel* create() { return createScreen<Baby_setting_panel>(); }
    // Scene factory: a new scene holding a new panel.
    static eng::Scene* createScene() { return createSceneWith<Baby_setting_panel>(); }

    Baby_setting_panel() : SettingsFan(kMainMenuFan) {}
    // The pictures a new panel is built with.
    static void pictures(PictureList& list) { SettingsFan::pictures(kMainMenuFan, list); }
};
