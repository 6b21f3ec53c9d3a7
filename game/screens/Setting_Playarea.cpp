#include "Setting_Playarea.h"

Setting_Playarea* Setting_Playarea::create() {
    auto* layer = new class Setting_Playarea();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Setting_Playarea::init() { return eng::Layer::init(); }
void Setting_Playarea::panel_clicked(eng::Node*) {}
