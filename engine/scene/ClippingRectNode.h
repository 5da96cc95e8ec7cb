// ClippingRectNode: a node whose children are drawn only inside a rectangle of its own space,
// as a picture window that crops an animation.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingRectNode : public Node {
public:
    static ClippingRectNode* create();
    static ClippingRectNode* create(Rect clipRect);
    bool init() override;
    bool init(Rect clipRect);

    // In the node's own space. Drawing is clipped to the world bounding box of this
    // rectangle, so a rotated node clips to the box around its turned rectangle.
    Rect clipRect() const { return clipRect_; }
    void setClipRect(Rect rect) { clipRect_ = rect; }
    bool isClipping() const { return clipping_; }
    void setClipping(bool clipping) { clipping_ = clipping; }

    void visit(Canvas& canvas, const Transform& parentTransform, std::uint8_t parentOpacity) override;

private:
    Rect clipRect_;
    bool clipping_ = true;
};

}  // namespace engine
