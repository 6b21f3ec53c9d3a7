// node.cpp — the scene graph: Node, Scene, Layer, ColorLayer.
//
// Notes
//   A removed child is handed to the release pool rather than released at once, so a handler
//   that removes its own node (or a popup removing itself from a menu callback) keeps running on
//   a live object until the end of the frame.
//   Schedules and actions live in the director (internal.h); a node only forwards to it.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/draw_list.h"
#include "eng/log.h"
#include "eng/node.h"
#include "internal.h"

namespace eng {

//------------------------------------------------------------------------------------------------
// State
//------------------------------------------------------------------------------------------------
namespace {
// Arrival numbers never repeat within a process, so ties between siblings are always broken.
uint64_t gArrival = 0;

// Without a director this is a default Size, so scenes and layers can still be created.
Size designSize() {
    Director* d = Director::get();
    return d ? d->getWinSize() : Size();
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Node: life
//------------------------------------------------------------------------------------------------
Node* Node::create() {
    // The new node's own reference goes to the release pool, so the caller must add the node to a
    // parent or retain it to keep it. If init fails the node is released at once and the caller
    // gets null.
    Node* n = new Node();
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool Node::init() { return true; }

Node::~Node() {
    // Actions, schedules and listeners refer to this node by plain pointer, so they are dropped
    // before anything else is taken apart.
    internal::forgetNode(this);
    for (Node* c : children_) {
        // A child retained elsewhere outlives this node, so its link back is cut before the
        // parent's reference is given up.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
}

//------------------------------------------------------------------------------------------------
// Node: geometry
//------------------------------------------------------------------------------------------------
void Node::markTransformDirty() {
    // Only this node's local matrix is marked. World transforms are multiplied out on request, so
    // descendants need no mark when an ancestor moves.
    transformDirty_ = true;
    internal::drawnChanged();
}

void Node::setPosition(Vec2 p) {
    // Setting the value it already has neither discards the cached matrix nor asks for a redraw;
    // the other setters follow the same rule.
    if (p == position_) return;
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 a) {
    if (a == anchor_) return;
    anchor_ = a;
    markTransformDirty();
}

void Node::setContentSize(Size s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    markTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setScaleX(float sx) { setScale(sx, scaleY_); }
void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    markTransformDirty();
}

//------------------------------------------------------------------------------------------------
// Node: appearance
//------------------------------------------------------------------------------------------------
void Node::setOpacity(uint8_t o) {
    if (o == opacity_) return;
    opacity_ = o;
    internal::drawnChanged();
}

// This changes what the children are given; the node's own drawing uses its opacity either way.
void Node::setCascadeOpacityEnabled(bool on) {
    if (on == cascadeOpacity_) return;
    cascadeOpacity_ = on;
    internal::drawnChanged();
}

void Node::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    internal::drawnChanged();
}

//------------------------------------------------------------------------------------------------
// Node: tree
//------------------------------------------------------------------------------------------------
void Node::addChild(Node* child) {
    if (!child) {
        logTag("eng", "addChild: null child ignored");
        return;
    }
    // The child keeps the z order and tag it already has. The shorter overloads test for null
    // themselves because they read the child before passing it on.
    addChild(child, child->z_, child->tag_);
}

void Node::addChild(Node* child, int z) {
    if (!child) {
        logTag("eng", "addChild: null child ignored");
        return;
    }
    addChild(child, z, child->tag_);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        logTag("eng", "addChild: null child ignored");
        return;
    }
    // A child is not moved between parents: it has to be removed from the old one first.
    if (child->parent_) {
        logTag("eng", "addChild: node already has a parent, ignored");
        return;
    }
    // Starts at this node, so adding a node to itself is refused as well. A cycle would make the
    // walks up parent_ and down the children endless.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            logTag("eng", "addChild: a node cannot be added below itself, ignored");
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    // A later arrival is drawn after siblings of the same z. When the last child has z 5, a
    // newcomer with z 5 or 6 can simply be appended, while one with z 3 calls for a sort.
    child->arrival_ = ++gArrival;
    // Appending keeps the order unless the newcomer sorts before the current last child.
    if (!children_.empty() && children_.back()->z_ > z) childrenDirty_ = true;
    children_.push_back(child);
    internal::drawnChanged();
    // Comes last, so onEnter already finds the parent set and the child in the list. Under a
    // parent that is not running, the child is entered when the parent is.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // During removeAllChildren a child still names its parent but is no longer in the list; a
    // removal asked for by its onExit ends here.
    if (it == children_.end()) return;
    // Exit and cleanup run while the child is still attached, so their handlers can reach the
    // parent. Without cleanup the child's actions, schedules and listeners stay registered.
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    // Searched again because the handlers above may have added or re-sorted siblings, which makes
    // the first iterator useless.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->autorelease();
    internal::drawnChanged();
}

void Node::removeFromParent(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::removeAllChildren(bool cleanupChildren) {
    std::vector<Node*> old;
    // The list is emptied before any handler runs, so handlers cannot disturb the loop, and a
    // child they add to this node goes into the new list and stays.
    old.swap(children_);
    if (!old.empty()) internal::drawnChanged();
    for (Node* c : old) {
        if (c->running_) c->onExit();
        if (cleanupChildren) c->cleanup();
        c->parent_ = nullptr;
        c->autorelease();
    }
}

// Looks at direct children only. If several share the tag, the one earliest in drawing order is
// returned.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

// Hands out the live list, sorted if needed. Adding or removing children invalidates iterators
// into it, so loops that call handlers work on a copy.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // std::sort does not keep equal elements in order, so the arrival number decides between equal
    // z. Children given as (z, arrival) (1, 7), (0, 9), (1, 3) end up as (0, 9), (1, 3), (1, 7).
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->z_ != r->z_ ? l->z_ < r->z_ : l->arrival_ < r->arrival_;
    });
    childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    // The sort waits until the children are next read, so many changes cost one sort. The arrival
    // number stays, so among equals the node takes its place by when it was added, not by when its
    // z changed.
    if (parent_) parent_->childrenDirty_ = true;
    internal::drawnChanged();
}

void Node::onEnter() {
    // Set before the children are entered: a child added by one of their handlers is then entered
    // by addChild itself, and since it is not in the copy it is not entered twice.
    running_ = true;
    // A copy: a child's onEnter may add or remove siblings.
    const std::vector<Node*> kids = getChildren();
    for (Node* c : kids)
        if (c->parent_ == this) c->onEnter();
}

void Node::onExit() {
    const std::vector<Node*> kids = getChildren();
    for (Node* c : kids)
        if (c->parent_ == this) c->onExit();
    // The reverse of onEnter: the children leave first, while this node still counts as running.
    running_ = false;
}

// Covers the whole subtree, running or not. It is separate from onExit, which leaves actions,
// schedules and listeners in place.
void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    if (Director* d = Director::get()) d->getEventDispatcher()->removeListenersFor(this);
    const std::vector<Node*> kids = getChildren();
    for (Node* c : kids)
        if (c->parent_ == this) c->cleanup();
}

