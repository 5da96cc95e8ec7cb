// Ink.cpp: fills, outlines and smooth paths in the figures' one style.
#include "tools/assetgen/figures/Ink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assetgen/Style.h"

namespace assetgen::figures {

// Turns palette names into colours and paints cairo's current path in the figures' shared look.
// The shape functions only add to that path; ink, line and inkStroke then paint it and use it up,
// so a shape is always built first and painted second. The painting functions leave their colour
// and line settings on the context.
Rgb shade(Rgb c, double f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f};
    // The part of f above 1 is the share of the way to white: 0.4 at f = 1.5 becomes 0.4 + 0.6 *
    // 0.5 = 0.7.
    double t = std::min(1.0, f - 1);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t};
}

Rgb Pen::operator()(std::string_view name) const {
    auto colour = palette.colour("@" + std::string(name));
    if (!colour) {
        // Drawing carries on after a miss, so one pass collects all the missing names it meets.
        if (missing) missing->insert(std::string(name));
        return {1, 0, 1};
    }
    return {colour->r / 255.0, colour->g / 255.0, colour->b / 255.0};
}

void setColour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void ink(const Pen& pen, Rgb fill) {
    setColour(pen.cr, fill);
    cairo_fill_preserve(pen.cr);
    line(pen, outlineWidth);
}

void line(const Pen& pen, double width) {
    cairo_t* cr = pen.cr;
    setColour(cr, pen(style::ink));
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void inkStroke(const Pen& pen, Rgb colour, double width) {
    cairo_t* cr = pen.cr;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, pen(style::ink));
    // The whole path gets its dark stroke before any colour, so crossing lines merge without an
    // outline between them.
    cairo_set_line_width(cr, width + 2 * outlineWidth);
    cairo_stroke_preserve(cr);
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void band(const Pen& pen, Rgb colour, double y0, double y1, double width) {
    cairo_rectangle(pen.cr, -width / 2, y0, width, y1 - y0);
    ink(pen, colour);
}

void smoothShape(cairo_t* cr, std::initializer_list<Point> list) {
    std::vector<Point> p(list);
    const std::size_t n = p.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n first keeps the unsigned index from wrapping below zero at i = 0.
        const Point& p0 = p[(i + n - 1) % n];
        const Point& p1 = p[i];
        const Point& p2 = p[(i + 1) % n];
        const Point& p3 = p[(i + 2) % n];
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Radii must not be 0, which cairo rejects as a scale. The restore comes before any stroke, so
    // outlines keep an even width.
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

}  // namespace assetgen::figures
