// level_flow_support.h — fixture of the level screen, rate-us popup and games link tests.
#pragma once

#include "eng/math.h"
#include "eng/menu.h"
#include "eng/node.h"
#include "eng/sprite.h"
#include "level_screen.h"
#include "screen_fixture.h"

namespace level_flow_test {

using LevelFlowTest = ScreenTest;

// A point on the map's picture of `stage` that lies on no other stage picture, the games-link
// arrow or the home item, or empty.
inline std::optional<eng::Vec2> stagePointOf(const level_screen* s, int stage) {
    std::vector<eng::Rect> others{box(s->games_link_arrow), box(s->home_item)};
    for (int i = 0; i < level_screen::kStageCount; ++i)
        if (i != stage) others.push_back(box(s->stage_picture[i]));
    return pointOnlyIn(box(s->stage_picture[stage]), others);
}

}  // namespace level_flow_test
