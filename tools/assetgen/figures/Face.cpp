// Face.cpp: each expression is a row of parts (eyes, brows, mouth, blush, tears); the parts
// are drawn once for every face.
#include "tools/assetgen/figures/Face.h"

#include <algorithm>
#include <cmath>

namespace assetgen::figures {

namespace {

// Paints one face by finding the table row for the requested expression and handing its eyes,
// brows, mouth and flags to one function per part. The parts go down back to front (cheeks, eyes,
// glasses, brows, nose, mouth, tears), so the order of calls in drawFace decides what covers what.
// Positions are fractions of the head radius r from the head's centre, with y growing downwards
// and the features gathered around 0.3 r to the right. Each part builds cairo's current path and
// uses it up, because a leftover path would be painted again with the next part.
enum class Eyes { Open, Wide, Smiling, Closed, Squeezed, Lidded, Glaring };
enum class Brows { Relaxed, Raised, Worried, Angry, Quizzical };
enum class Mouth { Smile, Grin, Frown, Wail, Scream, SmallO, Pursed, Snore, Shout, Smirk };

// Rows fill these fields by position, so their order matters. Rows may leave off the two flags:
// Happy's single true is blush, while Crying needs false, true to get tears without blush.
struct Expression {
    Face face;
    Eyes eyes;
    Brows brows;
    Mouth mouth;
    bool blush = false;
    bool tears = false;
};

constexpr Expression expressions[] = {
    {Face::Neutral, Eyes::Open, Brows::Relaxed, Mouth::Smile},
    {Face::Happy, Eyes::Smiling, Brows::Raised, Mouth::Grin, true},
    {Face::Sad, Eyes::Lidded, Brows::Worried, Mouth::Frown},
    {Face::Crying, Eyes::Squeezed, Brows::Worried, Mouth::Wail, false, true},
    {Face::Frightened, Eyes::Wide, Brows::Raised, Mouth::Scream},
    {Face::Sleeping, Eyes::Closed, Brows::Relaxed, Mouth::Snore},
    {Face::Thinking, Eyes::Open, Brows::Quizzical, Mouth::Pursed},
    {Face::Surprised, Eyes::Wide, Brows::Raised, Mouth::SmallO},
    {Face::Angry, Eyes::Glaring, Brows::Angry, Mouth::Shout},
    {Face::Determined, Eyes::Glaring, Brows::Angry, Mouth::Smirk},
};

const Expression& expressionOf(Face face) {
    for (const auto& e : expressions)
        if (e.face == face) return e;
    // A face without a row gets the first one, so the neutral row has to stay at the top of the
    // table.
    return expressions[0];
}

// One eye at (x, y) of half size (w, h); `inner` is +1 when the nose is to its right.
void drawEye(const Pen& pen, Eyes eyes, double x, double y, double w, double h, double gx, double gy, int inner,
             Rgb skin) {
    cairo_t* cr = pen.cr;
    // sw and sh stretch only the white; the pupil is sized from the plain w. Wide therefore gives
    // a white of 1.3 w around a pupil of 0.42 w, where Open has 1 w around 0.62 w, and the eye
    // looks startled.
    auto eyeball = [&](double sw, double sh, double pupilSize) {
        ellipse(cr, x, y, w * sw, h * sh);
        setColour(cr, pen("white"));
        cairo_fill_preserve(cr);
        line(pen, 7);
        // Full gaze shifts the pupil by 0.42 of the white's half size. For an open eye its edge
        // then lands at 0.42 + 0.62 = 1.04 w, about on the outline. Nothing clips the pupil, so
        // this relies on drawFace clamping the gaze to -1..1.
        double px = x + gx * w * sw * 0.42, py = y + gy * h * sh * 0.42;
        ellipse(cr, px, py, w * pupilSize, w * pupilSize * 1.1);
        setColour(cr, pen("ink"));
        cairo_fill(cr);
        // The glint sits at the pupil's upper left and ignores `inner`, so both eyes appear lit
        // from the same side.
        ellipse(cr, px - w * pupilSize * 0.35, py - w * pupilSize * 0.4, w * pupilSize * 0.3, w * pupilSize * 0.3);
        setColour(cr, pen("white"));
        cairo_fill(cr);
    };
    switch (eyes) {
        case Eyes::Open:
            eyeball(1, 1, 0.62);
            break;
        case Eyes::Wide:
            eyeball(1.3, 1.35, 0.42);
            break;
        case Eyes::Smiling:
            cairo_move_to(cr, x - w * 1.1, y + h * 0.35);
            cairo_curve_to(cr, x - w * 0.6, y - h * 0.9, x + w * 0.6, y - h * 0.9, x + w * 1.1, y + h * 0.35);
            line(pen, 11);
            break;
        case Eyes::Closed:
            cairo_move_to(cr, x - w * 1.1, y);
            cairo_curve_to(cr, x - w * 0.6, y + h * 0.9, x + w * 0.6, y + h * 0.9, x + w * 1.1, y);
            // Each lash is a separate subpath, so the one stroke below draws lid and lashes
            // together. The middle lash starts at 0.62 h, just above the lid's lowest point of
            // 0.75 * 0.9 = 0.675 h, and so joins it.
            for (double t : {-0.55, 0.0, 0.55}) {
                cairo_move_to(cr, x + t * w, y + h * 0.62);
                cairo_line_to(cr, x + t * w * 1.3, y + h * 0.95);
            }
            line(pen, 8);
            break;
        case Eyes::Squeezed:
            // The tip of the wedge points at the nose: `inner` turns it into > for the left eye
            // and < for the right one.
            cairo_move_to(cr, x - inner * w * 1.0, y - h * 0.7);
            cairo_line_to(cr, x + inner * w * 0.8, y);
            cairo_line_to(cr, x - inner * w * 1.0, y + h * 0.7);
            line(pen, 11);
            break;
        case Eyes::Lidded:
        case Eyes::Glaring: {
            eyeball(1, 1, 0.62);
            // an eyelid over the top: level when sad, sloping down to the nose when cross
            double outer = eyes == Eyes::Lidded ? -0.05 : -0.75;
            // Both values are heights in h from the eye's centre, negative being up. A glaring lid
            // runs from -0.75 h at the outer corner down to 0.15 h at the nose.
            double nose = eyes == Eyes::Lidded ? -0.05 : 0.15;
            // A clip can only be narrowed, so it is saved here and lifted by the restore. The lid
            // shape deliberately overshoots the eye, to 1.3 w sideways and 1.5 h up, and the clip
            // trims it to the eye's curve.
            cairo_save(cr);
            ellipse(cr, x, y, w, h);
            cairo_clip(cr);
            cairo_move_to(cr, x - inner * w * 1.3, y + h * outer);
            cairo_line_to(cr, x + inner * w * 1.3, y + h * nose);
            cairo_line_to(cr, x + inner * w * 1.3, y - h * 1.5);
            cairo_line_to(cr, x - inner * w * 1.3, y - h * 1.5);
            cairo_close_path(cr);
            setColour(cr, shade(skin, 0.92));
            cairo_fill(cr);
            cairo_restore(cr);
            // The lid's edge is stroked after the restore because it reaches 0.1 w past the eye on
            // both sides, which the clip would cut off.
            cairo_move_to(cr, x - inner * w * 1.1, y + h * outer);
            cairo_line_to(cr, x + inner * w * 1.1, y + h * nose);
            line(pen, 8);
            break;
        }
    }
}

// Each mood only moves the brow's two ends and its arch; negative offsets go up. With r = 100,
// Angry puts the nose end 10 below y and the outer end 8 above it, and Worried tilts the other
// way.
void drawBrow(const Pen& pen, Brows brows, double x, double y, double w, double r, int inner, bool far, Rgb colour) {
    cairo_t* cr = pen.cr;
    double outerY = y, innerY = y, arch = -0.05 * r;
    switch (brows) {
        case Brows::Relaxed:
            break;
        case Brows::Raised:
            outerY = innerY = y - 0.1 * r;
            arch = -0.08 * r;
            break;
        case Brows::Worried:
            innerY = y - 0.12 * r;
            outerY = y + 0.04 * r;
            arch = 0;
            break;
        case Brows::Angry:
            innerY = y + 0.1 * r;
            outerY = y - 0.08 * r;
            arch = 0;
            break;
        case Brows::Quizzical:
            // The one mood in which the brows differ: the far one jumps up with a stronger arch,
            // while the near one drops slightly and keeps the default arch.
            if (far) {
                outerY = innerY = y - 0.14 * r;
                arch = -0.1 * r;
            } else {
                outerY = innerY = y + 0.03 * r;
            }
            break;
    }
    // x0 is the outer end and x1 the end by the nose. For the far brow `inner` is -1 and the curve
    // runs right to left, so the moods above need no left and right versions.
    double x0 = x - inner * w, x1 = x + inner * w;
    cairo_move_to(cr, x0, outerY);
    cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, outerY + arch, x0 + (x1 - x0) * 0.7, innerY + arch, x1, innerY);
    inkStroke(pen, colour, 0.075 * r);
}

// What shows inside an open mouth, in head radii from the mouth's centre: a tongue below and
// a row of teeth along the top (a size of 0 leaves it out).
struct Inside {
    // The measures are not alike: tongueY is the tongue's centre and tongueW and tongueH are half
    // sizes, but teethY is the top edge of the teeth, teethW half their width and teethH their
    // full height.
    double tongueY = 0, tongueW = 0, tongueH = 0;
    double teethY = 0, teethW = 0, teethH = 0;
};

// Fills the current path as an open mouth and outlines it; the path is consumed.
void openMouth(const Pen& pen, double x, double y, double r, const Inside& in) {
    cairo_t* cr = pen.cr;
    // The clip below uses up the path, yet the outline has to be stroked last, over tongue and
    // teeth. Hence the copy, which must be destroyed after use.
    cairo_path_t* outline = cairo_copy_path(cr);
    setColour(cr, pen("red-dark"));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    if (in.tongueW > 0) {
        ellipse(cr, x, y + in.tongueY * r, in.tongueW * r, in.tongueH * r);
        setColour(cr, pen("pink"));
        cairo_fill(cr);
    }
    if (in.teethH > 0) {
        cairo_rectangle(cr, x - in.teethW * r, y + in.teethY * r, 2 * in.teethW * r, in.teethH * r);
        setColour(cr, pen("white"));
        cairo_fill(cr);
    }
    // This lifts the clip, which would otherwise cut away the outer half of the outline. The path
    // is not part of cairo's saved state, so it has to be appended again by hand.
    cairo_restore(cr);
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    line(pen, 8);
}

// A closed mouth: one curve from (x0, y0) to (x1, y1) through the two control points, in head
// radii from the mouth's centre.
void mouthLine(const Pen& pen, double x, double y, double r, std::initializer_list<double> c) {
    // The list must hold exactly eight numbers, as x, y pairs for start, two controls and end; the
    // count is not checked.
    const double* v = c.begin();
    cairo_move_to(pen.cr, x + v[0] * r, y + v[1] * r);
    cairo_curve_to(pen.cr, x + v[2] * r, y + v[3] * r, x + v[4] * r, y + v[5] * r, x + v[6] * r, y + v[7] * r);
    line(pen, 9);
}

void drawMouth(const Pen& pen, Mouth mouth, double x, double y, double r) {
    cairo_t* cr = pen.cr;
    const double w = 0.22 * r;
    switch (mouth) {
        case Mouth::Smile:
            mouthLine(pen, x, y, r, {-0.22, -0.04, -0.09, 0.1, 0.09, 0.1, 0.22, -0.05});
            break;
        case Mouth::Frown:
            mouthLine(pen, x, y, r, {-0.22, 0.08, -0.09, -0.06, 0.09, -0.06, 0.22, 0.08});
            break;
        case Mouth::Pursed:
            mouthLine(pen, x, y, r, {-0.04, 0.02, 0.04, -0.04, 0.11, 0.06, 0.2, -0.02});
            break;
        case Mouth::Smirk:
            mouthLine(pen, x, y, r, {-0.2, 0.02, -0.04, 0.05, 0.11, 0.02, 0.21, -0.07});
            break;
        case Mouth::Grin:
            cairo_move_to(cr, x - w * 1.35, y - 0.08 * r);
            cairo_curve_to(cr, x - w * 0.4, y - 0.02 * r, x + w * 0.4, y - 0.02 * r, x + w * 1.35, y - 0.1 * r);
            cairo_curve_to(cr, x + w * 1.1, y + 0.32 * r, x - w * 1.1, y + 0.34 * r, x - w * 1.35, y - 0.08 * r);
            cairo_close_path(cr);
            // The tongue is centred at 0.3 r, below the lower lip's deepest point of about 0.225
            // r, so the clip leaves only its top showing from 0.17 r.
            openMouth(pen, x, y, r, {0.3, 0.18, 0.13, -0.2, 0.33, 0.15});
            break;
        case Mouth::Wail:
            cairo_move_to(cr, x - w * 1.2, y + 0.16 * r);
            cairo_curve_to(cr, x - w * 0.9, y - 0.14 * r, x + w * 0.9, y - 0.14 * r, x + w * 1.2, y + 0.16 * r);
            cairo_curve_to(cr, x + w * 0.5, y + 0.22 * r, x - w * 0.5, y + 0.22 * r, x - w * 1.2, y + 0.16 * r);
            cairo_close_path(cr);
            // The three teeth values are left off and stay 0, so no teeth are drawn.
            openMouth(pen, x, y, r, {0.2, 0.13, 0.08});
            break;
        case Mouth::Scream:
            ellipse(cr, x, y + 0.08 * r, w * 0.85, 0.2 * r);
            openMouth(pen, x, y, r, {0.26, 0.13, 0.09, -0.14, 0.22, 0.08});
            break;
        case Mouth::Shout:
            cairo_move_to(cr, x - w * 1.2, y - 0.02 * r);
            cairo_line_to(cr, x + w * 1.2, y - 0.06 * r);
            cairo_curve_to(cr, x + w * 1.0, y + 0.26 * r, x - w * 1.0, y + 0.28 * r, x - w * 1.2, y - 0.02 * r);
            cairo_close_path(cr);
            // The leading zeros skip the tongue. The teeth span -0.12 r to 0, and with the upper
            // lip near -0.04 r the clip leaves a strip about 0.04 r high.
            openMouth(pen, x, y, r, {0, 0, 0, -0.12, 0.29, 0.12});
            break;
        case Mouth::SmallO:
            ellipse(cr, x, y + 0.04 * r, 0.07 * r, 0.09 * r);
            openMouth(pen, x, y, r, {});
            break;
        case Mouth::Snore:
            ellipse(cr, x, y + 0.03 * r, 0.06 * r, 0.05 * r);
            openMouth(pen, x, y, r, {});
            break;
    }
}

void drawTears(const Pen& pen, double x, double y, double r, int side) {
    cairo_t* cr = pen.cr;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + side * 0.02 * r, y + 0.2 * r, x - side * 0.03 * r, y + 0.4 * r, x, y + 0.62 * r);
    inkStroke(pen, pen("sky"), 0.07 * r);
    for (int i = 0; i < 2; ++i) {
        // `side` throws the drops away from the nose: the first is 0.32 r out, the second 0.52 r
        // out and 0.16 r lower.
        double dx = x + side * (0.32 + 0.2 * i) * r, dy = y - 0.02 * r + 0.16 * i * r, s = 0.07 * r;
        cairo_move_to(cr, dx, dy - s * 1.6);
        cairo_curve_to(cr, dx + s, dy - s * 0.2, dx + s, dy + s, dx, dy + s);
        cairo_curve_to(cr, dx - s, dy + s, dx - s, dy - s * 0.2, dx, dy - s * 1.6);
        cairo_close_path(cr);
        ink(pen, pen("sky"));
    }
}

}  // namespace

