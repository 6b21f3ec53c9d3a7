// Baby_setting_panel.h — placeholder layer until it is built.
#pragma once

#include "eng/eng.h"

class Baby_setting_panel : public eng::Layer {
public:
    static Baby_setting_panel* create();
    bool init() override;
};
