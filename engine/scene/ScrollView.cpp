// ScrollView.cpp: dragging, inertia, bouncing and clipping of the scrolled container.
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/render/Canvas.h"
#include "engine/runtime/EventDispatcher.h"

namespace engine {

namespace {

// Motion is tuned per 60 Hz frame and scaled by the scheduler's dt.
constexpr float framesPerSecond = 60;
// Inertia kept per frame after release, and the extra share kept while outside the bounds.
constexpr float deceleration = 0.95f;
// Applied on top of `deceleration`: one frame outside the bounds keeps 0.95 × 0.5 = 0.475 of the
// speed.
constexpr float outsideDeceleration = 0.5f;
// Below this speed (pixels per frame) the content stops gliding.
constexpr float stopSpeed = 0.5f;
// Share of the distance back inside covered per frame while bouncing back.
constexpr float bounceBackRate = 0.2f;
// Closer than this (pixels) to its resting place, the content snaps to it.
constexpr float snapDistance = 0.5f;
// Share of a drag beyond the edge that the content follows when bouncing.
constexpr float edgeResistance = 0.5f;
constexpr float animatedDuration = 0.15f;
// Lets `stopMotion` end the scroll animation without stopping the view's other actions.
constexpr int animationTag = 0x5c011;

// Where one axis goes when dragged by `delta` from `from`; beyond [lo, hi] only part of the
// drag is followed.
float resisted(float from, float delta, float lo, float hi) {
    float to = from + delta;
    if (delta > 0) {
        // The pivot is the farther of start and edge, so content already outside is resisted over
        // the whole step. With `hi` 0 and a drag of 30, starting at -10 gives 20 × 0.5 = 10, and
        // starting at 10 gives 10 + 15 = 25. Drags back towards the inside are followed in full.
        float pivot = std::max(from, hi);
        return to > pivot ? pivot + (to - pivot) * edgeResistance : to;
    }
    float pivot = std::min(from, lo);
    return to < pivot ? pivot + (to - pivot) * edgeResistance : to;
}

// One axis of the glide after release; returns the new position and updates the speed.
float glide(float position, float& speed, float lo, float hi, bool bounces, float frames) {
    if (speed != 0) {
        position += speed * frames;
        // The power makes the decay independent of the frame rate: a frame twice as long keeps
        // 0.95² = 0.9025.
        speed *= std::pow(deceleration, frames);
        if (position < lo || position > hi) {
            if (bounces) {
                speed *= std::pow(outsideDeceleration, frames);
            } else {
                position = std::clamp(position, lo, hi);
                speed = 0;
            }
        }
        if (std::abs(speed) < stopSpeed) speed = 0;
        return position;
    }
    float rest = std::clamp(position, lo, hi);
    if (rest == position) return position;
    // Covers 1 - 0.8^frames of the way back: from 10 pixels outside, one frame leaves 8 and two
    // leave 6.4. The snap returns `rest` itself, so the equality test above holds on the next
    // call.
    position += (rest - position) * (1 - std::pow(1 - bounceBackRate, frames));
    return std::abs(rest - position) < snapDistance ? rest : position;
}

}  // namespace

ScrollView* ScrollView::create(Size viewSize, Node* container) { return createObject<ScrollView>(viewSize, container); }

bool ScrollView::init(Size viewSize, Node* container) {
    setContentSize(viewSize);
    setContainer(container);
    auto listener = std::make_shared<TouchListener>();
    listener->swallows = true;
    listener->began = [this](Touch& touch) { return touchBegan(touch); };
    listener->moved = [this](Touch& touch) { touchMoved(touch); };
    listener->ended = [this](Touch& touch) { touchEnded(touch, false); };
    listener->cancelled = [this](Touch& touch) { touchEnded(touch, true); };
    addTouchListener(listener);
    return true;
}

// `init` sets the size before there is a container, and the layout needs both, hence the check.
void ScrollView::setContentSize(Size size) {
    Node::setContentSize(size);
    if (container_) layoutChanged();
}

// Null is replaced by an empty node, so after `init` the other methods can use `container_`
// without checking it.
void ScrollView::setContainer(Node* container) {
    if (!container) container = Node::create();
    if (container == container_) return;
    stopMotion();
    if (container_) removeChild(container_, true);
    container_ = container;
    // With the anchor in its corner, the container's position is itself the content offset, which
    // `contentOffset` and `moveContainer` rely on.
    container_->setAnchorPoint({0, 0});
    addChild(container_);
    layoutChanged();
}

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // A touch in progress is ended as cancelled under its own id, because `touchEnded` ignores
    // other ids. The empty location does no harm, as the cancelled path does not read it.
    if (!enabled && tracking_) {
        Touch none(touchId_, {});
        touchEnded(none, true);
    }
}

