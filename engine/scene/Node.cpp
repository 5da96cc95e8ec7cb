// Node.cpp: the scene-graph node.
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Shared by all nodes and raised on every insertion, so siblings with equal z-order can be told
// apart by age.
unsigned long nextArrival = 0;

Scheduler& scheduler() { return Runtime::current().scheduler(); }
}  // namespace

Node* Node::create() { return createObject<Node>(); }

// Children may outlive this node if someone else holds them, so their parent pointer is cleared
// before the reference taken in insertChild() is released.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// Uses the dynamic type, so subclasses need no override. The demangled buffer is malloc'ed and
// must be freed here; if demangling fails, the raw name is used. "engine::Menu" becomes "Menu".
std::string Node::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

// Silently ignores null, the node itself and a child that already has a parent; to move a node,
// remove it from its old parent first.
void Node::addChild(Node* child, int localZOrder) {
    if (!child || child == this || child->parent_) return;
    insertChild(child, localZOrder);
}

// The tag is set before attaching, so the child's onEnter() can already read it. It is set even if
// the child is then refused.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, localZOrder);
}

// Takes the parent's reference, then links and sorts before entering the tree, so that onEnter()
// sees a complete parent and sibling order.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->arrival_ = ++nextArrival;
    children_.push_back(child);
    sortChildren();
    if (running_) child->enterTree();
}

// Arrival numbers break ties: (z 0, arrival 3), (z -1, arrival 5), (z 0, arrival 1) sort to
// arrivals 5, 1, 3. visit() depends on negative z-orders coming first.
void Node::sortChildren() {
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->arrival_ < b->arrival_;
    });
}

// The arrival number is kept, so a node that returns to an earlier z-order regains its old place
// among its siblings.
void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    if (parent_) parent_->sortChildren();
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Kept alive until the end of the frame, as a callback may be running on it.
    child->retain();
    child->autorelease();
    // Exit and clean-up run while the child is still linked, so onExit() can still reach its
    // parent and scene.
    if (child->running_) child->exitTree();
    if (cleanup) child->cleanup();
    // Searched again because those callbacks may have changed children_, which would make the
    // first iterator invalid.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

// Reads the list afresh each round, since exit callbacks may change it. Going from the back avoids
// shifting the remaining children.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) {
        detachChild(children_.back(), cleanup);
    }
}

Node* Node::childByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

// Looks at direct children only and returns the first in drawing order. Untagged nodes hold -1, so
// asking for -1 finds the first of them.
Node* Node::childByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

bool Node::hasChild(const Node* child) const {
    return child && std::find(children_.begin(), children_.end(), child) != children_.end();
}

// Climbs to the root, and gives null when that root is not a Scene, as in a detached subtree.
Scene* Node::scene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// Applied to a point from right to left: shift by the anchor, scale, rotate, then move. At
// position (100, 50), size 40x20, anchor (0.5, 0.5) and scale 2, local (0, 0) becomes (-20, -10),
// then (-40, -20), then (60, 30). The anchor point itself therefore lands on the position plus the
// display offset.
Transform Node::nodeToParentTransform() const {
    Transform t = Transform::translation(position_.x + displayOffset_.x, position_.y + displayOffset_.y);
    if (rotation_ != 0) t = t * Transform::rotation(rotation_);
    t = t * Transform::scaling(scaleX_, scaleY_);
    return t * Transform::translation(-anchor_.x * contentSize_.width, -anchor_.y * contentSize_.height);
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    // Each ancestor goes on the left, so the node's own transform is applied first and the root's
    // last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Transform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Vec2 Node::worldAnchorPosition() const {
    return convertToWorldSpace({anchor_.x * contentSize_.width, anchor_.y * contentSize_.height});
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

bool Node::isShown() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// Multiplies as unsigned to avoid overflow and rounds down at each level: 128 under a parent of
// 128 gives 16384 / 255 = 64.
std::uint8_t Node::displayedOpacity() const {
    unsigned value = opacity_;
    for (const Node* p = parent_; p; p = p->parent_) value = value * p->opacity_ / 255;
    return static_cast<std::uint8_t>(value);
}

void Node::onEnter() {}
void Node::onExit() {}

// Parents enter before children. The snapshot is taken after onEnter() and guards against later
// changes to the list. A child added inside onEnter() has already been entered by insertChild(),
// as running_ is true by then, and the running check keeps it from entering twice.
void Node::enterTree() {
    Strong<Node> keep(this);
    running_ = true;
    onEnter();
    std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot)
        if (child->parent_ == this && !child->running_) child->enterTree();
}

