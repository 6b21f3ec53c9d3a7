#include "LanguageSelection.h"

LanguageSelection* LanguageSelection::create() {
    auto* layer = new class LanguageSelection();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LanguageSelection::init() { return eng::Layer::init(); }