//------------------------------------------------------------------------------------------------
// Node: transforms
//------------------------------------------------------------------------------------------------
Affine Node::getNodeToParentTransform() const {
    // The cached matrix also depends on ignoresAnchorForPosition(), so an answer that changes has
    // to be followed by markTransformDirty.
    if (!transformDirty_) return localTransform_;
    const Vec2 pivot(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    // Layers and scenes sit with their origin at the position but still turn and scale about
    // the anchor, so the pivot is moved back onto itself.
    const Vec2 origin = ignoresAnchorForPosition() ? position_ + pivot : position_;
    // translate(origin) * rotate * scale * translate(-pivot), multiplied out; most nodes are not
    // turned, so the sine and cosine are skipped for them.
    float cs = 1.0f, sn = 0.0f;
    if (rotation_ != 0.0f) {
        const Affine r = Affine::rotationClockwise(rotation_);
        cs = r.a;
        sn = r.b;
    }
    // Example without rotation: size 100 x 40, anchor (0.5, 0.5), scale 2, position (10, 10). The
    // pivot is (50, 20), so tx = 10 - 2 * 50 = -90 and ty = 10 - 2 * 20 = -30, which puts the
    // pivot exactly on the position. A layer with these values has origin (60, 30), giving tx =
    // -40 and ty = -10.
    Affine& t = localTransform_;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    t.tx = origin.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = origin.y - (t.b * pivot.x + t.d * pivot.y);
    transformDirty_ = false;
    return localTransform_;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left because its transform applies after those below it.
    // The result is not cached, so the cost grows with the depth of the node.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

std::optional<Affine> Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

// Covers the node's own content size, in its parent's coordinates; children that stick out are not
// counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getWorldBoundingBox() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

std::optional<Vec2> Node::convertToNodeSpace(Vec2 worldPoint) const {
    const std::optional<Affine> inv = getWorldToNodeTransform();
    // With a scale of 0 on the node or an ancestor there is no inverse and so no local point;
    // callers must test the result before using it.
    if (!inv) return std::nullopt;
    return inv->apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

//------------------------------------------------------------------------------------------------
// Node: actions and scheduler
//------------------------------------------------------------------------------------------------
Action* Node::runAction(Action* action) {
    if (!action) {
        logTag("eng", "runAction: null action ignored");
        return nullptr;
    }
    internal::addAction(this, action);
    // The same pointer is returned so the caller can pass it to stopAction; ownership has already
    // gone to the runner.
    return action;
}

void Node::stopAction(Action* action) {
    if (action) internal::removeAction(this, action);
}

void Node::stopAllActions() { internal::removeAllActions(this); }

void Node::stopActionsByTag(int tag) { internal::removeActionsByTag(this, tag); }

size_t Node::getNumberOfRunningActions() const { return internal::actionCount(this); }

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const ScheduleKey& key) {
    // A negative delay counts as 0. If the key is already pending for this node, the new callback
    // is dropped and the old one stays.
    internal::addSchedule(this, std::move(fn), key, true, std::max(0.0f, delay), 0.0);
}

void Node::schedule(std::function<void(float)> fn, const ScheduleKey& key, float interval) {
    internal::addSchedule(this, std::move(fn), key, false, 0.0, std::max(0.0f, interval));
}

void Node::unschedule(const ScheduleKey& key) { internal::removeSchedule(this, key); }

void Node::unscheduleAll() { internal::removeAllSchedules(this); }

bool Node::isScheduled(const ScheduleKey& key) const { return internal::hasSchedule(this, key); }

//------------------------------------------------------------------------------------------------
// Node: drawing
//------------------------------------------------------------------------------------------------
void Node::draw(DrawList&, const Affine&, float) {}

void Node::visit(DrawList& list, const Affine& parentTransform, float parentOpacity) {
    // Hides the whole subtree, since the children are visited only from here.
    if (!visible_) return;
    const Affine world = parentTransform * getNodeToParentTransform();
    // With opacity 128 and a parent factor of 1, children receive about 0.502, so a child at 255
    // is drawn with alpha 128. Without cascading they receive the parent's factor unchanged.
    const float childOpacity =
        cascadeOpacity_ ? parentOpacity * static_cast<float>(opacity_) / 255.0f : parentOpacity;
    const std::vector<Node*>& kids = getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(list, world, childOpacity);
    // Gets parentOpacity, not childOpacity: draw multiplies in the node's own opacity through
    // drawAlpha, which would otherwise count twice. It must not add or remove children, as the
    // loops around it read the live list.
    draw(list, world, parentOpacity);
    for (; i < kids.size(); ++i) kids[i]->visit(list, world, childOpacity);
}

//------------------------------------------------------------------------------------------------
// Scene
//------------------------------------------------------------------------------------------------
Scene* Scene::create() {
    Scene* s = new Scene();
    if (!s->init()) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(designSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

//------------------------------------------------------------------------------------------------
// Layer
//------------------------------------------------------------------------------------------------
Layer* Layer::create() {
    Layer* l = new Layer();
    if (!l->init()) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(designSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

Layer::~Layer() {
    // The dispatcher keeps a plain pointer to the layer, so it has to be taken out here even if
    // cleanup was never called.
    if (Director* d = Director::get()) d->getEventDispatcher()->removeKeyboardLayer(this);
}

std::string Layer::dumpName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name comes in a malloc buffer, hence std::free as the deleter. If demangling
    // fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

void Layer::setKeyboardEnabled(bool on) {
    keyboardEnabled_ = on;
    Director* d = Director::get();
    if (!d) return;
    if (on)
        d->getEventDispatcher()->addKeyboardLayer(this);
    else
        d->getEventDispatcher()->removeKeyboardLayer(this);
}

void Layer::onKeyReleased(int) {}

void Layer::cleanup() {
    // keyboardEnabled_ keeps its value, so a layer used again after cleanup needs another
    // setKeyboardEnabled(true) to be registered.
    if (Director* d = Director::get()) d->getEventDispatcher()->removeKeyboardLayer(this);
    Node::cleanup();
}

//------------------------------------------------------------------------------------------------
// ColorLayer
//------------------------------------------------------------------------------------------------
ColorLayer* ColorLayer::create(Color4B color) {
    const Size s = designSize();
    return create(color, s.width, s.height);
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    ColorLayer* l = new ColorLayer();
    if (!l->initWithColor(color, width, height)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool ColorLayer::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    color_ = color;
    // Has to follow Layer::init, which sets the design size and would overwrite the requested one.
    setContentSize(Size(width, height));
    return true;
}

void ColorLayer::setColor(Color4B c) {
    if (c == color_) return;
    color_ = c;
    internal::drawnChanged();
}

void ColorLayer::draw(DrawList& list, const Affine& world, float parentOpacity) {
    const Size s = getContentSize();
    if (s.width <= 0 || s.height <= 0) return;
    // Corners and uvs are matched by index and run around the rectangle, as addQuad expects when
    // it splits the quad into triangles 0-1-2 and 0-2-3.
    const Vec2 corners[4] = {world.apply({0, 0}), world.apply({s.width, 0}), world.apply({s.width, s.height}),
                             world.apply({0, s.height})};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // The colour's alpha and the node's opacity multiply: 128 and 128 under a parent factor of 1
    // give 128 * 128 / 255, drawn as alpha 64.
    const Color4B c{color_.r, color_.g, color_.b, internal::drawAlpha(getOpacity(), parentOpacity, color_.a)};
    list.addQuad(0, BlendMode::Alpha, corners, uvs, c);
}

}  // namespace eng