// The reverse of entering: children leave first, and onExit() runs with isRunning() already false.
void Node::exitTree() {
    Strong<Node> keep(this);
    std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot)
        if (child->parent_ == this && child->running_) child->exitTree();
    running_ = false;
    onExit();
}

void Node::cleanup() {
    // Nodes may be cleaned up when no runtime exists, and then there is no scheduler to ask.
    if (Runtime::exists()) {
        stopAllActions();
        unscheduleAll();
    }
    std::vector<Node*> snapshot = children_;
    for (Node* child : snapshot) child->cleanup();
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    scheduler().addAction(action, this);
    return action;
}

void Node::stopAllActions() { scheduler().removeAllActions(this); }
void Node::stopAction(Action* action) {
    if (action) scheduler().removeAction(action);
}
void Node::stopActionsByTag(int tag) { scheduler().removeActionsByTag(this, tag); }
std::size_t Node::actionCount() const { return Runtime::exists() ? scheduler().actionCount(this) : 0; }

void Node::scheduleUpdate() { scheduler().scheduleUpdate(this); }
void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, float interval, unsigned times, float delay,
                    const std::string& key) {
    scheduler().schedule(this, key, std::move(callback), interval, times, delay);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, 0, 0, key);
}

// Runs once. A delay of zero or less becomes a tiny positive one, because a delay of 0 means "wait
// one interval" to schedule().
void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    scheduler().schedule(this, key, std::move(callback), 0, 1, delay <= 0 ? 1e-9 : delay);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
void Node::unscheduleAll() { scheduler().unscheduleAll(this); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }

void Node::addTouchListener(std::shared_ptr<TouchListener> listener) {
    if (listener) touchListeners_.push_back(std::move(listener));
}

void Node::addKeyListener(std::shared_ptr<KeyListener> listener) {
    if (listener) keyListeners_.push_back(std::move(listener));
}

void Node::removeListeners() {
    touchListeners_.clear();
    keyListeners_.clear();
}

// A hidden node hides its whole subtree. Children with negative z-order are drawn behind the node
// itself, the rest in front. The index and size are checked afresh at each step, so no iterator is
// held while children draw.
void Node::visit(Canvas& canvas, const Transform& parentTransform, std::uint8_t parentOpacity) {
    if (!visible_) return;
    Transform world = parentTransform * nodeToParentTransform();
    auto opacity = static_cast<std::uint8_t>(static_cast<unsigned>(opacity_) * parentOpacity / 255);
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(canvas, world, opacity);
    draw(canvas, world, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(canvas, world, opacity);
}

// Must walk in the same order as visit() to list pictures as drawing needs them. Visibility is
// checked from this node down, not in its ancestors.
void Node::collectUndecodedPictures(std::vector<Texture*>& out) const {
    if (!visible_) return;
    auto addOwn = [&] {
        Texture* picture = undecodedPicture();
        if (picture && std::find(out.begin(), out.end(), picture) == out.end()) out.push_back(picture);
    };
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->collectUndecodedPictures(out);
    addOwn();
    for (; i < children_.size(); ++i) children_[i]->collectUndecodedPictures(out);
}

void Node::describe(nlohmann::json& out) const {
    std::string image = imagePath();
    if (!image.empty()) out["image"] = image;
}

}  // namespace engine
