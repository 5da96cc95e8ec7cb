// Canvas: what node kinds draw on. The renderer implements it over an RGBA frame; nodes
// never see the drawing library underneath.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

namespace engine {

struct Image;

// How a picture's pixels are turned into colour.
enum class DrawProgram {
    Normal,
    GreyScale,
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // Draws the `source` rectangle of `image` (pixels, origin top-left) onto `destination`
    // (node space), through `world`, tinted by `tint`, at `opacity`.
    virtual void drawImage(const Image& image, Rect source, Rect destination, const Transform& world, Color3 tint,
                           std::uint8_t opacity, bool flipX, DrawProgram program) = 0;
    // Fills `rect` (node space) through `world`.
    virtual void fillRect(Rect rect, const Transform& world, Color4 color) = 0;
    // Restricts drawing to a world-space rectangle until the matching pop; nests.
    virtual void pushClip(Rect worldRect) = 0;
    virtual void popClip() = 0;
};

}  // namespace engine