Vec2 ScrollView::contentOffset() const { return container_->position(); }

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        scrollTo(offset, animatedDuration);
        return;
    }
    stopMotion();
    moveContainer(clamped(offset));
}

void ScrollView::scrollTo(Vec2 offset, float seconds) {
    // The animated branch of `setContentOffset` passes a positive duration and this one asks for
    // no animation, so the two cannot call each other endlessly.
    if (seconds <= 0) {
        setContentOffset(offset, false);
        return;
    }
    stopMotion();
    Vec2 from = contentOffset(), to = clamped(offset);
    // Set after `stopMotion`, which clears it. While it is true, `update` leaves the offset to the
    // action.
    animating_ = true;
    TimedAction* action = actions::custom(
        seconds, {},
        [from, to](Node* node, float t) {
            float k = actions::sineOut(t);
            static_cast<ScrollView*>(node)->moveContainer(from + (to - from) * k);
        },
        [](Node* node) { static_cast<ScrollView*>(node)->animating_ = false; });
    action->setTag(animationTag);
    runAction(action);
}

// With y up, a view 400 high over content 1000 high scrolls from -600, showing the top, to 0,
// showing the bottom. Content only 300 high gives 100 here and in `maxContentOffset`, which pins
// it to the top.
Vec2 ScrollView::minContentOffset() const {
    Size view = viewSize();
    float width = scaledSize(container_).width;
    float height = scaledSize(container_).height;
    return {std::min(0.0f, view.width - width), view.height - height};
}

Vec2 ScrollView::maxContentOffset() const { return {0, std::max(0.0f, minContentOffset().y)}; }

