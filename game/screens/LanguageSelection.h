// LanguageSelection.h — placeholder layer until it is built.
#pragma once

#include "eng/eng.h"

class LanguageSelection : public eng::Layer {
public:
    static LanguageSelection* create();
    bool init() override;
};
