#include "Baby_setting_panel.h"

Baby_setting_panel* Baby_setting_panel::create() {
    auto* layer = new class Baby_setting_panel();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Baby_setting_panel::init() { return eng::Layer::init(); }
