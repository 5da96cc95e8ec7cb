// Painter.cpp: shapes by coverage (anti-aliased edges), labels through the engine's fonts.
#include "tools/assetgen/Painter.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Four zeroed bytes a pixel, so a new picture is fully clear; blendPixel takes alpha 0 as "nothing
// painted yet". Widening the width to size_t first keeps the product out of int arithmetic.
engine::Image blankImage(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return image;
}

// The cast cuts the fraction off, so adding 0.5 rounds to nearest: 127.6 becomes 128. Clamping
// comes first, so the largest input is 255.5, which still lands on 255.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// A factor above 1 lightens and saturates: 240 at 1.12 is 268.8, stored as 255. Alpha stays as it
// was.
engine::Color4 shade(engine::Color4 c, float factor) {
    return {toByte(c.r * factor), toByte(c.g * factor), toByte(c.b * factor), c.a};
}

// t = 0 gives a, t = 1 gives b. t is not clamped here, so callers pass a value already held to
// 0..1.
engine::Color4 mix(engine::Color4 a, engine::Color4 b, float t) {
    return {toByte(a.r + (b.r - a.r) * t), toByte(a.g + (b.g - a.g) * t), toByte(a.b + (b.b - a.b) * t),
            toByte(a.a + (b.a - a.a) * t)};
}

