// Setting_Playarea.h — the stages' settings panel.
//
// The settings button in the top-left corner with menu (back to the level screen 0.5 s after the
// press), sound, share and more-games folded behind it; they fan out to the right and the
// settings button turns half a turn with each press. Stages add it with Setting_Playarea::create().
// The photo view reads panel_open and folds the panel by calling panel_clicked(settings_item).
// Outside this class the name Setting_Playarea also names the spa stage's global panel pointer:
// write `class Setting_Playarea` where the type is meant.
#pragma once

#include "SettingsFan.h"
#include "screen.h"

class Setting_Playarea : public SettingsFan {
public:
    // Static factory: a built, folded panel, or null.
    static Setting_Playarea* create() { return createScreen<Setting_Playarea>(); }
    // Scene factory: a new scene holding a new panel.
    static eng::Scene* createScene() { return createSceneWith<Setting_Playarea>(); }

    Setting_Playarea() : SettingsFan(kStageFan) {}
    // The pictures a new panel is built with.
    static void pictures(PictureList& list) { SettingsFan::pictures(kStageFan, list); }
};
