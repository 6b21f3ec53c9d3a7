/*
 * Holds the inspector's logic that needs no ImGui. The scene becomes a flat list in which each
 * node stands before its descendants and also carries its place in the drawing order, which the
 * search under a point uses to find the topmost node. Typed text becomes a typed store value or an
 * error. Trace lines go into two bounded lists, one with everything and one without events that
 * recur frame after frame, and frame times into a bounded list of samples.
 */
#include "tools/devtools_model.h"

#include <algorithm>
#include <cctype>

#include "cli/numbers.h"
#include "eng/node.h"
#include "eng/settings.h"

namespace {

// Whether the node draws anything of its own: holders (nodes, layers, menus) do not, nor does a
// fully transparent colour layer (a screen's touch catcher or an empty tray).
bool paints(eng::Node* n) {
    const std::string kind = n->kind();
    // Kinds are compared by their whole name, so a type that reports another name counts as
    // painting unless it is a colour layer with zero alpha.
    if (kind == "Node" || kind == "Scene" || kind == "Layer" || kind == "Menu") return false;
    if (const auto* c = dynamic_cast<const eng::ColorLayer*>(n)) return c->getColor().a > 0;
    return true;
}

// Two orders are built in one walk: rows is the order of listing, drawn the next number in the
// order of drawing.
struct Walk {
    std::vector<NodeRow> rows;
    int drawn = 0;
};

void addRows(eng::Node* n, int depth, Walk& w);

// Takes the children on one side of zero only; the two calls in addRows() together visit each
// child once.
void addChildren(eng::Node* n, int depth, bool negative, Walk& w) {
    for (eng::Node* c : n->getChildren())
        if ((c->getLocalZOrder() < 0) == negative) addRows(c, depth, w);
}

void addRows(eng::Node* n, int depth, Walk& w) {
    // An index rather than a reference, because the recursion below grows the vector and may move
    // its rows.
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
    // For A with children B at z -1 and C at z 0 the rows are A, B, C, while the drawing order is
    // B 0, A 1, C 2.
    w.rows[at].drawOrder = w.drawn++;
    addChildren(n, depth + 1, false, w);
}

}  // namespace

std::vector<NodeRow> nodeRows(eng::Node* root) {
    Walk w;
    if (root) addRows(root, 0, w);
    return std::move(w.rows);
}

// Among the shown, painting rows that contain the point, the one drawn last wins; -1 means none.
int rowUnder(const std::vector<NodeRow>& rows, eng::Vec2 p) {
    int hit = -1;
    int hitOrder = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const NodeRow& r = rows[i];
        if (!r.paints || r.box.size.width <= 0 || r.box.size.height <= 0 || !r.box.containsPoint(p)) continue;
        bool shown = r.visible && r.opacity > 0;
        // A hidden ancestor hides the node too, though the node's own flag says visible. Of the
        // ancestors only visibility is asked, not opacity. A row without a node is judged by its
        // own fields.
        for (eng::Node* a = r.node ? r.node->getParent() : nullptr; a && shown; a = a->getParent())
            shown = a->isVisible();
        if (shown && r.drawOrder > hitOrder) {
            hit = static_cast<int>(i);
            hitOrder = r.drawOrder;
        }
    }
    return hit;
}

// The words are matched exactly and in lower case; "1" is stored as a number, not as true. The
// store is left alone on failure, and error must not be null.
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
    // The bounds are those of a 32-bit int, so the cast below loses nothing.
    if (parseWhole(value, INT32_MIN, INT32_MAX, &v)) {
        store.setInt(key, static_cast<int>(v));
        return true;
    }
    *error = "'" + value + "' is neither true/false nor a whole number";
    return false;
}

std::string pendingWritesText(size_t writes) {
    if (writes == 0) return "every write flushed";
    return std::to_string(writes) + (writes == 1 ? " write" : " writes") + " not yet flushed";
}

void TraceTail::add(std::string line) {
    ++total_;
    if (capacity_ == 0) return;
    // "T EVENT": a line without its time is news every time.
    const size_t space = line.find(' ');
    double time = 0;
    const bool timed = space != std::string::npos && parseFinite(line.substr(0, space), &time);
    // With "1.000 ask" followed by "1.017 ask", the second line goes to lines_ alone.
    const bool everyFrame = timed && cameTheFrameBefore(line.substr(space + 1), time);
    if (!everyFrame) keep(news_, line);
    keep(lines_, line);
}

// Makes room before adding, so the list never exceeds its capacity. add() has already turned away
// a capacity of 0, where there would be nothing to pop.
void TraceTail::keep(std::deque<std::string>& lines, const std::string& line) const {
    if (lines.size() == capacity_) lines.pop_front();
    lines.push_back(line);
}

bool TraceTail::cameTheFrameBefore(const std::string& event, double time) {
    // Times have three decimals: a frame later is 0.016 or 0.017 s later.
    constexpr double kFrameApart = 1.0 / 60.0 + 0.001;
    // Events with numbers that change (a touch's place) would pile up: the ones a second old go.
    constexpr size_t kMostRemembered = 1024;
    // If dropping old events does not help, all are forgotten; the cost is that a recurring event
    // counts as news once more.
    if (lastCame_.size() >= kMostRemembered) {
        std::erase_if(lastCame_, [time](const auto& e) { return time - e.second > 1.0; });
        if (lastCame_.size() >= kMostRemembered) lastCame_.clear();
    }
    auto [it, first] = lastCame_.try_emplace(event, time);
    const double before = it->second;
    it->second = time;
    // A gap of 0.017 s is within the limit of about 0.0177 and one of 0.033 is not. An event
    // repeated at the same time is news as well, since time has not moved on.
    return !first && time > before && time - before <= kFrameApart;
}

std::vector<const std::string*> TraceTail::shown(const std::string& filter, bool hideEveryFrame) const {
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(filter);
    std::vector<const std::string*> out;
    // Both choices are members of the same type, so the loop runs over the list itself and not a
    // copy; the returned pointers depend on that.
    for (const std::string& line : hideEveryFrame ? news_ : lines_)
        if (wanted.empty() || lower(line).find(wanted) != std::string::npos) out.push_back(&line);
    return out;
}

// Dropping from the front keeps the samples oldest first in one block, as the plot reads them.
void FrameTimes::add(float ms) {
    if (ordered_.size() == kCount) ordered_.erase(ordered_.begin());
    ordered_.push_back(ms);
}

float FrameTimes::worst() const {
    return ordered_.empty() ? 0.0f : *std::max_element(ordered_.begin(), ordered_.end());
}

// Divides by the samples present, not by kCount, so 10 and 20 ms give 15 from the start.
float FrameTimes::average() const {
    if (ordered_.empty()) return 0.0f;
    float sum = 0;
    for (float v : ordered_) sum += v;
    return sum / static_cast<float>(ordered_.size());
}
