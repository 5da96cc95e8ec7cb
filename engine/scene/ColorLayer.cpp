// ColorLayer.cpp: the filled rectangle.
#include "engine/scene/ColorLayer.h"

#include "engine/render/Canvas.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"

namespace engine {

// Draws a filled rectangle the size of the node's content; without a given size it takes the
// director's visible size once, at creation, which needs a live runtime.
ColorLayer* ColorLayer::create(Color4 color) {
    return createObject<ColorLayer>(color, Runtime::current().director().visibleSize());
}

ColorLayer* ColorLayer::create(Color4 color, Size size) { return createObject<ColorLayer>(color, size); }

bool ColorLayer::init(Color4 color, Size size) {
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(size);
    return true;
}

void ColorLayer::draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {
    Color3 c = color();
    // The alpha comes from the opacity passed in; init stored the colour's own alpha as the node's
    // opacity.
    canvas.fillRect(Rect{0, 0, contentSize().width, contentSize().height}, world, Color4{c.r, c.g, c.b, opacity});
}

}  // namespace engine