// Straight-alpha "over": `colour` at `coverage` (0..1) onto the pixel.
void blendPixel(std::uint8_t* dst, engine::Color4 colour, float coverage) {
    float a = colour.a / 255.0f * std::clamp(coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    // On a clear pixel the colour goes in undiluted and only alpha carries the coverage; otherwise
    // the zeroed colour beneath could darken soft edges.
    if (dst[3] == 0) {
        dst[0] = colour.r;
        dst[1] = colour.g;
        dst[2] = colour.b;
        dst[3] = toByte(a * 255);
        return;
    }
    // Pixels are not premultiplied, so each colour is weighted by its alpha and divided by the
    // total. At a = 0.5 over an opaque pixel, under is 0.5 and out is 1, so 200 over 100 gives
    // 150. out cannot be 0, as a is above 0 here.
    float under = dst[3] / 255.0f * (1 - a);
    float out = a + under;
    dst[0] = toByte((colour.r * a + dst[0] * under) / out);
    dst[1] = toByte((colour.g * a + dst[1] * under) / out);
    dst[2] = toByte((colour.b * a + dst[2] * under) / out);
    dst[3] = toByte(out * 255);
}

// Both loops start at the first source pixel that lands inside dst: with left = -3, source column
// 3 goes to column 0. Parts beyond the right and bottom edges are dropped the same way.
void blendImage(engine::Image& dst, const engine::Image& src, int left, int top) {
    for (int y = std::max(0, -top); y < src.height && top + y < dst.height; ++y)
        for (int x = std::max(0, -left); x < src.width && left + x < dst.width; ++x) {
            const std::uint8_t* s = src.at(x, y);
            if (s[3] != 0) blendPixel(dst.at(left + x, top + y), {s[0], s[1], s[2], s[3]}, 1.0f);
        }
}

// Paints a shape given by a signed distance (negative inside, in pixels) with a darker rim of
// `rim` pixels, the fill shaded from lighter at the top to darker at the bottom.
template <typename Distance>
void paintDistance(engine::Image& image, Distance distance, engine::Color4 colour, float rim) {
    const engine::Color4 edge = shade(colour, 0.62f);
    for (int y = 0; y < image.height; ++y) {
        // Runs from 1.12 on the top row to 0.88 on the bottom one. The max keeps a picture one row
        // high from dividing by zero.
        float light = 1.12f - 0.24f * static_cast<float>(y) / static_cast<float>(std::max(1, image.height - 1));
        engine::Color4 body = shade(colour, light);
        for (int x = 0; x < image.width; ++x) {
            float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // A ramp one pixel wide centred on the outline: d = 0 is half covered, d = -0.5 or
            // less fully, d = 0.5 or more not at all. This is what smooths the edges, so d has to
            // be in pixels.
            float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            // The rim's inner border gets the same soft ramp. With rim = 2, d = -1 is all edge
            // colour, d = -2 half and d = -2.5 all body.
            float onRim = std::clamp(d + rim + 0.5f, 0.0f, 1.0f);
            engine::Color4 c = onRim > 0 ? mix(body, edge, onRim) : body;
            c.a = colour.a;
            blendPixel(image.at(x, y), c, coverage);
        }
    }
}

// Folds the point into one quarter of the box and measures from the box shrunk by the radius. For
// a 100 by 100 box with radius 22, the centre gives qx = qy = -28 and so -28 - 22 = -50; the
// middle of the right side gives 22 - 22 = 0.
float roundedBoxDistance(float x, float y, float w, float h, float radius) {
    float qx = std::abs(x - w * 0.5f) - (w * 0.5f - radius);
    float qy = std::abs(y - h * 0.5f) - (h * 0.5f - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// k is 1 on the outline, and the shorter radius turns it into pixels. That is exact for a circle
// and an approximation for a stretched ellipse: in 200 by 100, the point (190, 50) has k = 0.9 and
// yields -5, though the edge is 10 away. The rim therefore looks wider along the long axis.
float ellipseDistance(float x, float y, float w, float h) {
    float rx = w * 0.5f, ry = h * 0.5f;
    float k = std::hypot((x - rx) / rx, (y - ry) / ry);
    return (k - 1.0f) * std::min(rx, ry);
}

// Where a shape's label goes.
engine::Rect labelArea(const PictureAsset& p) {
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    switch (p.shape) {
        // A centred box of 68% has its corners at 0.34 * 1.414 = 0.48 of the size from the middle,
        // just inside the disc's 0.5.
        case Shape::Disc:
        case Shape::Glow:
            return {w * 0.16f, h * 0.16f, w * 0.68f, h * 0.68f};
        // Sits within the painted band, which paintShape starts at two thirds of the height.
        case Shape::Ground:
            return {w * 0.06f, h * 0.70f, w * 0.88f, h * 0.26f};
        case Shape::Round: {
            float inset = std::min(w, h) * 0.10f + 2;
            return {inset, inset, w - 2 * inset, h - 2 * inset};
        }
        case Shape::Fill:
        case Shape::Text:
            break;
    }
    return {w * 0.05f, h * 0.05f, w * 0.9f, h * 0.9f};
}

// A word broken over two lines gains a space when the lines are joined: "Mar" and "ker" become
// "Mar ker", which differs from "Marker".
bool keepsWordsWhole(const engine::TextLayout& layout, const std::string& text) {
    std::string joined;
    for (const auto& line : layout.lines) joined += (joined.empty() ? "" : " ") + line.text;
    return joined == text;
}

}  // namespace

engine::Color4 contrastingColour(engine::Color4 background) {
    // Luminance weights green most: pure green comes to about 149.7 and still gets white, yellow
    // to about 226 and gets dark text. A background with alpha under 96 gets dark text whatever
    // its colour.
    float luminance = 0.299f * background.r + 0.587f * background.g + 0.114f * background.b;
    if (background.a < 96 || luminance > 150) return {30, 30, 30, 255};
    return {255, 255, 255, 255};
}

LabelImage renderLabel(engine::Rect area, const std::string& text, engine::Color4 colour, engine::Font& font) {
    LabelImage label;
    if (text.empty() || area.size.width < 1 || area.size.height < 1) return label;
    const float minimum = 7;
    float size = std::min(area.size.height * 0.8f, 160.0f);
    engine::TextLayout layout;
    // Tries sizes downwards in steps of 8%, such as 160, 147.2, 135.4, and stops at the first that
    // fits the area without breaking a word.
    for (; size >= minimum; size *= 0.92f) {
        layout = font.layout(text, size, area.size.width);
        bool fits = layout.size.width <= area.size.width && layout.size.height <= area.size.height;
        if (fits && keepsWordsWhole(layout, text)) break;
    }
    // Reached when no size passed, or when the area is so low that the loop never ran: height 8
    // starts at 6.4. The minimum is then used even if words break or the text overflows.
    if (size < minimum) layout = font.layout(text, minimum, area.size.width);
    if (layout.empty()) return label;
    // Rasterised in a box of its own size (small), then placed centred in the area.
    engine::alignLines(layout, layout.size, engine::HorizontalAlign::Center, engine::VerticalAlign::Top);
    engine::TextStyle style;
    style.color = colour;
    engine::TextRaster raster = font.rasterize(layout, style, layout.size);
    if (raster.image.empty()) return label;
    // The raster has a margin around the layout box, so its corner lies that much further up and
    // left than the centred text.
    label.left = static_cast<int>(std::lround(area.midX() - layout.size.width * 0.5f)) - raster.margin;
    label.top = static_cast<int>(std::lround(area.midY() - layout.size.height * 0.5f)) - raster.margin;
    label.image = std::move(raster.image);
    return label;
}

LabelImage renderPictureLabel(const PictureAsset& picture, engine::Font& font) {
    // A Text picture has no shape behind its label, so the letters take the picture's own colour.
    engine::Color4 colour = picture.shape == Shape::Text ? picture.colour : contrastingColour(picture.colour);
    return renderLabel(labelArea(picture), picture.label, colour, font);
}

void stampLabel(engine::Image& image, const LabelImage& label) {
    if (label.image.empty()) return;
    blendImage(image, label.image, label.left, label.top);
    image.markChanged();
}

engine::Image paintShape(const PictureAsset& p) {
    engine::Image image = blankImage(p.width, p.height);
    const float w = static_cast<float>(p.width), h = static_cast<float>(p.height);
    const float rim = std::max(2.0f, std::min(w, h) * 0.05f);
    switch (p.shape) {
        case Shape::Fill:
            paintDistance(
                image,
                [&](float x, float y) {
                    // The largest of the four side distances is the nearest side: in 100 by 50,
                    // the point (10, 25) gives max(-10, -90, -25, -25) = -10.
                    return std::max({-x, x - w, -y, y - h});
                },
                p.colour, std::max(2.0f, std::min(w, h) * 0.008f));
            break;
        case Shape::Round: {
            float radius = std::min(w, h) * 0.22f;
            paintDistance(
                image, [&](float x, float y) { return roundedBoxDistance(x, y, w, h, radius); }, p.colour, rim);
            break;
        }
        case Shape::Disc:
            paintDistance(
                image, [&](float x, float y) { return ellipseDistance(x, y, w, h); }, p.colour, rim);
            break;
        case Shape::Glow: {
            // The glow is round, so it is painted as a square of the shorter side and centred; the
            // rest stays clear.
            engine::Image glow = paintGlow(std::min(p.width, p.height), p.colour);
            blendImage(image, glow, (p.width - glow.width) / 2, (p.height - glow.height) / 2);
            break;
        }
        case Shape::Ground: {
            float top = h * 2.0f / 3.0f;
            paintDistance(
                image,
                [&](float x, float y) {
                    return std::max({top - y, -x, x - w, y - h});
                },
                p.colour, std::max(2.0f, h * 0.004f));
            break;
        }
        case Shape::Text:
            break;
    }
    image.markChanged();
    return image;
}

engine::Image paintPicture(const PictureAsset& picture, engine::Font* labelFont) {
    engine::Image image = paintShape(picture);
    if (labelFont && !picture.label.empty()) stampLabel(image, renderPictureLabel(picture, *labelFont));
    return image;
}

engine::Image paintGlow(int size, engine::Color4 colour) {
    engine::Image image = blankImage(size, size);
    const float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float k = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r) / r;
            if (k >= 1) continue;
            std::uint8_t* px = image.at(x, y);
            px[0] = colour.r;
            px[1] = colour.g;
            px[2] = colour.b;
            // Alpha falls with the square of the distance left: halfway out it is a quarter of the
            // colour's alpha.
            px[3] = toByte(colour.a * (1 - k) * (1 - k));
        }
    image.markChanged();
    return image;
}

