// Ink: how the figures put paint down — colours named from the game's palette, a fill with the
// one dark outline around it, smooth closed shapes through a few points, and outlined strokes
// for limbs, shafts and lines.
#pragma once

#include <cairo.h>

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "tools/assetgen/Palette.h"

namespace assetgen::figures {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The colour a shade darker (factor below 1) or lighter (above 1, towards white).
Rgb shade(Rgb colour, double factor);

struct Point {
    double x = 0, y = 0;
};

// The outline of every part inside a figure, in figure units (a figure is 1000 units high);
// the style draws its own outline around the whole figure.
inline constexpr double outlineWidth = 11;

// What the figures draw with: the cairo context and the palette their colours are named from.
// A name the palette lacks paints magenta and is noted in `missing` when that is given.
struct Pen {
    cairo_t* cr;
    const Palette& palette;
    std::set<std::string>* missing = nullptr;

    Rgb operator()(std::string_view name) const;
};

void setColour(cairo_t* cr, Rgb colour, double alpha = 1);
// Fills the current path with `fill`, then strokes it with the outline; the path is consumed.
void ink(const Pen& pen, Rgb fill);
// Only the outline, for lines drawn on a part (creases, mouths, brows).
void line(const Pen& pen, double width);
// An outlined stroke of the current path: the outline `width` + 2 outlines wide, then `colour`
// at `width` over it, with round caps and joins. The path is consumed.
void inkStroke(const Pen& pen, Rgb colour, double width);
// A band across a limb or shaft from (0, y0) to (0, y1) of the current frame, `width` wide,
// with square ends: cuffs, arm rings, bindings.
void band(const Pen& pen, Rgb colour, double y0, double y1, double width);

// A closed Catmull-Rom curve through the points, as the current path.
void smoothShape(cairo_t* cr, std::initializer_list<Point> points);
// An ellipse centred on (x, y), as the current path.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry);
// A rectangle with round corners, as the current path; the corners' radius at most half the
// width and half the height.
void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r);

}  // namespace assetgen::figures
