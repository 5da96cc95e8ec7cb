// Image.cpp: PNG through libpng's simplified interface.
#include "engine/services/Image.h"

#include <png.h>

#include <atomic>
#include <cstring>

namespace engine {

namespace {
constexpr std::uint32_t maxSide = 16384;
// 128 MiB of RGBA.
constexpr std::uint64_t maxPixels = std::uint64_t{1} << 25;
}  // namespace

std::uint64_t nextImageRevision() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::optional<Image> decodePng(const std::vector<std::uint8_t>& bytes) {
    // What the header reader refuses is not decoded either (libpng would skip chunks before
    // the header that a file must start with), so a picture's size and pixels always agree.
    if (!readPngSize(bytes)) return std::nullopt;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    // A lying header must not make us allocate without bound: beside the size limits, the
    // pixels must fit in the file, as deflate shrinks data at most about 1032 times (a row
    // holds at least one bit a pixel and its filter byte).
    std::uint64_t leastRaw = std::uint64_t{png.height} * (1 + (std::uint64_t{png.width} + 7) / 8);
    if (png.width == 0 || png.height == 0 || png.width > maxSide || png.height > maxSide ||
        std::uint64_t{png.width} * png.height > maxPixels || leastRaw > 1032 * std::uint64_t{bytes.size()} + 1024) {
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<Size> readPngSize(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), signature, 8) != 0) return std::nullopt;
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    };
    std::uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
    return Size{static_cast<float>(w), static_cast<float>(h)};
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // One pass: the buffer is allocated at the largest size the image can encode to.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace engine
