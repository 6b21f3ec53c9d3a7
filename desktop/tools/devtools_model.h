// devtools_model.h — what the inspector shows, apart from drawing it: the scene tree as rows,
// the node under a point, settings edits, the last trace lines and recent frame times.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/math.h"

namespace eng {
class Node;
class Settings;
}  // namespace eng

// One node of the tree, listed under its parent (children in drawing order: below zero first),
// with what the inspector shows about it.
struct NodeRow {
    eng::Node* node = nullptr;
    int depth = 0;
    int drawOrder = 0;  // the node is drawn over every node with a smaller one
    int children = 0;
    std::string kind;
    std::string name;
    eng::Vec2 position;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
    bool visible = true;
    int z = 0;
    int tag = 0;
    eng::Rect box;  // world bounding box, design points
    bool paints = true;  // draws something of its own (not a mere holder, not fully transparent)
};

// Every node under `root` (root included): each node, then its children's rows.
std::vector<NodeRow> nodeRows(eng::Node* root);

// The node drawn last whose box holds `design` among the shown ones (a hidden parent hides its
// children); -1 when none. Nodes that draw nothing of their own are never picked.
int rowUnder(const std::vector<NodeRow>& rows, eng::Vec2 design);

// Sets a key from text: "true"/"false" (or "on"/"off") writes a bool, a whole number an int.
// False with *error for anything else or an empty key; nothing is written then.
bool setStoreValue(eng::Settings& store, const std::string& key, const std::string& value, std::string* error);

// How the store tab says what a flush would write: "1 write not yet flushed", "3 writes ...".
std::string pendingWritesText(size_t writes);

// The last lines of the trace ("T EVENT", T the game time in seconds), oldest first; and apart,
// the last of them that are news: a line whose event came on the frame before too (the squeeze
// asked for on every frame, a poll's log line) is not, so the few that are stay in view.
class TraceTail {
public:
    explicit TraceTail(size_t capacity = 200) : capacity_(capacity) {}
    void add(std::string line);
    const std::deque<std::string>& lines() const { return lines_; }
    // The kept lines whose event did not come on the frame before as well.
    const std::deque<std::string>& news() const { return news_; }
    // Lines added since the start, kept or not.
    size_t total() const { return total_; }
    // What the trace tab lists: the kept lines (or only the news) holding `filter`, in any case
    // (all of them for an empty filter), oldest first.
    std::vector<const std::string*> shown(const std::string& filter, bool hideEveryFrame) const;

private:
    void keep(std::deque<std::string>& lines, const std::string& line) const;
    // True when the event came on the frame before `time` too; remembers it at `time`.
    bool cameTheFrameBefore(const std::string& event, double time);

    size_t capacity_;
    size_t total_ = 0;
    std::deque<std::string> lines_, news_;
    std::unordered_map<std::string, double> lastCame_;  // event -> the game time it last came
};

// Recent frame times in milliseconds, for the graph, with their worst and average.
class FrameTimes {
public:
    static constexpr size_t kCount = 120;
    void add(float ms);
    // The samples oldest first (fewer than kCount at the start).
    const std::vector<float>& samples() const { return ordered_; }
    float worst() const;
    float average() const;

private:
    std::vector<float> ordered_;
};
