// input.h — touches, touch listeners and the event dispatcher.
//
// Notes
//   Touch listeners are bound to a node and ordered by scene-graph priority: the node drawn later
//   gets the touch earlier. Only listeners of nodes under the running scene take part. A listener
//   that claims a touch in began (returns true) receives its moved and ended events. A swallowing
//   listener that claims a touch stops it from reaching later listeners.
//   The global switch: while dispatch is disabled no touch and no key reaches any listener; events
//   that arrive meanwhile are dropped, not queued. A touch claimed before the switch closed gets
//   the events that arrive after it opens again.
//   Keys go to every layer under the running scene whose keyboard handling is on.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "eng/math.h"

namespace eng {

class Node;
class Layer;

// Code of the phone's back key in key-released events (Escape or Backspace on the desktop).
inline constexpr int kKeyBack = 6;

class Touch {
public:
    int getId() const { return id_; }
    // Design coordinates (origin bottom-left), converted once where the platform reported them.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }

    // Filled by the dispatcher.
    void setTouchInfo(int id, Vec2 location);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    bool started_ = false;
};

struct TouchListener {
    std::function<bool(Touch*)> onBegan;
    std::function<void(Touch*)> onMoved;
    std::function<void(Touch*)> onEnded;
    bool swallowTouches = false;
};

class EventDispatcher {
public:
    // Registers a one-by-one listener with the scene-graph priority of `node`. It is removed when
    // the node is cleaned up. Returns a handle for removeListener.
    int addTouchListener(TouchListener listener, Node* node);
    void removeListener(int handle);
    void removeListenersFor(Node* node);

    // The global switch.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Delivery (the director calls these with queued input, in design coordinates).
    void dispatchTouchBegan(int id, Vec2 location);
    void dispatchTouchMoved(int id, Vec2 location);
    void dispatchTouchEnded(int id, Vec2 location);
    void dispatchKeyReleased(int keyCode);

    // Layers with keyboard handling on (kept by Layer::setKeyboardEnabled).
    void addKeyboardLayer(Layer* layer);
    void removeKeyboardLayer(Layer* layer);

    size_t listenerCount() const { return listeners_.size(); }

private:
    struct Entry {
        int handle;
        Node* node;
        TouchListener listener;
        std::vector<int> claimed;  // touch ids this listener claimed
    };
    std::vector<Entry*> orderedListeners() const;
    // Listeners holding touch `id`, in the order they claimed it.
    std::vector<Entry*> claimantsOf(int id) const;
    Touch& touchFor(int id);

    // Drops the listeners removed during a delivery, once no delivery runs.
    void sweepRemoved();

    std::vector<std::unique_ptr<Entry>> listeners_;
    std::vector<Layer*> keyboardLayers_;
    std::vector<std::pair<int, Touch>> touches_;
    // Handles of the listeners that claimed each touch, in the order they claimed it (priority
    // order), so moved and ended reach them in the same order as began did.
    std::unordered_map<int, std::vector<int>> claimOrder_;
    // Depth of nested deliveries (a handler may cause another dispatch, e.g. through a callback).
    int delivering_ = 0;
    int nextHandle_ = 1;
    bool enabled_ = true;
};

}  // namespace eng
