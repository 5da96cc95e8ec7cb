// Screenshot: the running scene drawn offscreen into pixels, and pictures written as PNG
// files, for the headless driver's screenshots and the runner's reports.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/services/Image.h"

namespace engine {

class Director;

// The running scene drawn on opaque black into a frame of `frameSize` pixels, scaled from the
// director's frame when the sizes differ. Empty when the frame cannot be made.
Image renderScene(Director& director, Size frameSize);

// Writes `image` as a PNG with alpha to `path` (any path, no file system needed); false and
// one log line on failure.
bool savePng(const Image& image, const std::string& path);

}  // namespace engine
