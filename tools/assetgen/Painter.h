// Painter: the placeholder pictures — a shape in a colour with a readable label over it, the
// frames of a burst for sprite sheets, and soft glows for particles. Shapes may be painted on
// any thread; labels are rendered where the fonts live, on one thread.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/render/Font.h"
#include "engine/services/Image.h"
#include "tools/assetgen/Manifest.h"

namespace assetgen {

// A picture's shape, without its label.
engine::Image paintShape(const PictureAsset& picture);

// Rasterised label text and where its top-left corner goes in the picture.
struct LabelImage {
    engine::Image image;  // empty when there is nothing to write
    int left = 0;
    int top = 0;
};

// `text` as large as fits into `area` (pixels from the picture's top-left corner), centred.
// Words are kept whole while that still leaves readable text.
LabelImage renderLabel(engine::Rect area, const std::string& text, engine::Color4 colour, engine::Font& font);
// The label of a picture line, in the part of the shape meant for it, in a colour that reads.
LabelImage renderPictureLabel(const PictureAsset& picture, engine::Font& font);
void stampLabel(engine::Image& image, const LabelImage& label);

// The whole picture: the shape with its label written by `labelFont` (none when it is null).
engine::Image paintPicture(const PictureAsset& picture, engine::Font* labelFont);

// A soft round spot of `size` × `size` pixels, opaque at the centre, clear at the edge.
engine::Image paintGlow(int size, engine::Color4 colour);

// A sprite sheet's picture: `count` frames of `frameWidth` × `frameHeight` in a row, frame i
// a burst that grows and fades as i goes up.
engine::Image paintBurstFrames(int frameWidth, int frameHeight, int count, engine::Color4 colour);

// Black or white, whichever reads better over `background`.
engine::Color4 contrastingColour(engine::Color4 background);

}  // namespace assetgen
