// Color: 8-bit RGB and RGBA colours.
#pragma once

#include <cstdint>

namespace engine {

// Holds 8-bit colour values that default to full white, opaque in Color4, and compare channel by
// channel. rgb() drops the alpha, and the constants are ready-made Color3 values.
struct Color3 {
    std::uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3&) const = default;
};

struct Color4 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color3 rgb() const { return {r, g, b}; }
    constexpr bool operator==(const Color4&) const = default;
};

namespace colors {
inline constexpr Color3 white{255, 255, 255};
inline constexpr Color3 black{0, 0, 0};
inline constexpr Color3 grey{166, 166, 166};
}  // namespace colors

}  // namespace engine
