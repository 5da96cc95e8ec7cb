// Node: the element of the scene graph. Children are drawn in order of local z-order, then
// order of arrival; a node has a position, anchor point, content size, scale, rotation,
// visibility, opacity (cascading to children) and colour; it runs actions and scheduled
// callbacks while it is part of the running scene, and can carry input listeners.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace engine {

class Action;
class Canvas;
class Scene;
class Texture;
struct TouchListener;
struct KeyListener;

class Node : public Object {
public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // The node's own class name without namespace, as dumps and selectors show it.
    std::string className() const;

    // --- tree ---
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removal from the parent; with clean-up, every action and scheduled callback of this
    // subtree is stopped. Panels override it to hand over to the next panel.
    virtual void removeFromParent(bool cleanup = true);  // NOLINT(google-default-arguments)
    void removeChild(Node* child, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    // Children in drawing order.
    const std::vector<Node*>& children() const { return children_; }
    Node* parent() const { return parent_; }
    Node* childByName(const std::string& name) const;
    Node* childByTag(int tag) const;
    bool hasChild(const Node* child) const;
    // The scene this node belongs to, or null.
    Scene* scene() const;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int localZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);

    // --- geometry ---
    Vec2 position() const { return position_; }
    void setPosition(Vec2 position) { position_ = position; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    Vec2 anchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size) { contentSize_ = size; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The uniform scale; reads the x scale.
    float scale() const { return scaleX_; }
    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float sx) { scaleX_ = sx; }
    void setScaleY(float sy) { scaleY_ = sy; }
    // Degrees, clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    // An extra translation drawn on top of the node's own transform (shaking, jitter).
    Vec2 displayOffset() const { return displayOffset_; }
    void setDisplayOffset(Vec2 offset) { displayOffset_ = offset; }

    Transform nodeToParentTransform() const;
    Transform nodeToWorldTransform() const;
    Transform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // World position of the anchor point.
    Vec2 worldAnchorPosition() const;
    // The content rectangle transformed into the parent's space.
    Rect boundingBox() const;

    // --- appearance ---
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // Visible itself and every ancestor visible.
    bool isShown() const;
    std::uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    // Own opacity times the ancestors' (cascading).
    std::uint8_t displayedOpacity() const;
    Color3 color() const { return color_; }
    virtual void setColor(Color3 color) { color_ = color; }

    // --- running scene ---
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and scheduled callback of this node and its subtree.
    void cleanup();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionsByTag(int tag);
    std::size_t actionCount() const;

    // --- scheduling ---
    // Calls `update` every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Calls `callback` every `interval` seconds (0: every frame), `times` times in all
    // (0: until unscheduled), the first time after `delay` (or after `interval` when 0).
    void schedule(std::function<void(float)> callback, float interval, unsigned times, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // --- input ---
    void addTouchListener(std::shared_ptr<TouchListener> listener);
    void addKeyListener(std::shared_ptr<KeyListener> listener);
    void removeListeners();
    const std::vector<std::shared_ptr<TouchListener>>& touchListeners() const { return touchListeners_; }
    const std::vector<std::shared_ptr<KeyListener>>& keyListeners() const { return keyListeners_; }

    // --- drawing and inspection ---
    // Draws this node and its subtree in drawing order.
    virtual void visit(Canvas& canvas, const Transform& parentTransform, std::uint8_t parentOpacity);
    // Draws the node itself (nothing for a plain node).
    virtual void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {}
    // Adds the node kind's own keys (picture, text) to a dump object.
    virtual void describe(nlohmann::json& out) const;
    // Picture path relative to the asset root, for nodes that show one.
    virtual std::string imagePath() const { return {}; }
    // Text, for nodes that show one.
    virtual std::string text() const { return {}; }
    // Adds the pictures that drawing this node and its visible subtree would decode first, in
    // drawing order, each once.
    void collectUndecodedPictures(std::vector<Texture*>& out) const;
    // The node's own picture when it is still to be decoded (none for a plain node).
    virtual Texture* undecodedPicture() const { return nullptr; }

    Node() = default;

protected:
    // Notifies the subtree that it is now part of (or no longer part of) the running scene.
    void enterTree();
    void exitTree();

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void sortChildren();

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int tag_ = -1;
    std::string name_;
    int localZOrder_ = 0;
    unsigned long arrival_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec2 displayOffset_;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3 color_ = colors::white;
    bool running_ = false;
    std::vector<std::shared_ptr<TouchListener>> touchListeners_;
    std::vector<std::shared_ptr<KeyListener>> keyListeners_;
};

// A tag that marks a node as having none.
inline constexpr int noTag = -1;

// The size `node` is drawn at: its content size times its scale (before any rotation); nothing
// for no node.
inline Size scaledSize(const Node* node) {
    if (!node) return {};
    return {node->contentSize().width * node->scaleX(), node->contentSize().height * node->scaleY()};
}

}  // namespace engine
