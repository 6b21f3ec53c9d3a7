/*
 * Flattens the scene tree into rows, finds the row under a point, writes settings from text and
 * keeps bounded histories of trace lines and frame times. nodeRows and rowUnder work as a pair:
 * the first lists nodes parent first but numbers them in drawing order, the second picks the
 * highest number among the hits. Rows hold raw node pointers that rowUnder follows to the parents,
 * so the nodes must still be alive when it is called.
 */
#include "tools/inspector_model.h"

#include <algorithm>

#include "cli/numbers.h"
#include "eng/node.h"
#include "eng/settings.h"

namespace {

// Whether the node draws anything of its own: holders (nodes, layers, menus) do not, nor does a
// fully transparent colour layer (a screen's touch catcher or an empty tray).
bool paints(eng::Node* n) {
    const std::string kind = n->kind();
    if (kind == "Node" || kind == "Scene" || kind == "Layer" || kind == "Menu") return false;
    if (const auto* c = dynamic_cast<const eng::ColorLayer*>(n)) return c->getColor().a > 0;
    return true;
}

struct Walk {
    std::vector<NodeRow> rows;
    int drawn = 0;
};

void addRows(eng::Node* n, int depth, Walk& w);

void addChildren(eng::Node* n, int depth, bool negative, Walk& w) {
    for (eng::Node* c : n->getChildren())
        if ((c->getLocalZOrder() < 0) == negative) addRows(c, depth, w);
}

void addRows(eng::Node* n, int depth, Walk& w) {
    // An index, not a reference: the recursive calls grow the vector, which may move its rows.
    const size_t at = w.rows.size();
    NodeRow r;
    r.node = n;
    r.depth = depth;
    r.children = static_cast<int>(n->getChildren().size());
    r.kind = n->kind();
    r.name = n->dumpName();
    r.position = n->getPosition();
    r.scaleX = n->getScaleX();
    r.scaleY = n->getScaleY();
    r.rotation = n->getRotation();
    r.opacity = n->getOpacity();
    r.visible = n->isVisible();
    r.z = n->getLocalZOrder();
    r.tag = n->getTag();
    r.box = n->getWorldBoundingBox();
    r.paints = paints(n);
    w.rows.push_back(std::move(r));
    // Drawn after its children below zero and before the others.
    addChildren(n, depth + 1, true, w);
    // With one child at z -1 and one at z 2, the rows run parent, -1, 2, while their drawOrder is
    // 1, 0, 2.
    w.rows[at].drawOrder = w.drawn++;
    addChildren(n, depth + 1, false, w);
}

}  // namespace

std::vector<NodeRow> nodeRows(eng::Node* root) {
    Walk w;
    if (root) addRows(root, 0, w);
    return std::move(w.rows);
}

int rowUnder(const std::vector<NodeRow>& rows, eng::Vec2 p) {
    int hit = -1;
    int hitOrder = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const NodeRow& r = rows[i];
        if (!r.paints || r.box.size.width <= 0 || r.box.size.height <= 0 || !r.box.containsPoint(p)) continue;
        bool shown = r.visible && r.opacity > 0;
        // Parents are asked for their visibility as it is now, not as it was when the rows were
        // built. Their opacity is not considered, only the node's own.
        for (eng::Node* a = r.node ? r.node->getParent() : nullptr; a && shown; a = a->getParent())
            shown = a->isVisible();
        if (shown && r.drawOrder > hitOrder) {
            hit = static_cast<int>(i);
            hitOrder = r.drawOrder;
        }
    }
    return hit;
}

bool setStoreValue(eng::Settings& store, const std::string& key, const std::string& value, std::string* error) {
    if (key.empty()) {
        *error = "no key given";
        return false;
    }
    if (value == "true" || value == "on") {
        store.setBool(key, true);
        return true;
    }
    if (value == "false" || value == "off") {
        store.setBool(key, false);
        return true;
    }
    int64_t v = 0;
    if (parseWhole(value, INT32_MIN, INT32_MAX, &v)) {
        store.setInt(key, static_cast<int>(v));
        return true;
    }
    *error = "'" + value + "' is neither true/false nor a whole number";
    return false;
}

void TraceTail::add(std::string line) {
    ++total_;
    // With capacity 0 the size test below would hold at once and pop from an empty deque. The line
    // still counts in the total.
    if (capacity_ == 0) return;
    if (lines_.size() == capacity_) lines_.pop_front();
    lines_.push_back(std::move(line));
}

void FrameTimes::add(float ms) {
    // Dropping the front keeps the samples contiguous and oldest first, at the cost of shifting at
    // most 119 floats.
    if (ordered_.size() == kCount) ordered_.erase(ordered_.begin());
    ordered_.push_back(ms);
}

float FrameTimes::worst() const {
    return ordered_.empty() ? 0.0f : *std::max_element(ordered_.begin(), ordered_.end());
}

float FrameTimes::average() const {
    if (ordered_.empty()) return 0.0f;
    float sum = 0;
    for (float v : ordered_) sum += v;
    return sum / static_cast<float>(ordered_.size());
}
