// input.cpp — touches, touch listeners and the event dispatcher.
//
// Notes
//   Priority is worked out at touch-began from the running scene's drawing order, so it always
//   matches what is on screen. Listeners removed while a touch is being delivered are only
//   marked (node = null) and swept once the outermost delivery returns: their callback may be
//   the one running.
#include <algorithm>
#include <unordered_map>

#include "eng/director.h"
#include "eng/input.h"
#include "eng/log.h"
#include "eng/node.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// Helpers
//------------------------------------------------------------------------------------------------
namespace {
// Counts a delivery in progress for as long as it lives.
struct DeliveryScope {
    // Keeps a reference to the caller's counter, so nested deliveries add up: a touch dispatched
    // from inside a callback runs at depth 2.
    explicit DeliveryScope(int& depth) : depth_(depth) { ++depth_; }
    ~DeliveryScope() { --depth_; }
    int& depth_;
};

// Drawing order of every node under `root` (negative z children, the node, the rest).
void numberInDrawingOrder(const Node* n, std::unordered_map<const Node*, int>& order, int& next) {
    // Has to walk the tree in the same order as Node::visit, or touches would reach the wrong node
    // where two overlap. With leaf children at z -1, 0 and 2 the numbers are 0 for the first
    // child, 1 for the node itself, then 2 and 3.
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberInDrawingOrder(kids[i], order, next);
    order[n] = next++;
    for (; i < kids.size(); ++i) numberInDrawingOrder(kids[i], order, next);
}

// Built anew by a walk over the whole scene. Without a director or a running scene the map is
// empty, and then no listener is offered a new touch and no layer gets a key.
std::unordered_map<const Node*, int> drawingOrder() {
    std::unordered_map<const Node*, int> order;
    Director* d = Director::get();
    if (d && d->getRunningScene()) {
        int next = 0;
        const Node* root = d->getRunningScene();
        numberInDrawingOrder(root, order, next);
    }
    return order;
}
}  // namespace

//------------------------------------------------------------------------------------------------
// Touch
//------------------------------------------------------------------------------------------------
void Touch::setTouchInfo(int id, Vec2 location) {
    id_ = id;
    // The first call sets all three points alike, so a fresh touch shows no movement. For x values
    // 10, 14, 20 in turn, the touch ends with start 10, previous 14 and location 20.
    if (!started_) {
        start_ = location;
        previous_ = location;
        started_ = true;
    } else {
        previous_ = location_;
    }
    location_ = location;
}

//------------------------------------------------------------------------------------------------
// EventDispatcher: listeners
//------------------------------------------------------------------------------------------------
int EventDispatcher::addTouchListener(TouchListener listener, Node* node) {
    if (!node) {
        logTag("eng", "addTouchListener: no node, ignored");
        return 0;
    }
    // Each entry has its own heap block, so the Entry pointers a delivery has collected stay valid
    // when a callback adds a listener and listeners_ grows.
    auto e = std::make_unique<Entry>();
    e->handle = nextHandle_++;
    e->node = node;
    e->listener = std::move(listener);
    listeners_.push_back(std::move(e));
    return listeners_.back()->handle;
}

void EventDispatcher::removeListener(int handle) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if ((*it)->handle != handle) continue;
        if (delivering_ > 0)
            (*it)->node = nullptr;
        else
            listeners_.erase(it);
        return;
    }
}

// Node::cleanup comes through here, possibly from within a callback. An entry whose node is null
// fails the checks in the delivery loops, so it is not called again for the touch in progress.
void EventDispatcher::removeListenersFor(Node* node) {
    if (delivering_ > 0) {
        for (auto& e : listeners_)
            if (e->node == node) e->node = nullptr;
        return;
    }
    std::erase_if(listeners_, [node](const std::unique_ptr<Entry>& e) { return e->node == node; });
}

std::vector<EventDispatcher::Entry*> EventDispatcher::orderedListeners() const {
    const auto order = drawingOrder();
    std::vector<std::pair<int, Entry*>> ranked;
    for (const auto& e : listeners_) {
        // Leaves out marked entries and nodes that are not running; the lookup below also drops
        // running nodes outside the running scene.
        if (!e->node || !e->node->isRunning()) continue;
        auto it = order.find(e->node);
        if (it != order.end()) ranked.emplace_back(it->second, e.get());
    }
    // Drawn later = asked earlier; listeners of one node keep the order they were added in.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& l, const auto& r) { return l.first > r.first; });
    std::vector<Entry*> out;
    out.reserve(ranked.size());
    for (const auto& [rank, e] : ranked) out.push_back(e);
    return out;
}

void EventDispatcher::sweepRemoved() {
    // Call this after the DeliveryScope has ended: inside it the depth is at least 1 and nothing
    // would be swept.
    if (delivering_ == 0)
        std::erase_if(listeners_, [](const std::unique_ptr<Entry>& e) { return e->node == nullptr; });
}

//------------------------------------------------------------------------------------------------
// EventDispatcher: the global switch
//------------------------------------------------------------------------------------------------
void EventDispatcher::setEnabled(bool on) {
    // While the switch is off, touches and keys are dropped, not queued.
    if (on == enabled_) return;
    enabled_ = on;
    trace(on ? "gate on" : "gate off");
}

