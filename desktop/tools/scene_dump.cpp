/*
 * Writes the scene graph as text by a depth-first walk in which dumpNode and dumpChildren call
 * each other and append to one string. Because a child below zero comes out before its parent, a
 * reader must use the depth column to rebuild the tree.
 */
#include "tools/scene_dump.h"

#include <cstdio>

#include "eng/node.h"

namespace {

void dumpNode(eng::Node* n, int depth, std::string& out);

void dumpChildren(eng::Node* n, int depth, bool negative, std::string& out) {
    for (eng::Node* c : n->getChildren()) {
        if ((c->getLocalZOrder() < 0) == negative) dumpNode(c, depth, out);
    }
}

void dumpNode(eng::Node* n, int depth, std::string& out) {
    dumpChildren(n, depth + 1, true, out);
    const eng::Rect box = n->getWorldBoundingBox();
    std::string name = n->dumpName();
    // A tab in a name would shift the columns after it, and a newline would split the row.
    for (char& ch : name)
        if (ch == '\t' || ch == '\n') ch = ' ';
    char head[64];
    std::snprintf(head, sizeof head, "%d\t%s\t", depth, n->kind());
    char line[384];
    std::snprintf(line, sizeof line, "\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%d\t%d\t%d\t%.3f\t%.3f\t%.3f\t%.3f\n",
                  n->getPositionX(), n->getPositionY(), n->getScaleX(),
                  n->getScaleY(), n->getRotation(), n->getOpacity(), n->isVisible() ? 1 : 0,
                  n->getLocalZOrder(), n->getTag(), box.origin.x, box.origin.y, box.size.width,
                  box.size.height);
    out += head;
    // Appended apart from the fixed buffers, so a long name is not cut.
    out += name;
    out += line;
    dumpChildren(n, depth + 1, false, out);
}

}  // namespace

std::string dumpSceneGraph(eng::Node* root) {
    std::string out;
    if (root) dumpNode(root, 0, out);
    return out;
}
