// scene_dump.h — the scene graph as text, one node a line, in drawing order.
//
// Columns (tab-separated): depth, kind, name, x, y, scale x, scale y, rotation, opacity,
// visible (0/1), z, tag, world box x, y, width, height; numbers with three decimals.
#pragma once

#include <string>

namespace eng {
class Node;
}

// Every node under `root` (invisible ones too), negative z before their parent.
std::string dumpSceneGraph(eng::Node* root);
