// Puppet.cpp: from a build and a pose to the frames of every bone (forward kinematics), and the
// two-bone reach that puts the back hand on a prop the front hand holds.
#include "tools/assetgen/figures/Puppet.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/figures/Props.h"

namespace assetgen::figures {

namespace {

constexpr double radians = M_PI / 180;

cairo_matrix_t rotated(double degrees) {
    cairo_matrix_t m;
    cairo_matrix_init_rotate(&m, degrees * radians);
    return m;
}

// `local` placed in `parent`: first the local step, then the parent's.
cairo_matrix_t within(const cairo_matrix_t& parent, const cairo_matrix_t& local) {
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &local, &parent);
    return m;
}

cairo_matrix_t step(const cairo_matrix_t& parent, double x, double y, double degrees) {
    cairo_matrix_t local = rotated(degrees);
    local.x0 = x;
    local.y0 = y;
    return within(parent, local);
}

// A limb hanging from (x, y) of `parent`; limb angles swing forward, which on screen is a turn
// the other way.
LimbFrames limbFrames(const cairo_matrix_t& parent, Point joint, Limb limb, double upper, double lower) {
    LimbFrames f;
    f.root = step(parent, joint.x, joint.y, -limb.root);
    f.middle = step(f.root, 0, upper, -limb.middle);
    f.end = step(f.middle, 0, lower, -limb.end);
    return f;
}

Point backShoulder(const Build& b) { return {-0.3 * b.chest, -b.torso + b.shoulderDrop}; }
Point frontShoulder(const Build& b) { return {0.12 * b.chest, -b.torso + b.shoulderDrop}; }

// Shoulder and elbow angles that bring the wrist of an arm hanging from `joint` of `torso` to
// `target` (figure units); the elbow bends forward where it can.
Limb reach(const Build& b, const cairo_matrix_t& torso, Point joint, Limb arm, Point target) {
    cairo_matrix_t inverse = torso;
    cairo_matrix_invert(&inverse);
    double tx = target.x, ty = target.y;
    cairo_matrix_transform_point(&inverse, &tx, &ty);
    double dx = tx - joint.x, dy = ty - joint.y;
    const double a = b.upperArm, c = b.forearm;
    double d = std::clamp(std::hypot(dx, dy), std::abs(a - c) + 1, a + c - 1);
    double towards = std::atan2(dx, dy) / radians;  // limb angle pointing at the target
    double inner = std::acos(std::clamp((a * a + d * d - c * c) / (2 * a * d), -1.0, 1.0)) / radians;
    double bend = 180 - std::acos(std::clamp((a * a + c * c - d * d) / (2 * a * c), -1.0, 1.0)) / radians;
    arm.root = towards - inner;
    arm.middle = bend;
    return arm;
}

}  // namespace

Frames poseFrames(const Build& b, const Pose& pose) {
    Frames f;
    cairo_matrix_t figure;
    cairo_matrix_init_identity(&figure);
    f.hips = step(figure, 0, 0, pose.turn);
    f.torso = step(f.hips, 0, 0, pose.lean);
    cairo_matrix_t neck = step(f.torso, 0, -b.torso, pose.nod);
    f.head = step(neck, 0, -(b.neck + b.headRadius), 0);
    f.frontArm = limbFrames(f.torso, frontShoulder(b), pose.frontArm, b.upperArm, b.forearm);
    f.backLeg = limbFrames(f.hips, {-0.3 * b.waist, 0}, pose.backLeg, b.thigh, b.shin);
    f.frontLeg = limbFrames(f.hips, {0.2 * b.waist, 0}, pose.frontLeg, b.thigh, b.shin);
    Limb backArm = pose.backArm;
    if (pose.backReaches && pose.frontHeld.prop != Prop::None) {
        cairo_matrix_t prop = heldFrame(f.frontArm.end, b.hand, pose.frontHeld);
        Point grip = secondGrip(pose.frontHeld.prop);
        backArm = reach(b, f.torso, backShoulder(b), backArm, pointOf(prop, grip.x, grip.y));
    }
    f.backArm = limbFrames(f.torso, backShoulder(b), backArm, b.upperArm, b.forearm);
    return f;
}

Point pointOf(const cairo_matrix_t& frame, double x, double y) {
    cairo_matrix_transform_point(&frame, &x, &y);
    return {x, y};
}

double turnOf(const cairo_matrix_t& frame) { return std::atan2(frame.yx, frame.xx) / radians; }

void useFrame(cairo_t* cr, const cairo_matrix_t& base, const cairo_matrix_t& frame) {
    cairo_matrix_t m = within(base, frame);
    cairo_set_matrix(cr, &m);
}

cairo_matrix_t heldFrame(const cairo_matrix_t& wrist, double hand, Held held) {
    Point centre = pointOf(wrist, 0, hand * 0.7);
    cairo_matrix_t m = rotated(held.angle);
    m.x0 = centre.x;
    m.y0 = centre.y;
    cairo_matrix_translate(&m, 0, -held.along);
    return m;
}

}  // namespace assetgen::figures