engine::Image paintBurstFrames(int frameWidth, int frameHeight, int count, engine::Color4 colour) {
    // A count of zero or less still yields a picture one frame wide, left clear.
    engine::Image image = blankImage(frameWidth * std::max(count, 1), frameHeight);
    const engine::Color4 core{255, 250, 220, colour.a};
    for (int i = 0; i < count; ++i) {
        // Runs from 0 on the first frame to 1 on the last; a single frame stays at 0 instead of
        // dividing by zero.
        float step = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        // The radius grows from 30% to 98% of half the frame, so a burst does not spill into its
        // neighbours.
        float rx = frameWidth * 0.5f * (0.3f + 0.68f * step), ry = frameHeight * 0.5f * (0.3f + 0.68f * step);
        float fade = 1.0f - 0.75f * step;
        float cx = frameWidth * (static_cast<float>(i) + 0.5f), cy = frameHeight * 0.5f;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = i * frameWidth; x < (i + 1) * frameWidth; ++x) {
                float k =
                    std::hypot((static_cast<float>(x) + 0.5f - cx) / rx, (static_cast<float>(y) + 0.5f - cy) / ry);
                if (k >= 1) continue;
                // A hot core turning to the colour at the rim; the burst hollows out as it grows.
                engine::Color4 c = mix(core, colour, std::clamp(0.3f + k * (0.9f + step), 0.0f, 1.0f));
                float hollow = step * std::clamp(1.0f - k * 1.6f, 0.0f, 1.0f);
                // Full strength up to k = 5/6, then a ramp down to nothing at the rim. On the last
                // frame the centre has hollow = 1, leaving 0.25 * 0.2 = 0.05 of the strength.
                float body = std::clamp((1.0f - k) * 6.0f, 0.0f, 1.0f);
                blendPixel(image.at(x, y), c, fade * body * (1.0f - 0.8f * hollow));
            }
    }
    image.markChanged();
    return image;
}

}  // namespace assetgen
