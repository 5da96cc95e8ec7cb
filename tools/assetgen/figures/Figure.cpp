// Figure.cpp: finds the character and its pose, works out where the posed body touches the
// ground, and draws it into the box.
#include "tools/assetgen/figures/Figure.h"

#include <cmath>
#include <cstdio>

#include "tools/assetgen/figures/Body.h"

namespace assetgen {

namespace {

using namespace figures;

// Figure units to box units: the puppets' bone lengths are written for a figure a little
// taller than the box leaves room for when arms go up or a figure leaps.
constexpr double figureScale = 0.9;

struct Found {
    const Character* character = nullptr;
    const Pose* pose = nullptr;
};

Found find(std::string_view character, std::string_view pose) {
    Found found;
    found.character = findCharacter(character);
    if (found.character) found.pose = findPose(*found.character, pose);
    return found;
}

struct Ink {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// What `draw` puts down, measured on a recording surface.
template <typename Draw>
Ink measure(Draw draw) {
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(recording);
    draw(cr);
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    cairo_surface_destroy(recording);
    return {x, y, x + w, y + h};
}

// Draws the found figure into the box at the current matrix. The body alone (no props or
// extras) is measured first and moved so that its lowest point stands on the box's bottom
// edge (raised by the pose's lift), with its hips (or, lying down, its middle) over the box's
// centre line.
void draw(cairo_t* cr, const Palette& palette, std::set<std::string>* missing, const Found& found) {
    const Character& c = *found.character;
    const Pose& pose = *found.pose;
    const Frames f = poseFrames(c.build, pose);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    Ink body = measure([&](cairo_t* rec) {
        drawBody(Pen{rec, palette}, identity, c, pose, f, 0, {.props = false, .extras = false});
    });
    const double centre = std::abs(pose.turn) > 45 ? (body.left + body.right) / 2 : pointOf(f.hips).x;
    cairo_matrix_t place, outer, base;
    cairo_matrix_init_translate(&place, figureBox / 2, figureBox - pose.lift * figureScale);
    cairo_matrix_scale(&place, figureScale, figureScale);
    cairo_matrix_translate(&place, -centre, -body.bottom);
    cairo_get_matrix(cr, &outer);
    cairo_matrix_multiply(&base, &place, &outer);
    cairo_save(cr);
    drawBody(Pen{cr, palette, missing}, base, c, pose, f, body.bottom + pose.lift, {});
    cairo_restore(cr);
}

}  // namespace

void drawFigure(cairo_t* cr, const Palette& palette, std::string_view character, std::string_view pose) {
    Found found = find(character, pose);
    if (!found.pose) {
        std::fprintf(stderr, "figure: no pose \"%.*s\" of \"%.*s\"\n", static_cast<int>(pose.size()), pose.data(),
                     static_cast<int>(character.size()), character.data());
        return;
    }
    draw(cr, palette, nullptr, found);
}

std::vector<std::string_view> figurePoses(std::string_view character) {
    std::vector<std::string_view> names;
    if (const Character* c = findCharacter(character))
        for (const Pose& p : c->poses) names.push_back(p.name);
    return names;
}

std::optional<FigureExtents> figureExtents(std::string_view character, std::string_view pose) {
    Found found = find(character, pose);
    if (!found.pose) return std::nullopt;
    const Palette palette;
    Ink ink = measure([&](cairo_t* cr) { draw(cr, palette, nullptr, found); });
    return FigureExtents{ink.left, ink.top, ink.right, ink.bottom};
}

std::set<std::string> missingFigureColours(const Palette& palette, std::string_view character, std::string_view pose) {
    std::set<std::string> missing;
    Found found = find(character, pose);
    if (found.pose) measure([&](cairo_t* cr) { draw(cr, palette, &missing, found); });
    return missing;
}

}  // namespace assetgen