void drawFace(const Pen& pen, double r, const FaceStyle& style, Face face, double gazeX, double gazeY) {
    cairo_t* cr = pen.cr;
    const Expression& e = expressionOf(face);
    const double fx = 0.3 * r;
    const double eyeY = -0.02 * r, w = 0.13 * r, h = 0.17 * r;
    // The eyes are 0.34 r and 0.31 r from the face's middle, and the far one is also drawn
    // narrower, which gives the three-quarter turn.
    const Point nearEye{fx - 0.34 * r, eyeY}, farEye{fx + 0.31 * r, eyeY};
    gazeX = std::clamp(gazeX, -1.0, 1.0);
    gazeY = std::clamp(gazeY, -1.0, 1.0);

    if (e.blush || style.paint) {
        for (auto c : {Point{fx - 0.5 * r, 0.3 * r}, Point{fx + 0.55 * r, 0.3 * r}}) {
            // Face paint replaces the blush: a painted face shows its stripes in every expression,
            // even one that blushes.
            if (style.paint) {
                for (double dy : {-0.05, 0.06}) {
                    cairo_move_to(cr, c.x - 0.1 * r, c.y + dy * r);
                    cairo_line_to(cr, c.x + 0.1 * r, c.y + dy * r + 0.02 * r);
                }
                setColour(cr, pen("white"));
                cairo_set_line_width(cr, 0.045 * r);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            } else {
                ellipse(cr, c.x, c.y, 0.13 * r, 0.08 * r);
                setColour(cr, pen("pink"), 0.55);
                cairo_fill(cr);
            }
        }
    }
    drawEye(pen, e.eyes, nearEye.x, nearEye.y, w, h, gazeX, gazeY, 1, pen(style.skin));
    drawEye(pen, e.eyes, farEye.x, farEye.y, w * 0.9, h, gazeX, gazeY, -1, pen(style.skin));
    if (style.glasses) {
        const double gr = 0.24 * r;
        cairo_new_sub_path(cr);
        cairo_arc(cr, nearEye.x, nearEye.y, gr, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        ellipse(cr, farEye.x, farEye.y, gr * 0.9, gr);
        // The lenses lie over the finished eyes, so their white is kept at 12% to let the eyes
        // show through.
        setColour(cr, pen("white"), 0.12);
        cairo_fill_preserve(cr);
        setColour(cr, pen("grey-dark"));
        cairo_set_line_width(cr, 0.05 * r);
        cairo_stroke(cr);
        cairo_move_to(cr, nearEye.x + gr, eyeY - 0.04 * r);
        cairo_curve_to(cr, fx - 0.02 * r, eyeY - 0.1 * r, fx + 0.02 * r, eyeY - 0.1 * r, farEye.x - gr * 0.9,
                       eyeY - 0.04 * r);
        cairo_move_to(cr, nearEye.x - gr, eyeY - 0.03 * r);
        cairo_line_to(cr, -0.45 * r, eyeY + 0.02 * r);
        cairo_set_line_width(cr, 0.05 * r);
        cairo_stroke(cr);
    }
    // A lens reaches up to -0.02 r - 0.24 r = -0.26 r, so with glasses the brows move up by 0.06 r
    // to clear the frame.
    const double browY = style.glasses ? -0.36 * r : -0.3 * r;
    drawBrow(pen, e.brows, nearEye.x, browY, w * 1.2, r, 1, false, pen(style.brows));
    drawBrow(pen, e.brows, farEye.x, browY, w * 1.1, r, -1, true, pen(style.brows));

    ellipse(cr, fx + 0.08 * r, 0.22 * r, 0.11 * r * style.nose, 0.09 * r * style.nose);
    setColour(cr, shade(pen(style.skin), 0.9));
    cairo_fill_preserve(cr);
    line(pen, 7);

    drawMouth(pen, e.mouth, fx + 0.04 * r, 0.5 * r, r);
    if (e.tears) {
        drawTears(pen, nearEye.x, nearEye.y + h * 0.6, r, -1);
        drawTears(pen, farEye.x, farEye.y + h * 0.6, r, 1);
    }
}

}  // namespace assetgen::figures
