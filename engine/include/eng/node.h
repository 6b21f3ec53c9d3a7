// node.h — the scene graph: Node, Scene, Layer, ColorLayer.
//
// Notes
//   Local transform: translate(position) * rotate * scale * translate(-anchor * contentSize).
//   A Layer and a Scene ignore their anchor for positioning (as if the anchor were (0,0)) but
//   still pivot scale and rotation on it.
//   Children are kept sorted by z, then by the order in which they were added; negative z draws
//   before the parent, z >= 0 after it. Invisible nodes are not drawn and neither are their
//   children. Opacity multiplies into the node's own drawing only, unless cascading is switched on.
//   Schedules and actions of a node run only while the node is under the running scene.
//   Every setter that changes what is drawn tells the director (a frame with no such change is
//   not drawn again); setting a value a node already has changes nothing.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "eng/math.h"
#include "eng/ref.h"

namespace eng {

class Action;
class DrawList;
struct TouchListener;

// Key of a scheduled callback. Member-function schedules derive it from the member pointer, so
// scheduling the same member twice is recognised as the same schedule.
using ScheduleKey = std::string;

template <class T>
ScheduleKey scheduleKeyOf(void (T::*member)(float)) {
    std::string key(sizeof(member), '\0');
    std::memcpy(key.data(), &member, sizeof(member));
    return key;
}

class Node : public Ref {
public:
    // Makes an empty node (handed to the release pool).
    static Node* create();
    virtual bool init();

    // --- identity -----------------------------------------------------------------------------
    // What kind of node this is for scene dumps: "Node", "Scene", "Layer", "ColorLayer", "Sprite",
    // "Label", "Menu", "MenuItem", "Particles".
    virtual const char* kind() const { return "Node"; }
    // Name for scene dumps: picture file, label text, particle file; "-" when none.
    virtual std::string dumpName() const { return "-"; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // --- geometry -----------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    // True for Layer and Scene: the anchor pivots but does not move the node.
    virtual bool ignoresAnchorForPosition() const { return false; }

    void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }

    // Uniform scale sets x and y; getScale() reads x.
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive clockwise on screen.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // --- appearance ---------------------------------------------------------------------------
    void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    // When on, this node's opacity multiplies into its children's drawing too.
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setVisible(bool v);
    bool isVisible() const { return visible_; }

    // --- tree ---------------------------------------------------------------------------------
    // Adds a child (retained). A null child is ignored with a log line.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    // Removes a child; with cleanup its actions, schedules and listeners stop (also below it).
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    // Children in drawing order (z, then order of adding).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    // Order of adding among siblings of the same z (the tie-breaker).
    uint64_t getArrivalOrder() const { return arrival_; }

    // True while the node is under the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops every action, schedule and touch listener of this node and its descendants.
    virtual void cleanup();

    // --- transforms ---------------------------------------------------------------------------
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    // Empty when the world transform cannot be inverted.
    std::optional<Affine> getWorldToNodeTransform() const;
    // Axis-aligned box, in the parent's space, of the content rectangle under the local transform.
    Rect getBoundingBox() const;
    // Same box in world (design) coordinates.
    Rect getWorldBoundingBox() const;
    // A world point in this node's space; empty when the transform is degenerate.
    std::optional<Vec2> convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // --- actions ------------------------------------------------------------------------------
    // Runs an action on this node (the node's action list owns it). Returns it for stopAction.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    // Stops every running action of this node that carries `tag` (Action::setTag).
    void stopActionsByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- scheduler ----------------------------------------------------------------------------
    // Runs fn once, `delay` seconds of game time from now (0: the next time the timers step,
    // which for a touch or key handler is the frame it came in). A pending schedule with the
    // same key is kept and this call ignored.
    void scheduleOnce(std::function<void(float)> fn, float delay, const ScheduleKey& key);
    // Runs fn every frame (interval 0) or every `interval` seconds until unscheduled.
    void schedule(std::function<void(float)> fn, const ScheduleKey& key, float interval = 0.0f);
    void unschedule(const ScheduleKey& key);
    void unscheduleAll();
    bool isScheduled(const ScheduleKey& key) const;

    template <class T>
    void scheduleOnce(void (T::*member)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, member](float dt) { (self->*member)(dt); }, delay, scheduleKeyOf(member));
    }
    template <class T>
    void schedule(void (T::*member)(float), float interval = 0.0f) {
        T* self = static_cast<T*>(this);
        schedule([self, member](float dt) { (self->*member)(dt); }, scheduleKeyOf(member), interval);
    }
    template <class T>
    void unschedule(void (T::*member)(float)) {
        unschedule(scheduleKeyOf(member));
    }
    template <class T>
    bool isScheduled(void (T::*member)(float)) const {
        return isScheduled(scheduleKeyOf(member));
    }

    // --- drawing ------------------------------------------------------------------------------
    // Appends this node's own quads to the list (children are walked by visit()).
    virtual void draw(DrawList& list, const Affine& worldTransform, float parentOpacity);
    // Walks this node and its visible children in drawing order.
    void visit(DrawList& list, const Affine& parentTransform, float parentOpacity);

protected:
    Node() = default;
    ~Node() override;

    // Called when the local transform changed (the frame is drawn again).
    void markTransformDirty();

private:
    void sortChildren() const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false;
    bool visible_ = true;
    bool running_ = false;
    int z_ = 0;
    int tag_ = -1;
    uint64_t arrival_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    mutable bool transformDirty_ = true;
    mutable Affine localTransform_;
};

// The root of what the director shows.
class Scene : public Node {
public:
    static Scene* create();
    const char* kind() const override { return "Scene"; }
    bool ignoresAnchorForPosition() const override { return true; }

protected:
    Scene() = default;
    bool init() override;
};

// A full-window node that can take the back key. Content size is the design size the game set
// and the anchor is (0.5, 0.5) by default; it pivots on the anchor but is positioned at its origin.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* kind() const override { return "Layer"; }
    bool ignoresAnchorForPosition() const override { return true; }
    // Demangled class name of the screen, for traces and dumps (e.g. "HelloWorld").
    std::string dumpName() const override;

    // Released keys reach onKeyReleased only while this is on.
    void setKeyboardEnabled(bool on);
    bool isKeyboardEnabled() const { return keyboardEnabled_; }
    // Released key (6 is the back key).
    virtual void onKeyReleased(int keyCode);

protected:
    Layer() = default;
    // Drops the keyboard registration with the layer.
    ~Layer() override;
    void cleanup() override;

private:
    bool keyboardEnabled_ = false;
};

// A layer filled with one colour (alpha from the colour, times the node's opacity).
class ColorLayer : public Layer {
public:
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, float width, float height);
    const char* kind() const override { return "ColorLayer"; }
    std::string dumpName() const override { return "-"; }
    void setColor(Color4B c);
    Color4B getColor() const { return color_; }
    void draw(DrawList& list, const Affine& worldTransform, float parentOpacity) override;

protected:
    ColorLayer() = default;
    bool initWithColor(Color4B color, float width, float height);

private:
    Color4B color_;
};

// Factory helper: makes T, runs init(), hands it to the release pool; null when init fails.
template <class T, class... Args>
T* makeNode(Args&&... args) {
    T* n = new T(std::forward<Args>(args)...);
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

}  // namespace eng