// The lower bound cannot exceed the upper one on either axis, as std::clamp requires.
Vec2 ScrollView::clamped(Vec2 offset) const {
    Vec2 lo = minContentOffset(), hi = maxContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::outsideBounds() const { return clamped(contentOffset()) != contentOffset(); }

Rect ScrollView::viewRectInWorld() const {
    return nodeToWorldTransform().apply(Rect{0, 0, contentSize().width, contentSize().height});
}

void ScrollView::stopMotion() {
    velocity_ = {};
    if (animating_) {
        stopActionsByTag(animationTag);
        animating_ = false;
    }
}

void ScrollView::moveContainer(Vec2 offset) {
    // An unchanged offset causes no layout and no delegate call.
    if (offset == container_->position()) return;
    container_->setPosition(offset);
    // The delegate may drop the last reference to this view while it handles the call.
    Strong<ScrollView> keep(this);
    layoutChanged();
    if (ScrollViewDelegate* d = delegate()) d->scrollViewScrolled(this);
}

bool ScrollView::touchBegan(Touch& touch) {
    if (!touchEnabled_ || tracking_ || !isRunning() || !isShown()) return false;
    if (!viewRectInWorld().contains(touch.location())) return false;
    // A finger laid on gliding or animated content halts it.
    stopMotion();
    tracking_ = true;
    dragging_ = false;
    touchId_ = touch.id();
    frameDelta_ = recentDelta_ = {};
    // `update` must run while the finger is down, since it splits the travel into frames for the
    // release speed.
    scheduleUpdate();
    pressBegan(touch.location());
    return true;
}

void ScrollView::touchMoved(Touch& touch) {
    if (!tracking_ || touch.id() != touchId_) return;
    Strong<ScrollView> keep(this);
    // The finger's travel in the view's own space, along the allowed axes only.
    Vec2 step = convertToNodeSpace(touch.location()) - convertToNodeSpace(touch.previousLocation());
    Vec2 travel = touch.location() - touch.startLocation();
    if (!allowsX()) step.x = travel.x = 0;
    if (!allowsY()) step.y = travel.y = 0;

    // The slop separates a tap from a drag; the content follows the finger from the first move
    // either way.
    if (!dragging_ && travel.length() > tapSlop) {
        dragging_ = true;
        pressBecameDrag();
        if (ScrollViewDelegate* d = delegate()) d->scrollViewDragBegan(this);
        // The delegate may have ended the touch, for instance by disabling touches, and then the
        // content must stay where it is.
        if (!tracking_) return;
    }

    Vec2 from = contentOffset(), to = from + step;
    if (bounces_) {
        Vec2 lo = minContentOffset(), hi = maxContentOffset();
        to = {resisted(from.x, step.x, lo.x, hi.x), resisted(from.y, step.y, lo.y, hi.y)};
    } else {
        to = clamped(to);
    }
    // Adds up what the content moved, after resistance or clamping, because several moves can
    // arrive within one frame.
    frameDelta_ += to - from;
    moveContainer(to);
}

void ScrollView::touchEnded(Touch& touch, bool cancelled) {
    if (!tracking_ || touch.id() != touchId_) return;
    Strong<ScrollView> keep(this);
    bool dragged = dragging_;
    tracking_ = dragging_ = false;
    velocity_ = {};
    // The speed is in pixels per frame. A release just after an update finds `frameDelta_` empty
    // and falls back on the frame before; a finger that rested for a full frame leaves both zero,
    // so nothing glides.
    if (dragged && !cancelled) velocity_ = frameDelta_ != Vec2{} ? frameDelta_ : recentDelta_;
    frameDelta_ = recentDelta_ = {};
    if (!isMoving()) unscheduleUpdate();
    if (dragged) {
        if (ScrollViewDelegate* d = delegate()) d->scrollViewDragEnded(this);
    } else if (cancelled) {
        pressCancelled();
    } else {
        pressEnded(touch.location());
    }
}

void ScrollView::update(float dt) {
    if (tracking_) {
        recentDelta_ = frameDelta_;
        frameDelta_ = {};
        return;
    }
    if (animating_) return;
    float frames = dt * framesPerSecond;
    Vec2 offset = contentOffset(), lo = minContentOffset(), hi = maxContentOffset();
    offset.x = glide(offset.x, velocity_.x, lo.x, hi.x, bounces_, frames);
    offset.y = glide(offset.y, velocity_.y, lo.y, hi.y, bounces_, frames);
    // The hold inside `moveContainer` ends when it returns, but members are still read below.
    Strong<ScrollView> keep(this);
    moveContainer(offset);
    if (!tracking_ && !isMoving()) unscheduleUpdate();
}

void ScrollView::onEnter() {
    Node::onEnter();
    if (isMoving()) scheduleUpdate();
}

void ScrollView::onExit() {
    if (tracking_) {
        bool dragged = dragging_;
        tracking_ = dragging_ = false;
        // A press that became a drag was already told so through `pressBecameDrag`, so only one
        // that had not is cancelled.
        if (!dragged) pressCancelled();
    }
    velocity_ = {};
    Node::onExit();
}

void ScrollView::visit(Canvas& canvas, const Transform& parentTransform, std::uint8_t parentOpacity) {
    if (!isVisible()) return;
    if (!clipsToBounds_) {
        Node::visit(canvas, parentTransform, parentOpacity);
        return;
    }
    // Needed for the clip rectangle alone; `Node::visit` is given the parent's transform because
    // it applies the node's own.
    Transform world = parentTransform * nodeToParentTransform();
    canvas.pushClip(world.apply(Rect{0, 0, contentSize().width, contentSize().height}));
    Node::visit(canvas, parentTransform, parentOpacity);
    canvas.popClip();
}

}  // namespace engine
