// Setting_Playarea.h — placeholder layer until it is built.
#pragma once

#include "eng/eng.h"

class Setting_Playarea : public eng::Layer {
public:
    static Setting_Playarea* create();
    bool init() override;
    bool panel_open = false;
    eng::MenuItem* settings_item = nullptr;
    void panel_clicked(eng::Node* sender);
};
