// Characters.cpp: the scientist (lab coat, glasses, white hair) and the tribal guard Jongli
// (bare chest with a fur sash, leaf skirt, headband and feathers): their builds, colours and
// costume parts.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/assetgen/figures/Character.h"

namespace assetgen::figures {

namespace {

// A shade over the back side of the shape just drawn (the current path is its outline).
void backShadow(const Pen& pen, double from) {
    cairo_t* cr = pen.cr;
    cairo_save(cr);
    // Clipping consumes the outline and confines the wide rectangle to the shape; the restore at
    // the end lifts the clip again.
    cairo_clip(cr);
    // The width is chosen so that the right edge falls on from: for -44.8 it is 955.2, which ends
    // at x = -44.8.
    cairo_rectangle(cr, -1000, -1000, 1000 + from, 2000);
    setColour(cr, {0.2, 0.15, 0.3}, 0.1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The front is at positive x, and the chest bulges higher there (0.62 of the torso's height) than
// at the back (0.5). The lower edge reaches 30 to 38 below the hip joint, so it overlaps the tops
// of the legs and the garment drawn before it.
void torsoShape(cairo_t* cr, const Build& b, double chest) {
    const double c = chest, w = b.waist, t = b.torso;
    smoothShape(cr, {{-0.8 * c, -t + 12},
                     {0, -t - 10},
                     {0.8 * c, -t + 14},
                     {1.0 * c, -0.62 * t},
                     {1.05 * w, -0.2 * t},
                     {0.95 * w, 30},
                     {0, 38},
                     {-0.95 * w, 30},
                     {-1.0 * c, -0.5 * t}});
}

// Fills the current path with the colour, with a darker back edge and the outline; the path
// is consumed.
void shapedInk(const Pen& pen, Rgb colour, double shadowFrom) {
    cairo_t* cr = pen.cr;
    // Inking uses up the path, so a copy is kept to clip the shadow with. cairo hands the copy to
    // the caller, who must destroy it.
    cairo_path_t* path = cairo_copy_path(cr);
    ink(pen, colour);
    cairo_append_path(cr, path);
    backShadow(pen, shadowFrom);
    cairo_new_path(cr);
    cairo_path_destroy(path);
}

// Circles of hair round the back of a head, drawn as one outlined shape.
void hairCloud(const Pen& pen, double r, std::initializer_list<double> angles, double at, double size, Rgb colour) {
    cairo_t* cr = pen.cr;
    // The circles are laid twice. The first pass strokes them all at double width, the second
    // fills them all, which hides the inner half of each line and the arcs inside the neighbours;
    // one outline is left round the whole cloud.
    auto path = [&] {
        for (double a : angles) {
            // With y pointing down, 90 degrees is the chin side, 180 the back of the head and 270
            // the crown.
            double t = a * M_PI / 180;
            // Without a new sub-path, cairo would join each circle to the last one with a straight
            // line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, std::cos(t) * r * at, std::sin(t) * r * at, r * size, 0, 2 * M_PI);
        }
    };
    path();
    setColour(cr, pen("ink"));
    cairo_set_line_width(cr, 2 * outlineWidth);
    cairo_stroke(cr);
    path();
    setColour(cr, colour);
    cairo_fill(cr);
}

// Spikes of hair standing on end, for a fright.
void hairSpikes(const Pen& pen, double r, double from, double to, Rgb colour) {
    cairo_t* cr = pen.cr;
    const int n = 9;
    cairo_move_to(cr, std::cos(from * M_PI / 180) * r * 0.8, std::sin(from * M_PI / 180) * r * 0.8);
    for (int i = 0; i < n; ++i) {
        // Each spike takes a ninth of the span, with its tip at a1 and the next valley at a2. From
        // 110 to 300 a spike is about 21 degrees wide, so the first tip is near 120.6 and its
        // valley near 131.1.
        double a0 = from + (to - from) * i / n, a1 = from + (to - from) * (i + 0.5) / n,
               a2 = from + (to - from) * (i + 1) / n;
        // The lengths repeat 1.45, 1.57, 1.69 of the radius, uneven without any random numbers.
        double len = 1.45 + 0.12 * ((i * 7) % 3);
        cairo_line_to(cr, std::cos(a1 * M_PI / 180) * r * len, std::sin(a1 * M_PI / 180) * r * len);
        cairo_line_to(cr, std::cos(a2 * M_PI / 180) * r * 0.95, std::sin(a2 * M_PI / 180) * r * 0.95);
        (void)a0;
    }
    // Closing through the centre makes a solid wedge. Used behind the head, its inner part
    // vanishes under the skull.
    cairo_line_to(cr, 0, 0);
    cairo_close_path(cr);
    ink(pen, colour);
}

// ---- the scientist ----

void scientistTorso(const Pen& pen, const Build& b, Rgb) {
    // Built up in layers: the coat, the shirt in its opening, the tie, the lapel lines, the
    // buttons, then the pens and their pocket. Measures are shares of chest and torso, so the
    // parts keep their places if the build changes.
    cairo_t* cr = pen.cr;
    const double c = b.chest, t = b.torso;
    torsoShape(cr, b, c);
    shapedInk(pen, pen("white"), -0.45 * c);
    cairo_move_to(cr, 0.12 * c, -t + 2);
    cairo_line_to(cr, 0.76 * c, -t + 8);
    cairo_line_to(cr, 0.5 * c, -0.5 * t);
    cairo_close_path(cr);
    ink(pen, pen("sky"));
    // Knot and blade are two closed sub-paths inked together; they share the edge at -t + 34, so
    // they meet without a gap.
    cairo_move_to(cr, 0.38 * c, -t + 10);
    cairo_line_to(cr, 0.58 * c, -t + 11);
    cairo_line_to(cr, 0.53 * c, -t + 34);
    cairo_line_to(cr, 0.44 * c, -t + 34);
    cairo_close_path(cr);
    cairo_move_to(cr, 0.44 * c, -t + 34);
    cairo_line_to(cr, 0.53 * c, -t + 34);
    cairo_line_to(cr, 0.56 * c, -0.6 * t);
    cairo_line_to(cr, 0.49 * c, -0.53 * t);
    cairo_line_to(cr, 0.42 * c, -0.6 * t);
    cairo_close_path(cr);
    ink(pen, pen("red"));
    // lapels and the coat's opening
    cairo_move_to(cr, 0.1 * c, -t + 4);
    cairo_line_to(cr, 0.02 * c, -0.72 * t);
    cairo_line_to(cr, 0.46 * c, -0.47 * t);
    cairo_move_to(cr, 0.78 * c, -t + 10);
    cairo_line_to(cr, 0.9 * c, -0.72 * t);
    cairo_line_to(cr, 0.54 * c, -0.47 * t);
    cairo_move_to(cr, 0.5 * c, -0.5 * t);
    cairo_line_to(cr, 0.62 * c, 34);
    line(pen, 6);
    for (double y : {-0.33, -0.12}) {
        ellipse(cr, 0.7 * c, y * t, 8, 8);
        setColour(cr, pen("grey"));
        cairo_fill(cr);
    }
    // a breast pocket with two pens
    cairo_move_to(cr, -0.45 * c, -0.66 * t);
    cairo_line_to(cr, -0.45 * c, -0.75 * t);
    inkStroke(pen, pen("blue"), 12);
    cairo_move_to(cr, -0.3 * c, -0.66 * t);
    cairo_line_to(cr, -0.3 * c, -0.77 * t);
    inkStroke(pen, pen("red"), 12);
    // The pocket goes over the pens. Its top at -0.68 of the torso covers their lower ends at
    // -0.66 and leaves the upper ends sticking out.
    cairo_rectangle(cr, -0.6 * c, -0.68 * t, 0.42 * c, 0.16 * t);
    ink(pen, pen("white"));
}

// The coat below the belt: a flap turned with the thighs; seated, a shorter flap over the lap
// and the coat's tail hanging over the seat behind.
void coatFlap(const Pen& pen, const Build& b, double angle, double len, double width) {
    cairo_t* cr = pen.cr;
    const double w = b.waist * width;
    cairo_save(cr);
    // The sign is turned because cairo's positive angles carry the downward axis to the back. At
    // 90 the point (0, len) lands at (len, 0), straight out in front.
    cairo_rotate(cr, -angle * M_PI / 180);
    // The top edge starts 20 above the hip joint, where the torso drawn later covers it.
    cairo_move_to(cr, -w * 0.98, -20);
    cairo_line_to(cr, w * 0.98, -20);
    cairo_curve_to(cr, w * 1.1, len * 0.5, w * 1.15, len * 0.8, w * 1.2, len);
    cairo_curve_to(cr, w * 0.4, len + 10, -w * 0.4, len + 10, -w * 1.15, len);
    cairo_curve_to(cr, -w * 1.1, len * 0.8, -w * 1.05, len * 0.5, -w * 0.98, -20);
    cairo_close_path(cr);
    shapedInk(pen, pen("white"), -0.5 * w);
    cairo_move_to(cr, w * 0.55, -10);
    cairo_line_to(cr, w * 0.62, len - 6);
    line(pen, 6);
    cairo_restore(cr);
}

// Below 50 degrees the figure counts as standing and one long flap follows the thighs, but no
// further back than -20. From 50 up, the tail hangs almost straight down and is drawn first, then
// the lap piece over it, turned by at most 100.
void scientistSkirt(const Pen& pen, const Build& b, double thighs) {
    if (thighs < 50) {
        coatFlap(pen, b, std::max(thighs, -20.0), b.thigh * 0.78, 1);
        return;
    }
    coatFlap(pen, b, -8, b.legWidth * 0.5 + 40, 1);
    coatFlap(pen, b, std::min(thighs, 100.0), b.thigh * 0.5, 0.9);
}

void scientistHairBack(const Pen& pen, const Build& b, Face face) {
    const double r = b.headRadius;
    if (face == Face::Frightened)
        hairSpikes(pen, r, 110, 300, pen("grey-light"));
    else
        hairCloud(pen, r, {115, 145, 175, 205, 235, 262}, 0.9, 0.34, pen("grey-light"));
}

// drawHead calls this after the skull, so the frightened spikes from 250 to 320 cover the hairline
// in front, overlapping the rear ones that end at 300. Otherwise only a small tuft is added at the
// crown.
void scientistHairFront(const Pen& pen, const Build& b, Face face) {
    cairo_t* cr = pen.cr;
    const double r = b.headRadius;
    if (face == Face::Frightened) {
        hairSpikes(pen, r, 250, 320, pen("grey-light"));
        return;
    }
    smoothShape(
        cr,
        {{-0.25 * r, -0.9 * r}, {0.05 * r, -1.12 * r}, {0.35 * r, -1.02 * r}, {0.25 * r, -0.88 * r}, {0.0, -0.92 * r}});
    ink(pen, pen("grey-light"));
    cairo_move_to(cr, 0.02 * r, -1.0 * r);
    cairo_curve_to(cr, 0.12 * r, -1.06 * r, 0.2 * r, -1.0 * r, 0.15 * r, -0.94 * r);
    line(pen, 5);
}

void scientistBands(const Pen& pen, const cairo_matrix_t& base, const LimbFrames& limb, const Build& b, bool arm) {
    if (!arm) return;
    // The frame at the elbow measures along the forearm, so the cuff ends 4 units short of the
    // wrist. It is 8 wider than the sleeve and slightly darker, to stand out from the white.
    useFrame(pen.cr, base, limb.middle);
    band(pen, shade(pen("white"), 0.93), b.forearm - 30, b.forearm - 4, b.armWidth + 8);
}

// ---- the guard ----

void guardTorso(const Pen& pen, const Build& b, Rgb skin) {
    // Skin with its chest lines and navel comes first, then the sash across it, and the necklace
    // last so that its teeth lie over both.
    cairo_t* cr = pen.cr;
    const double c = b.chest, w = b.waist, t = b.torso;
    torsoShape(cr, b, c);
    shapedInk(pen, skin, -0.4 * c);
    cairo_move_to(cr, 0.1 * c, -0.64 * t);
    cairo_curve_to(cr, 0.35 * c, -0.5 * t, 0.65 * c, -0.5 * t, 0.9 * c, -0.62 * t);
    cairo_move_to(cr, 0.5 * c, -0.4 * t);
    cairo_line_to(cr, 0.52 * c, -0.22 * t);
    line(pen, 6);
    ellipse(cr, 0.6 * w, -0.12 * t, 6, 8);
    line(pen, 5);
    // a pen("sand") sash from the back shoulder to the front hip
    cairo_move_to(cr, -0.85 * c, -t + 20);
    cairo_line_to(cr, -0.35 * c, -t);
    cairo_curve_to(cr, 0.3 * c, -0.6 * t, 0.7 * c, -0.3 * t, 1.0 * w, -0.05 * t);
    cairo_line_to(cr, 0.9 * w, 20);
    // The lower edge curves back to the starting point, so the band has its full width in the
    // middle and tapers at the shoulder.
    cairo_curve_to(cr, 0.2 * c, -0.3 * t, -0.2 * c, -0.6 * t, -0.85 * c, -t + 20);
    cairo_close_path(cr);
    ink(pen, pen("sand"));
    for (auto s : std::array<Point, 5>{{{-0.4 * c, -0.86 * t},
                                        {0.0, -0.66 * t},
                                        {0.3 * c, -0.44 * t},
                                        {0.55 * c, -0.25 * t},
                                        {0.8 * w, -0.05 * t}}}) {
        ellipse(cr, s.x, s.y, 13, 10);
        setColour(cr, pen("wood-dark"));
        cairo_fill(cr);
    }
    // a necklace of teeth
    for (int i = 0; i < 7; ++i) {
        // u runs from 0 to 1 over the seven teeth, and half a sine makes the string sag by 26.
        // With a chest of 112 and a torso of 255, the end teeth hang from y = -229 and the middle
        // one from x = 33.6, y = -203.
        double u = i / 6.0;
        double x = -0.25 * c + u * 1.1 * c, y = -t + 26 + std::sin(u * M_PI) * 26;
        cairo_move_to(cr, x - 10, y);
        cairo_line_to(cr, x + 10, y);
        cairo_line_to(cr, x, y + 26);
        cairo_close_path(cr);
        ink(pen, pen("egg"));
    }
}

void guardSkirt(const Pen& pen, const Build& b, double thighs) {
    cairo_t* cr = pen.cr;
    const double w = b.waist, len = b.thigh * 0.62;
    cairo_save(cr);
    // Negated as in coatFlap, so raised thighs swing the leaves forward; the limits keep the skirt
    // from turning beyond 20 back or 95 forward.
    cairo_rotate(cr, -std::clamp(thighs, -20.0, 95.0) * M_PI / 180);
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        // The seven leaves spread evenly from -w to w. For a waist of 92 they are about 31 apart
        // and 44 wide at the top, so neighbours overlap and no gap shows.
        double x = -w + 2 * w * i / (n - 1);
        // The factor cycles through 0.85, 1.0 and 0.925, which gives a ragged hem that is the same
        // each time.
        double l = len * (0.85 + 0.15 * ((i * 5) % 3) / 2.0);
        smoothShape(cr, {{x - 22, 0}, {x + 22, 0}, {x + 16, l * 0.7}, {x, l}, {x - 16, l * 0.7}});
        ink(pen, i % 2 ? pen("leaf") : pen("leaf-light"));
    }
    // The belt is drawn last, to hide the upper ends of the leaves.
    cairo_rectangle(cr, -w * 1.05, -18, w * 2.1, 34);
    ink(pen, pen("wood-dark"));
    cairo_restore(cr);
}

void guardHairBack(const Pen& pen, const Build& b, Face face) {
    cairo_t* cr = pen.cr;
    const double r = b.headRadius;
    // two feathers stuck in the headband at the back
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        // Moving to the feather's root before turning makes it pivot there. The two lean back by
        // 28 and 6 degrees, and the hair drawn afterwards covers their roots.
        cairo_translate(cr, -0.55 * r + i * 0.25 * r, -0.7 * r);
        cairo_rotate(cr, (-28.0 + i * 22) * M_PI / 180);
        ellipse(cr, 0, -0.5 * r, 0.16 * r, 0.5 * r);
        ink(pen, i ? pen("sun") : pen("red"));
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, -0.85 * r);
        line(pen, 5);
        cairo_restore(cr);
    }
    if (face == Face::Frightened)
        hairSpikes(pen, r, 130, 330, pen("bark"));
    else
        hairCloud(pen, r, {140, 170, 200, 228, 256, 284, 312}, 0.86, 0.32, pen("bark"));
}

void guardHairFront(const Pen& pen, const Build& b, Face) {
    cairo_t* cr = pen.cr;
    const double r = b.headRadius;
    // The upper edge runs from back to front and the lower one returns, both bowed upwards to
    // follow the round of the forehead. The band is the same for every expression.
    cairo_move_to(cr, -0.98 * r, -0.42 * r);
    cairo_curve_to(cr, -0.4 * r, -0.68 * r, 0.4 * r, -0.7 * r, 0.97 * r, -0.45 * r);
    cairo_line_to(cr, 0.9 * r, -0.28 * r);
    cairo_curve_to(cr, 0.4 * r, -0.52 * r, -0.4 * r, -0.5 * r, -0.98 * r, -0.26 * r);
    cairo_close_path(cr);
    ink(pen, pen("red"));
    cairo_move_to(cr, -0.8 * r, -0.42 * r);
    for (int i = 1; i <= 8; ++i) {
        double x = -0.8 * r + i * 0.2 * r;
        // Odd points lie higher than even ones, and the last term lifts the middle to match the
        // band's bow. At x = 0 the point is at -0.52 of the radius; its neighbours at 0.2 to
        // either side are near -0.615.
        double y = (i % 2 ? -0.5 : -0.4) * r - 0.12 * r * (1 - std::pow(x / r, 2));
        cairo_line_to(cr, x, y);
    }
    setColour(cr, pen("egg"));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
}

// The arm ring is measured from the shoulder, the two shin bands from the knee. With an upper arm
// of 165 the ring spans 66 to 85.8; with a shin of 180 the bands start at 126 and 151.2, each 16
// deep.
void guardBands(const Pen& pen, const cairo_matrix_t& base, const LimbFrames& limb, const Build& b, bool arm) {
    if (arm) {
        useFrame(pen.cr, base, limb.root);
        band(pen, pen("gold"), b.upperArm * 0.4, b.upperArm * 0.52, b.armWidth + 6);
    } else {
        useFrame(pen.cr, base, limb.middle);
        for (double at : {0.7, 0.84}) band(pen, pen("sand-dark"), b.shin * at, b.shin * at + 16, b.legWidth + 4);
    }
}

// The rows are filled by position, so a field added to or moved in Character must be matched here.
// The scientist keeps Build's defaults; the guard's named values have to follow the order in which
// Build declares them.
const Character cast[] = {
    {"scientist", Build{}, FaceStyle{"skin", "grey", true, false, 1.0}, "white", "slate", "wood-dark", false,
     scientistTorso, scientistSkirt, scientistHairBack, scientistHairFront, scientistBands, scientistPoses()},
    {"guard",
     Build{.headRadius = 105,
           .neck = 20,
           .torso = 255,
           .chest = 112,
           .waist = 92,
           .shoulderDrop = 34,
           .upperArm = 165,
           .forearm = 150,
           .armWidth = 66,
           .hand = 40,
           .thigh = 190,
           .shin = 180,
           .legWidth = 76,
           .foot = 95},
     FaceStyle{"skin-deep", "bark", false, true, 1.45}, "skin-deep", "skin-deep", "skin-deep", true, guardTorso,
     guardSkirt, guardHairBack, guardHairFront, guardBands, guardPoses()},
};

}  // namespace

// The array lives as long as the program, so this view and the pointers from findCharacter stay
// valid.
std::span<const Character> characters() { return cast; }

const Character* findCharacter(std::string_view name) {
    for (const auto& c : cast)
        if (c.name == name) return &c;
    return nullptr;
}

// The result points into the character's own table, and the first of two poses with the same name
// wins. An unknown name gives null, which the caller has to check.
const Pose* findPose(const Character& character, std::string_view pose) {
    for (const auto& p : character.poses)
        if (p.name == pose) return &p;
    return nullptr;
}

}  // namespace assetgen::figures
