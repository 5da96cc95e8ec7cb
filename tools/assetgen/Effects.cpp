// Effects.cpp: pixel work on premultiplied ARGB32 surfaces, limited to the area with ink.
#include "tools/assetgen/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

namespace {

// Works directly on the memory of cairo ARGB32 image surfaces to recolour, blur, outline and
// shadow a layer. pixelsOf() gives a raw view of a surface, and code that writes through it marks
// the surface dirty afterwards so that cairo sees the change. inkBox() limits the blur and the
// outline to the area they can reach. tint() and blur() change the surface they are given, while
// grownShape() and softShadow() return a new one that the caller must destroy.
struct Pixels {
    std::uint8_t* data;
    int width, height, stride;
    // The stride is in bytes and may exceed width * 4. Nothing is checked here, so callers keep x
    // and y inside the surface.
    std::uint32_t& at(int x, int y) { return *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4); }
};

Pixels pixelsOf(cairo_surface_t* surface) {
    // Drawing that cairo still holds back must reach the memory before it is read.
    cairo_surface_flush(surface);
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

std::uint32_t pack(int a, int r, int g, int b) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
           static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

int clampByte(double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); }

// One box blur of `radius` along rows (horizontal) or columns, on the four channels.
void boxPass(Pixels p, const PixelBox& box, int radius, bool horizontal) {
    if (radius < 1) return;
    int length = horizontal ? box.right - box.left : box.bottom - box.top;
    int lines = horizontal ? box.bottom - box.top : box.right - box.left;
    // The results overwrite the pixels in place, but the sliding window still needs the old values
    // behind it, hence the copy.
    std::vector<std::uint32_t> line(length);
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto pixel = [&](int i) -> std::uint32_t& {
            return horizontal ? p.at(box.left + i, box.top + l) : p.at(box.left + l, box.top + i);
        };
        for (int i = 0; i < length; ++i) line[i] = pixel(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i < 0 || i >= length) return;
            std::uint32_t v = line[i];
            for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<int>((v >> (8 * c)) & 0xFF);
        };
        for (int i = -radius; i <= radius; ++i) add(i, 1);
        for (int i = 0; i < length; ++i) {
            std::uint32_t out = 0;
            // Adding half the window rounds to nearest: with radius 1 and values 0, 0, 255 the
            // result is (255 + 1) / 3 = 85. Pixels past the ends count as 0 but the divisor stays
            // the full window, so ink fades out there.
            for (int c = 0; c < 4; ++c) out |= static_cast<std::uint32_t>((sum[c] + window / 2) / window) << (8 * c);
            pixel(i) = out;
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}  // namespace

PixelBox inkBox(cairo_surface_t* surface, int margin) {
    Pixels p = pixelsOf(surface);
    PixelBox box{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) >> 24) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    // This must come before the margin is added. In a blank surface 10 wide, left is 10 and right
    // is 0, and a margin of 8 would turn them into 2 and 8, a box that looks filled.
    if (box.empty()) return {};
    return {std::max(0, box.left - margin), std::max(0, box.top - margin), std::min(p.width, box.right + margin),
            std::min(p.height, box.bottom + margin)};
}

void tint(cairo_surface_t* surface, engine::Color4 colour, double amount) {
    Pixels p = pixelsOf(surface);
    const double tr = colour.r / 255.0, tg = colour.g / 255.0, tb = colour.b / 255.0;
    // Mid-grey of the drawing becomes the palette colour itself, darker and lighter tones its
    // shading below and above.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = p.at(x, y);
            int a = static_cast<int>(v >> 24);
            // A clear pixel has no colour to recover, and the division by alpha below would be by
            // zero.
            if (a == 0) continue;
            double r = ((v >> 16) & 0xFF) / static_cast<double>(a), g = ((v >> 8) & 0xFF) / static_cast<double>(a),
                   b = (v & 0xFF) / static_cast<double>(a);
            double light = 0.299 * r + 0.587 * g + 0.114 * b;
            // Shade: below the middle darkens the colour towards black, above lightens it to white.
            double k = (light - 0.5) * 2.0;
            // For c = 0.6, a light of 0.25 gives k = -0.5 and 0.6 * 0.575 = 0.345, while a light
            // of 0.75 gives k = 0.5 and 0.6 + 0.4 * 0.375 = 0.75.
            auto shade = [&](double c) { return k < 0 ? c * (1 + k * 0.85) : c + (1 - c) * k * 0.75; };
            double nr = shade(tr), ng = shade(tg), nb = shade(tb);
            r = r + (nr - r) * amount;
            g = g + (ng - g) * amount;
            b = b + (nb - b) * amount;
            p.at(x, y) = pack(a, clampByte(r * a), clampByte(g * a), clampByte(b * a));
        }
    cairo_surface_mark_dirty(surface);
}

void blur(cairo_surface_t* surface, double radius) {
    if (radius <= 0) return;
    Pixels p = pixelsOf(surface);
    int r = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
    // Three passes each carry ink r pixels further, so the box needs at least 3 * r around it. A
    // radius of 5 gives r = 3 and a margin of 11.
    PixelBox box = inkBox(surface, 3 * r + 2);
    if (box.empty()) return;
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(p, box, r, true);
        boxPass(p, box, r, false);
    }
    cairo_surface_mark_dirty(surface);
}

cairo_surface_t* grownShape(cairo_surface_t* surface, double radius, engine::Color4 colour) {
    Pixels src = pixelsOf(surface);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src.width, src.height);
    Pixels dst = pixelsOf(out);
    int reach = static_cast<int>(std::ceil(radius));
    PixelBox box = inkBox(surface, reach + 1);
    // The disc of offsets, each with how much of the outer pixel the rim covers.
    struct Offset {
        int dx, dy;
        double weight;
    };
    std::vector<Offset> disc;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            double d = std::hypot(dx, dy);
            // The rim fades over one pixel: for radius 2, an offset at distance 1 weighs 1, at
            // distance 2 it weighs 0.5, and at 2.83 it is left out.
            double weight = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (weight > 0) disc.push_back({dx, dy, weight});
        }
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            double best = 0;
            for (const auto& o : disc) {
                int sx = x + o.dx, sy = y + o.dy;
                if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
                double a = (src.at(sx, sy) >> 24) * o.weight;
                // The strongest weighted alpha wins instead of a sum, so overlapping discs do not
                // build up.
                if (a > best) {
                    best = a;
                    if (best >= 255) break;
                }
            }
            if (best <= 0) continue;
            double a = best / 255.0 * colour.a / 255.0;
            dst.at(x, y) =
                pack(clampByte(a * 255), clampByte(colour.r * a), clampByte(colour.g * a), clampByte(colour.b * a));
        }
    cairo_surface_mark_dirty(out);
    return out;
}

cairo_surface_t* softShadow(cairo_surface_t* surface, engine::Color4 colour, double opacity, double radius, double dx,
                            double dy) {
    Pixels src = pixelsOf(surface);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, src.width, src.height);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, opacity);
    // Only the alpha of `surface` counts here, and `opacity` stands in for the colour's own alpha.
    // Whatever the offset moves past the edge is lost.
    cairo_mask_surface(cr, surface, dx, dy);
    cairo_destroy(cr);
    blur(out, radius);
    return out;
}

}  // namespace assetgen
