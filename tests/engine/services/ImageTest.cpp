// PNG decoding and encoding, and headers that lie.
#include <gtest/gtest.h>

#include "engine/core/Value.h"
#include "engine/services/Image.h"

namespace engine {
namespace {

// Each channel varies differently with position, so swapped rows, columns or channels would change
// the bytes. Alpha differs by column too, so it must survive encoding. Red reaches 160 at x = 4;
// from x = 7 the value 280 would wrap to 24.
Image checkerboard(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 40);
            p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = static_cast<std::uint8_t>(100 + x);
        }
    return image;
}

TEST(Png, EncodesAndDecodesEveryPixel) {
    Image original = checkerboard(5, 3);
    Bytes png = encodePng(original);
    ASSERT_FALSE(png.empty());
    auto size = readPngSize(png);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (Size{5, 3}));
    auto decoded = decodePng(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, original.pixels);
}

TEST(Png, RefusesGarbageAndLyingHeaders) {
    EXPECT_FALSE(decodePng(Bytes{}));
    EXPECT_FALSE(decodePng(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(readPngSize(Bytes(40, 0)));

    Bytes png = encodePng(checkerboard(4, 4));
    // The copy stays a complete file apart from its claimed size, so a refusal can only come from
    // checking that size.
    Bytes huge = png;
    // Width and height of the header's IHDR chunk, made enormous.
    for (int i = 16; i < 24; ++i) huge[static_cast<std::size_t>(i)] = 0x7f;
    // Each side now reads as 0x7f7f7f7f, over two thousand million pixels, and is refused before
    // any pixel is decoded.
    EXPECT_FALSE(readPngSize(huge));
    EXPECT_FALSE(decodePng(huge));

    // Cutting at half keeps the header whole but loses the end of the file.
    Bytes truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    EXPECT_TRUE(readPngSize(truncated)) << "the header alone is fine";
    EXPECT_FALSE(decodePng(truncated));
    EXPECT_TRUE(encodePng(Image{}).empty());
}

TEST(Png, EveryImageGetsAFreshRevision) {
    Image a, b;
    // Default-constructed images must already differ, before any change is marked.
    EXPECT_NE(a.revision, b.revision);
    std::uint64_t before = a.revision;
    a.markChanged();
    EXPECT_NE(a.revision, before);
}

}  // namespace
}  // namespace engine
