// Puppet: the jointed model our characters are drawn with. A build gives the bone lengths, a
// pose the joint angles, the face, the grips and what the hands hold; the frames that follow
// from the two place every part. Poses are data (the tables in Poses.cpp), not drawing code.
#pragma once

#include <cairo.h>

#include <string_view>

#include "tools/assetgen/figures/Ink.h"

namespace assetgen::figures {

// Angles are in degrees. A limb at 0 hangs straight down from its joint, and positive angles
// swing it towards the way the figure faces (right). The middle joint turns the lower part
// against the upper one: elbows bend with positive angles, knees with negative ones.
struct Limb {
    double root = 0;    // shoulder against the torso, hip against the hips
    double middle = 0;  // elbow or knee
    double end = 0;     // wrist or ankle
};

enum class Face { Neutral, Happy, Sad, Crying, Frightened, Sleeping, Thinking, Surprised, Angry, Determined };

enum class Grip { Open, Fist, Hold, Point };

enum class Prop {
    None,
    Map,
    Bottle,
    Cloth,
    PouringBottle,
    TestTube,
    Apple,
    BittenApple,
    Shovel,
    Spear,
    Club,
    Egg,
    Magnifier,
    Banana,
    FreezeGun
};

// What a hand holds and at what angle in the figure's own frame (0: upright, positive leans it
// forward), whatever the arm's angles; `along` slides it through the hand along its length
// (positive towards its top), for a spear held near its end.
struct Held {
    Prop prop = Prop::None;
    double angle = 0;
    double along = 0;
};

// Things drawn with the figure beyond its body and hands.
enum Extra : unsigned {
    Seat = 1,    // sits on a boulder
    Bulb = 2,    // a lit idea bulb over the head
    Snore = 4,   // "z z z" rising from the head
    Shock = 8,   // shock lines around the head and flying sweat
    Tied = 16,   // a rope around the arms and chest
    Leap = 32,   // motion lines under a figure in the air
    Stars = 64,  // dizzy stars around the head
};

struct Pose {
    std::string_view name;
    Face face = Face::Neutral;
    double gazeX = 0, gazeY = 0;  // where the pupils look, -1 to 1 each way
    double turn = 0;              // the whole body; -90 lays it on its back, head to the left
    double lean = 0;              // the torso against the hips, positive forward
    double nod = 0;               // the head against the torso, positive looks down
    double lift = 0;              // height of the body above the ground, for leaps
    Limb backArm{}, frontArm{}, backLeg{}, frontLeg{};
    Grip backGrip = Grip::Open, frontGrip = Grip::Open;
    Held backHeld{}, frontHeld{};
    bool backReaches = false;  // the back hand takes the front hand's prop by its second grip
    unsigned extras = 0;
};

// Bone lengths and widths in figure units.
struct Build {
    double headRadius = 115;
    double neck = 18;
    double torso = 240;
    double chest = 95;  // half widths of the torso at the shoulders and at the hips
    double waist = 88;
    double shoulderDrop = 30;
    double upperArm = 160;
    double forearm = 145;
    double armWidth = 58;
    double hand = 36;
    double thigh = 190;
    double shin = 180;
    double legWidth = 70;
    double foot = 95;
};

// A frame at a joint: local +y runs along the bone away from the joint, +x to the front.
struct LimbFrames {
    cairo_matrix_t root, middle, end;
};

// Every frame of a posed figure, in figure units with the hip joint at the origin and y down.
struct Frames {
    cairo_matrix_t hips;   // at the hip joint, upright
    cairo_matrix_t torso;  // at the hip joint, leaning; the neck is at (0, -torso)
    cairo_matrix_t head;   // at the centre of the head
    LimbFrames backArm, frontArm, backLeg, frontLeg;
};

Frames poseFrames(const Build& build, const Pose& pose);

// The point (x, y) of a frame in figure units.
Point pointOf(const cairo_matrix_t& frame, double x = 0, double y = 0);
// The frame's turn against the figure, in degrees (positive clockwise on screen).
double turnOf(const cairo_matrix_t& frame);

// The frame a held prop is drawn in: at the middle of the hand, turned by the held angle in
// the figure's frame.
cairo_matrix_t heldFrame(const cairo_matrix_t& wrist, double hand, Held held);

// Draws in `frame` on top of `base` (the figure's place in the picture).
void useFrame(cairo_t* cr, const cairo_matrix_t& base, const cairo_matrix_t& frame);

}  // namespace assetgen::figures
