// RecordingCanvas: a canvas that draws nothing and keeps what it is asked to draw, for the
// tests of what nodes draw, where, and inside which clips.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/Canvas.h"
#include "engine/services/Image.h"

namespace engine::testing {

// One picture drawn.
struct DrawCall {
    std::uint64_t revision = 0;  // the picture's, to tell a new raster from the one drawn before
    Rect source;
    Rect destination;
    Transform world;
    Color3 tint;
    std::uint8_t opacity = 0;

    // Where the destination rectangle lands in world space.
    Rect worldRect() const { return world.apply(destination); }
};

class RecordingCanvas : public Canvas {
public:
    void drawImage(const Image& image, Rect source, Rect destination, const Transform& world, Color3 tint,
                   std::uint8_t opacity, bool, DrawProgram) override {
        images.push_back({image.revision, source, destination, world, tint, opacity});
        calls.emplace_back("image");
    }
    void fillRect(Rect, const Transform&, Color4) override { calls.emplace_back("fill"); }
    void pushClip(Rect r) override {
        calls.push_back("clip " + std::to_string(std::lround(r.minX())) + " " + std::to_string(std::lround(r.minY())) +
                        " " + std::to_string(std::lround(r.size.width)) + " " +
                        std::to_string(std::lround(r.size.height)));
    }
    void popClip() override { calls.emplace_back("pop"); }

    // The pictures, in the order drawn.
    std::vector<DrawCall> images;
    // Every call in order: "image", "fill", "clip x y width height" (whole pixels) and "pop".
    std::vector<std::string> calls;
};

}  // namespace engine::testing
