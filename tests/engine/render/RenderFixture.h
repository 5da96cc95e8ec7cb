// RenderFixture: a small headless runtime over a temporary asset folder and writable
// directory, a four-colour test picture, and pixel reading at world points.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/HeadlessFixture.h"
#include "engine/core/Color.h"
#include "engine/core/Value.h"
#include "engine/services/FileSystem.h"
#include "engine/services/Image.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

namespace engine::testing {

inline constexpr Color4 red{255, 0, 0, 255};
inline constexpr Color4 green{0, 255, 0, 255};
inline constexpr Color4 blue{0, 0, 255, 255};
inline constexpr Color4 black{0, 0, 0, 255};
inline constexpr Color4 white{255, 255, 255, 255};
// White at half alpha, the bottom-right quadrant of the test picture.
inline constexpr Color4 halfWhite{255, 255, 255, 128};

// `top` drawn with its alpha over an opaque `bottom`.
inline Color4 over(Color4 top, Color4 bottom) {
    auto mix = [&](int t, int b) { return static_cast<std::uint8_t>((t * top.a + b * (255 - top.a) + 127) / 255); };
    return Color4{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255};
}

// 4 x 4 pixels: red top-left, green top-right, blue bottom-left, half-transparent white
// bottom-right (rows from the top, as pictures are).
inline Image quadrantImage() {
    Image image = filledImage(4, 4, red);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            Color4 c = y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : halfWhite);
            std::uint8_t* p = image.at(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return image;
}

inline Color4 pixelAt(const Image& image, int x, int row) {
    const std::uint8_t* p = image.at(x, row);
    return Color4{p[0], p[1], p[2], p[3]};
}

// The pixel that covers a world point (origin bottom-left, y up).
inline Color4 worldPixel(const Image& image, Vec2 world) {
    return pixelAt(image, static_cast<int>(world.x), image.height - 1 - static_cast<int>(world.y));
}

inline ::testing::AssertionResult colorNear(Color4 actual, Color4 expected, int tolerance = 3) {
    auto close = [&](int a, int e) { return std::abs(a - e) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
        close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int{actual.r} << ", " << int{actual.g} << ", " << int{actual.b}
                                         << ", " << int{actual.a} << "), expected (" << int{expected.r} << ", "
                                         << int{expected.g} << ", " << int{expected.b} << ", " << int{expected.a}
                                         << ")";
}

// A pixel expected at a world point.
struct Probe {
    Vec2 world;
    Color4 expected;
};

inline void expectProbes(const Image& frame, const std::vector<Probe>& probes, const std::string& label = {}) {
    for (const Probe& probe : probes)
        EXPECT_TRUE(colorNear(worldPixel(frame, probe.world), probe.expected))
            << label << " at (" << probe.world.x << ", " << probe.world.y << ")";
}

inline RuntimeOptions smallFrame() {
    RuntimeOptions options = headlessOptions();
    options.frameSize = {80, 80};
    options.seed = 3;
    return options;
}

class RenderTest : public HeadlessTest {
protected:
    RenderTest() : HeadlessTest(smallFrame()) {
        runtime.setFiles(std::make_unique<FileSystem>(std::vector<std::string>{assetDir()}, writableDir()));
    }

    std::string assetDir() const { return folder.path() + "/assets"; }
    std::string writableDir() const { return folder.path() + "/writable"; }

    // Writes `image` as a PNG picture under the asset root.
    void writePicture(const std::string& name, const Image& image) const {
        std::filesystem::create_directories(assetDir());
        Bytes png = encodePng(image);
        std::ofstream out(assetDir() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    TemporaryFolder folder{"tello-render"};
};

}  // namespace engine::testing
