// ScrollView: a window onto a larger container node that the finger drags along one or both
// axes, with inertia after release, optional bouncing at the edges and optional clipping.
#pragma once

#include "engine/core/Weak.h"
#include "engine/scene/Node.h"

namespace engine {

class ScrollView;
class Touch;

enum class ScrollDirection { Horizontal, Vertical, Both };

// What a scroll view reports to its owner; every callback does nothing by default.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (drag, inertia, bounce or a programmatic move).
    virtual void scrollViewScrolled(ScrollView* view) {}
    // The finger moved far enough to count as a drag, and later lifted.
    virtual void scrollViewDragBegan(ScrollView* view) {}
    virtual void scrollViewDragEnded(ScrollView* view) {}
};

class ScrollView : public Node {
public:
    // The view shows `viewSize` of the container (a plain node is made when none is given),
    // starting at the view's origin.
    static ScrollView* create(Size viewSize, Node* container = nullptr);
    bool init(Size viewSize, Node* container);

    // The view size is the node's content size.
    Size viewSize() const { return contentSize(); }
    void setViewSize(Size size) { setContentSize(size); }
    void setContentSize(Size size) override;

    // The scrolled node, a child of the view with its origin at the content offset.
    Node* container() const { return container_; }
    // Replaces the container (null: an empty plain node).
    void setContainer(Node* container);

    ScrollDirection direction() const { return direction_; }
    void setDirection(ScrollDirection direction) { direction_ = direction; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled);

    // The container's position in the view. Setting it stops any motion and keeps the
    // offset between the minimum and maximum offsets; animated moves take 0.15 s.
    Vec2 contentOffset() const;
    void setContentOffset(Vec2 offset, bool animated = false);
    // Glides to `offset` (kept within bounds) over `seconds`, easing out.
    void scrollTo(Vec2 offset, float seconds);
    // The range the content rests in: at the minimum its right and top ends show, at the
    // maximum its left and bottom ends. Content smaller than the view rests at its left and top.
    Vec2 minContentOffset() const;
    Vec2 maxContentOffset() const;

    // A claimed touch has moved far enough to count as a drag.
    bool isDragging() const { return dragging_; }
    // A claimed touch is down on the view.
    bool isTracking() const { return tracking_; }
    // The content is gliding, bouncing back or animating.
    bool isMoving() const { return velocity_.x != 0 || velocity_.y != 0 || animating_ || outsideBounds(); }

    ScrollViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_.reset(delegate); }

    // The view's rectangle in world space: where it takes touches and what it clips to.
    Rect viewRectInWorld() const;

    void visit(Canvas& canvas, const Transform& parentTransform, std::uint8_t parentOpacity) override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // A finger that travels at most this far (world pixels) from where it came down taps.
    static constexpr float tapSlop = 8;

protected:
    // Hooks for kinds built on the view: the offset or view size changed; a touch came down
    // at a world point; it became a drag; it lifted or was cancelled without dragging.
    virtual void layoutChanged() {}
    virtual void pressBegan(Vec2 world) {}
    virtual void pressBecameDrag() {}
    virtual void pressEnded(Vec2 world) {}
    virtual void pressCancelled() {}

private:
    bool touchBegan(Touch& touch);
    void touchMoved(Touch& touch);
    void touchEnded(Touch& touch, bool cancelled);
    void stopMotion();
    void moveContainer(Vec2 offset);
    Vec2 clamped(Vec2 offset) const;
    bool outsideBounds() const;
    bool allowsX() const { return direction_ != ScrollDirection::Vertical; }
    bool allowsY() const { return direction_ != ScrollDirection::Horizontal; }

    Node* container_ = nullptr;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bounces_ = true;
    bool clipsToBounds_ = true;
    bool touchEnabled_ = true;
    InterfaceRef<ScrollViewDelegate> delegate_;

    bool tracking_ = false;
    bool dragging_ = false;
    bool animating_ = false;
    int touchId_ = 0;
    // Content moved by the finger since the last update, and in the last frame that had moves;
    // on release the latter becomes the inertia (pixels per 60 Hz frame).
    Vec2 frameDelta_;
    Vec2 recentDelta_;
    Vec2 velocity_;
};

}  // namespace engine
