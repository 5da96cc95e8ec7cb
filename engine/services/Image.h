// Image: pictures as RGBA pixels (rows from the top), and PNG decoding and encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// A fresh number for every image made or changed, so a renderer can cache uploads safely.
std::uint64_t nextImageRevision();

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA
    std::uint64_t revision = nextImageRevision();

    // Call after changing the pixels of an image that may have been drawn already.
    void markChanged() { revision = nextImageRevision(); }

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Null when the bytes are not a readable PNG, or its header claims more than 16384 pixels a
// side, more than 2^25 pixels, or more pixels than the file's bytes can hold.
std::optional<Image> decodePng(const std::vector<std::uint8_t>& bytes);
// The size from the header alone; null when the header is not a PNG's.
std::optional<Size> readPngSize(const std::vector<std::uint8_t>& bytes);
// Empty on failure.
std::vector<std::uint8_t> encodePng(const Image& image);

}  // namespace engine
