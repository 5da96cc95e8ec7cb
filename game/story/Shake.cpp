// Shake.cpp: the shake action and the simplex noise that drives it.
#include "game/story/Shake.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"

namespace {

// The noise lattice's hash: a fixed shuffle of 0..255, the same on every run.
const std::array<std::uint8_t, 256>& permutation() {
    // Built once, on the first call, and shared by later calls; the noise reads it three times
    // over for a single sample.
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        // The shifts below need a nonzero start: from zero they would give zero forever.
        std::uint32_t state = 0x9E3779B9u;
        // Swapping entry i with one at or below it keeps each value in the table exactly once.
        for (int i = 255; i > 0; --i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            auto j = static_cast<std::size_t>(state % static_cast<std::uint32_t>(i + 1));
            std::swap(p[static_cast<std::size_t>(i)], p[j]);
        }
        return p;
    }();
    return table;
}

// The masks wrap the lattice every 256 cells and also keep negative coordinates in range: j = -1
// reads entry 255.
int hashCorner(int i, int j) {
    const auto& p = permutation();
    return p[static_cast<std::size_t>((i + p[static_cast<std::size_t>(j & 255)]) & 255)];
}

// Eight gradient directions: the diagonals and the axes.
float gradientDot(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

// A corner counts only within a squared distance of 0.5, and its weight falls smoothly to zero
// there, so no seam shows where triangles meet.
float cornerContribution(int hash, float x, float y) {
    float falloff = 0.5f - x * x - y * y;
    if (falloff <= 0) return 0;
    falloff *= falloff;
    return falloff * falloff * gradientDot(hash, x, y);
}

}  // namespace

float simplexNoise(float x, float y) {
    // Skew the plane onto a grid of squares, each split into two triangles.
    const float skew = 0.5f * (std::sqrt(3.0f) - 1.0f);
    const float unskew = (3.0f - std::sqrt(3.0f)) / 6.0f;
    const float s = (x + y) * skew;
    // Rounds down rather than toward zero, since origins reach -1000 and a plain cast would merge
    // the cells on both sides of zero.
    const int i = static_cast<int>(std::floor(x + s));
    const int j = static_cast<int>(std::floor(y + s));
    const float t = static_cast<float>(i + j) * unskew;
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    // Which triangle: the middle corner is one step along x or along y.
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;
    const float x1 = x0 - static_cast<float>(i1) + unskew;
    const float y1 = y0 - static_cast<float>(j1) + unskew;
    const float x2 = x0 - 1.0f + 2.0f * unskew;
    const float y2 = y0 - 1.0f + 2.0f * unskew;
    const float sum = cornerContribution(hashCorner(i, j), x0, y0) +
                      cornerContribution(hashCorner(i + i1, j + j1), x1, y1) +
                      cornerContribution(hashCorner(i + 1, j + 1), x2, y2);
    return std::clamp(70.0f * sum, -1.0f, 1.0f);
}

Shake::Shake(float duration, float speed, float magnitude)
    : TimedAction(duration), speed_(speed), magnitude_(magnitude) {}

Shake* Shake::create(float duration, float speed, float magnitude) {
    auto* shake = new Shake(duration, speed, magnitude);
    shake->autorelease();
    return shake;
}

engine::Vec2 Shake::offsetAt(float origin, float t, float speed, float magnitude) {
    // Full strength up to t = 0.5, then a straight fall to zero: at t = 0.75 the fade is 0.5, so a
    // magnitude of 20 gives at most 10 pixels.
    const float fade = std::clamp(2.0f * t - 1.0f, 0.0f, 1.0f);
    const float amplitude = (1.0f - fade) * magnitude;
    const float u = t * speed;
    // The axes read the noise at places far apart, so that the node does not just slide along a
    // diagonal.
    return {simplexNoise(origin + u, origin + 1000.0f + u) * amplitude,
            simplexNoise(origin + 1000.0f + u, origin + u) * amplitude};
}

void Shake::start(engine::Node* target) {
    TimedAction::start(target);
    // A new origin for each start gives each run its own path through the same fixed noise.
    origin_ = static_cast<float>(-1000.0 + 2000.0 * engine::Runtime::current().random().uniformReal());
    baseOffset_ = target->displayOffset();
}

void Shake::update(float t) {
    // Adds to the offset saved at the start, not to the current one, so the jitter never
    // accumulates from frame to frame.
    if (target_) target_->setDisplayOffset(baseOffset_ + offsetAt(origin_, t, speed_, magnitude_));
}

void Shake::stop() {
    // Restores the saved offset even if the last update left the node mid-jitter, as when the run
    // is cut short.
    if (target_) target_->setDisplayOffset(baseOffset_);
}
