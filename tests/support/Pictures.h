// Pictures: an image of one colour, for the tests that need a picture of a size and colour
// they choose.
#pragma once

#include <cstddef>

#include "engine/core/Color.h"
#include "engine/services/Image.h"

namespace engine::testing {

inline Image filledImage(int width, int height, Color4 color) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = color.r;
        image.pixels[i + 1] = color.g;
        image.pixels[i + 2] = color.b;
        image.pixels[i + 3] = color.a;
    }
    return image;
}

}  // namespace engine::testing
