// ClippingRectNode.cpp: the clip pushed around the children's drawing.
#include "engine/scene/ClippingRectNode.h"

#include "engine/render/Canvas.h"

namespace engine {

// Crops what a node draws by pushing a clip on the canvas before Node::visit and popping it
// afterwards; with clipping off, the visit goes straight through.
ClippingRectNode* ClippingRectNode::create() { return createObject<ClippingRectNode>(); }

ClippingRectNode* ClippingRectNode::create(Rect clipRect) { return createObject<ClippingRectNode>(clipRect); }

bool ClippingRectNode::init() { return init(Rect{}); }

bool ClippingRectNode::init(Rect clipRect) {
    clipRect_ = clipRect;
    return true;
}

void ClippingRectNode::visit(Canvas& canvas, const Transform& parentTransform, std::uint8_t parentOpacity) {
    if (!isVisible()) return;
    if (!clipping_) {
        Node::visit(canvas, parentTransform, parentOpacity);
        return;
    }
    // The rectangle goes through the node's own transform, then its parent's. The push must be
    // matched by the pop below, or the clip would stay on for later drawing.
    canvas.pushClip((parentTransform * nodeToParentTransform()).apply(clipRect_));
    Node::visit(canvas, parentTransform, parentOpacity);
    canvas.popClip();
}

}  // namespace engine
