// Body.cpp: limbs as outlined strokes through their joints, hands and feet at their ends, the
// costume in its frames, the head with its face, then the props and extras.
#include "tools/assetgen/figures/Body.h"

#include <cmath>

#include "tools/assetgen/figures/Props.h"

namespace assetgen::figures {

namespace {

// Back limbs are a shade darker, so that the near side reads in front.
constexpr double backShade = 0.84;

// Draws in the wrist's frame, where y runs on past the end of the forearm; the centre sits 0.7 of
// the hand's size along it, so a hand of 40 is centred 28 beyond the wrist and covers the sleeve's
// end.
void drawHand(const Pen& pen, const cairo_matrix_t& base, const cairo_matrix_t& wrist, const Build& b, Grip grip,
              Rgb skin) {
    cairo_t* cr = pen.cr;
    useFrame(cr, base, wrist);
    const double r = b.hand, y = r * 0.7;
    switch (grip) {
        case Grip::Open:
            // The thumb goes first, so that the palm drawn over it hides its inner side.
            ellipse(cr, r * 0.55, y * 0.8, r * 0.38, r * 0.26);
            ink(pen, skin);
            ellipse(cr, 0, y, r * 0.85, r * 1.05);
            ink(pen, skin);
            cairo_move_to(cr, -r * 0.3, y + r * 0.45);
            cairo_line_to(cr, -r * 0.3, y + r * 0.9);
            cairo_move_to(cr, r * 0.1, y + r * 0.5);
            cairo_line_to(cr, r * 0.1, y + r * 0.95);
            line(pen, 5);
            break;
        case Grip::Fist:
        case Grip::Hold:
            ellipse(cr, 0, y, r, r * 0.95);
            ink(pen, skin);
            // Hold is the fist with three short lines on its front half, for fingers closed round
            // something.
            if (grip == Grip::Hold) {
                for (double dy : {-0.25, 0.1, 0.45}) {
                    cairo_move_to(cr, r * 0.15, y + dy * r);
                    cairo_line_to(cr, r * 0.85, y + dy * r);
                }
                line(pen, 5);
            }
            break;
        case Grip::Point:
            // The finger is a stroke from the fist's centre, drawn before the fist so that its
            // root is covered.
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, 0, y + r * 1.8);
            inkStroke(pen, skin, r * 0.5);
            ellipse(cr, 0, y, r, r * 0.95);
            ink(pen, skin);
            break;
    }
}

// Toes point to positive x, and the foot's length sets how far they reach: a foot of 95 has its
// foremost point at 103 bare and at 107 in a shoe. The heel scales with the leg's width instead,
// so it stays under a thicker leg.
void drawFoot(const Pen& pen, const cairo_matrix_t& base, const cairo_matrix_t& ankle, const Character& c,
              double tone) {
    cairo_t* cr = pen.cr;
    useFrame(cr, base, ankle);
    const double f = c.build.foot, w = c.build.legWidth;
    const Rgb colour = shade(pen(c.feet), tone);
    if (c.bareFeet) {
        smoothShape(cr, {{-w * 0.4, -10}, {w * 0.3, -4}, {f, 14}, {f + 8, 30}, {f * 0.6, 36}, {-w * 0.45, 32}});
        ink(pen, colour);
        // Two short lines near the front part the toes; the shoe gets a sole line along its length
        // instead.
        for (double x : {f * 0.55, f * 0.75}) {
            cairo_move_to(cr, x, 22);
            cairo_line_to(cr, x + 4, 34);
        }
        line(pen, 5);
    } else {
        smoothShape(cr, {{-w * 0.5, -12}, {w * 0.35, -14}, {f, 8}, {f + 12, 30}, {f * 0.6, 40}, {-w * 0.55, 38}});
        ink(pen, colour);
        cairo_move_to(cr, -w * 0.5, 32);
        cairo_line_to(cr, f + 6, 32);
        line(pen, 6);
    }
}

// One stroke runs through all three joints, so no outline cuts across the elbow or knee. The
// joints are points in the figure's frame, which is why the matrix is set to base alone.
void drawLimb(const Pen& pen, const cairo_matrix_t& base, const LimbFrames& limb, Rgb colour, double width) {
    cairo_t* cr = pen.cr;
    cairo_set_matrix(cr, &base);
    Point a = pointOf(limb.root), b = pointOf(limb.middle), e = pointOf(limb.end);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, e.x, e.y);
    inkStroke(pen, colour, width);
}

// The hand is left to drawBody, which has to put a held prop between the arm and the hand. A leg
// has nothing to fit in between, so drawLeg adds its own foot.
void drawArm(const Pen& pen, const cairo_matrix_t& base, const Character& c, const LimbFrames& arm, double tone) {
    drawLimb(pen, base, arm, shade(pen(c.sleeve), tone), c.build.armWidth);
    if (c.limbBands) c.limbBands(pen, base, arm, c.build, true);
}

void drawLeg(const Pen& pen, const cairo_matrix_t& base, const Character& c, const LimbFrames& leg, double tone) {
    drawLimb(pen, base, leg, shade(pen(c.legs), tone), c.build.legWidth);
    if (c.limbBands) c.limbBands(pen, base, leg, c.build, false);
    drawFoot(pen, base, leg.end, c, tone);
}

void headShape(cairo_t* cr, double r) {
    smoothShape(cr, {{0, -r},
                     {0.72 * r, -0.72 * r},
                     {1.0 * r, -0.05 * r},
                     {0.86 * r, 0.55 * r},
                     {0.42 * r, 0.94 * r},
                     {-0.2 * r, 0.97 * r},
                     {-0.75 * r, 0.62 * r},
                     {-0.98 * r, 0},
                     {-0.72 * r, -0.72 * r}});
}