//------------------------------------------------------------------------------------------------
// EventDispatcher: delivery
//------------------------------------------------------------------------------------------------
Touch& EventDispatcher::touchFor(int id) {
    // Finds or creates the touch. The reference holds only until touches_ changes, which a
    // callback can cause, so the dispatch functions copy the touch before calling out.
    for (auto& [tid, t] : touches_)
        if (tid == id) return t;
    touches_.emplace_back(id, Touch());
    return touches_.back().second;
}

void EventDispatcher::dispatchTouchBegan(int id, Vec2 location) {
    if (!enabled_) return;
    // A new touch with an id still held starts afresh (a lost touch-up on the platform side).
    std::erase_if(touches_, [id](const auto& p) { return p.first == id; });
    // Old claims are emptied here and in claimOrder_ below; if both stayed, a listener could get
    // the moves of a touch it never accepted.
    for (auto& e : listeners_) std::erase(e->claimed, id);
    Touch& touch = touchFor(id);
    touch.setTouchInfo(id, location);
    Touch copy = touch;
    claimOrder_[id].clear();
    {
        DeliveryScope scope(delivering_);
        for (Entry* e : orderedListeners()) {
            // Tested again for each entry, since an earlier callback may have removed this
            // listener or stopped its node.
            if (!e->node || !e->node->isRunning() || !e->listener.onBegan) continue;
            if (!e->listener.onBegan(&copy)) continue;
            // A callback that removed its own listener while accepting leaves no claim, yet with
            // swallowTouches set it still ends the round.
            if (e->node) {
                e->claimed.push_back(id);
                claimOrder_[id].push_back(e->handle);
            }
            if (e->listener.swallowTouches) break;
        }
    }
    sweepRemoved();
}

// A claim needs both the handle in claimOrder_ and the id in the entry's claimed list. Going by
// handle means a listener erased since touch-began is simply not found. The result keeps the order
// of claiming.
std::vector<EventDispatcher::Entry*> EventDispatcher::claimantsOf(int id) const {
    std::vector<Entry*> out;
    auto order = claimOrder_.find(id);
    if (order == claimOrder_.end()) return out;
    for (int handle : order->second) {
        for (const auto& e : listeners_) {
            if (e->handle != handle) continue;
            if (std::find(e->claimed.begin(), e->claimed.end(), id) != e->claimed.end()) out.push_back(e.get());
            break;
        }
    }
    return out;
}

void EventDispatcher::dispatchTouchMoved(int id, Vec2 location) {
    if (!enabled_) return;
    // An id that is not held gets a new Touch here, but it has no claimants, so nobody is called.
    Touch& touch = touchFor(id);
    touch.setTouchInfo(id, location);
    Touch copy = touch;
    {
        DeliveryScope scope(delivering_);
        for (Entry* e : claimantsOf(id)) {
            if (!e->node || !e->node->isRunning()) continue;
            if (e->listener.onMoved) e->listener.onMoved(&copy);
        }
    }
    sweepRemoved();
}

void EventDispatcher::dispatchTouchEnded(int id, Vec2 location) {
    if (!enabled_) return;
    Touch& touch = touchFor(id);
    touch.setTouchInfo(id, location);
    Touch copy = touch;
    std::erase_if(touches_, [id](const auto& p) { return p.first == id; });
    const std::vector<Entry*> claimants = claimantsOf(id);
    claimOrder_.erase(id);
    // The touch and its claims are gone before the first onEnded runs, so a callback that begins a
    // new touch with the same id does not lose the new claims.
    for (Entry* e : claimants) std::erase(e->claimed, id);
    {
        DeliveryScope scope(delivering_);
        for (Entry* e : claimants) {
            if (!e->node || !e->node->isRunning()) continue;
            if (e->listener.onEnded) e->listener.onEnded(&copy);
        }
    }
    sweepRemoved();
}

// A key release is not swallowed: each running, keyboard-enabled layer in the scene gets it,
// topmost first.
void EventDispatcher::dispatchKeyReleased(int keyCode) {
    if (!enabled_) return;
    const auto order = drawingOrder();
    std::vector<std::pair<int, Layer*>> ranked;
    for (Layer* l : keyboardLayers_) {
        if (!l->isRunning() || !l->isKeyboardEnabled()) continue;
        auto it = order.find(l);
        if (it != order.end()) ranked.emplace_back(it->second, l);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [rank, l] : ranked) {
        // An earlier handler may have dropped this layer (its scene replaced and cleaned up).
        if (std::find(keyboardLayers_.begin(), keyboardLayers_.end(), l) == keyboardLayers_.end()) continue;
        // Must follow the membership test, which only compares the pointer: a dropped layer may
        // already be destroyed.
        if (!l->isRunning() || !l->isKeyboardEnabled()) continue;
        l->onKeyReleased(keyCode);
    }
}

//------------------------------------------------------------------------------------------------
// EventDispatcher: keyboard layers
//------------------------------------------------------------------------------------------------
void EventDispatcher::addKeyboardLayer(Layer* layer) {
    // The list holds plain pointers, each at most once, so enabling a layer twice does not deliver
    // a key twice.
    if (layer && std::find(keyboardLayers_.begin(), keyboardLayers_.end(), layer) == keyboardLayers_.end())
        keyboardLayers_.push_back(layer);
}

void EventDispatcher::removeKeyboardLayer(Layer* layer) { std::erase(keyboardLayers_, layer); }

}  // namespace eng
