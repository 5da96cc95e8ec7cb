// ColorLayer: a rectangle filled with one colour, drawn from its origin (anchor at 0, 0).
#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Node.h"

namespace engine {

class ColorLayer : public Node {
public:
    static ColorLayer* create(Color4 color);
    static ColorLayer* create(Color4 color, Size size);
    bool init(Color4 color, Size size);

    void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) override;
};

}  // namespace engine