// Layers from back to front: neck, rear hair, skull, ear, front hair, face. The hair behind may
// therefore be drawn as whole circles or wedges, since the skull covers their inner parts.
void drawHead(const Pen& pen, const cairo_matrix_t& base, const Character& c, const Pose& pose, const Frames& f) {
    cairo_t* cr = pen.cr;
    const Build& b = c.build;
    const double r = b.headRadius;
    // the neck, then the head over it
    useFrame(cr, base, f.torso);
    // The neck starts 10 units inside the torso and runs 20 past its own length under the head, so
    // no gap shows when the head tilts. With a torso of 255 and a neck of 20 it spans -245 to
    // -295.
    cairo_move_to(cr, 0.1 * b.chest, -b.torso + 10);
    cairo_line_to(cr, 0.1 * b.chest, -b.torso - b.neck - 20);
    inkStroke(pen, shade(pen(c.face.skin), 0.92), r * 0.42);
    useFrame(cr, base, f.head);
    if (c.hairBack) c.hairBack(pen, b, pose.face);
    headShape(cr, r);
    ink(pen, pen(c.face.skin));
    // The ear sits behind the centre because the face looks towards positive x.
    ellipse(cr, -0.5 * r, 0.1 * r, 0.15 * r, 0.21 * r);
    ink(pen, pen(c.face.skin));
    cairo_move_to(cr, -0.46 * r, 0.0);
    cairo_curve_to(cr, -0.58 * r, 0.05 * r, -0.56 * r, 0.2 * r, -0.46 * r, 0.22 * r);
    line(pen, 6);
    if (c.hairFront) c.hairFront(pen, b, pose.face);
    drawFace(pen, r, c.face, pose.face, pose.gazeX, pose.gazeY);
}

void drawHeld(const Pen& pen, const cairo_matrix_t& base, const Build& b, const cairo_matrix_t& wrist, Held held,
              double groundY) {
    if (held.prop == Prop::None) return;
    drawProp(pen, base, heldFrame(wrist, b.hand, held), held.prop, groundY);
}

}  // namespace

// Paints strictly back to front, so the order of the calls is what decides which part hides which.
// The pose and the frames must describe the same stance: joints come from the frames, while grips,
// props and the thigh angles come from the pose. The helpers change the matrix freely, and the
// save and restore around them keep that from the caller.
void drawBody(const Pen& pen, const cairo_matrix_t& base, const Character& c, const Pose& pose, const Frames& f,
              double groundY, BodyOptions options) {
    cairo_t* cr = pen.cr;
    const Build& b = c.build;
    cairo_save(cr);
    // The boulder is drawn first, so the figure covers it. It runs from 30 to 260 below the hip
    // joint, and options.extras does not switch it off.
    if (pose.extras & Seat) {
        cairo_set_matrix(cr, &base);
        Point hip = pointOf(f.hips);
        drawSeat(pen, hip.x - 20, hip.y + seatTop, hip.y + seatTop + seatHeight);
    }
    const Rgb skin = pen(c.face.skin), backSkin = shade(skin, backShade);
    // A prop goes under the arm and hand that hold it, so the fingers close over it.
    if (options.props) drawHeld(pen, base, b, f.backArm.end, pose.backHeld, groundY);
    drawArm(pen, base, c, f.backArm, backShade);
    drawHand(pen, base, f.backArm.end, b, pose.backGrip, backSkin);
    drawLeg(pen, base, c, f.backLeg, backShade);
    drawLeg(pen, base, c, f.frontLeg, 1);
    if (c.skirt) {
        useFrame(cr, base, f.hips);
        // The garment follows the mean of the two thigh angles: 90 and 70 turn it by 80.
        c.skirt(pen, b, (pose.backLeg.root + pose.frontLeg.root) / 2);
    }
    if (c.torso) {
        useFrame(cr, base, f.torso);
        c.torso(pen, b, pen(c.face.skin));
    }
    drawHead(pen, base, c, pose, f);
    drawArm(pen, base, c, f.frontArm, 1);
    if (options.props) drawHeld(pen, base, b, f.frontArm.end, pose.frontHeld, groundY);
    drawHand(pen, base, f.frontArm.end, b, pose.frontGrip, skin);
    // A back hand that reaches across is drawn again on top of the body and the front arm's prop.
    // Its arm stays behind, and without props the second drawing is left out.
    if (pose.backReaches && options.props) drawHand(pen, base, f.backArm.end, b, pose.backGrip, backSkin);
    if (options.extras) {
        if (pose.extras & Tied) {
            useFrame(cr, base, f.torso);
            drawRope(pen, b);
        }
        // The rope follows the torso's lean; the marks below use the figure's frame, so they stay
        // upright however the head is tilted.
        cairo_set_matrix(cr, &base);
        Point head = pointOf(f.head);
        const double r = b.headRadius;
        // Offsets are in head radii to suit both builds: for a radius of 105 the bulb is placed
        // 210 above the head's frame point.
        if (pose.extras & Bulb) drawBulb(pen, head.x + 0.35 * r, head.y - 2.0 * r, 0.9 * r);
        if (pose.extras & Snore) drawSnore(pen, head.x + 0.7 * r, head.y - 1.2 * r);
        if (pose.extras & Shock) drawShock(pen, head.x, head.y, r);
        if (pose.extras & Stars) drawStars(pen, head.x, head.y, r);
        if (pose.extras & Leap) drawLeap(pen, pointOf(f.hips).x, groundY - pose.lift, pose.lift);
    }
    cairo_restore(cr);
}

}  // namespace assetgen::figures
