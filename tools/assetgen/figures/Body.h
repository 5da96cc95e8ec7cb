// Body: draws a posed character part by part, back limbs first, in its frames.
#pragma once

#include <cairo.h>

#include "tools/assetgen/figures/Character.h"

namespace assetgen::figures {

struct BodyOptions {
    bool props = true;   // what the hands hold
    bool extras = true;  // bulbs, snores, shock lines, rope, leaps
};

// Draws `character` in `pose` over `base` (the figure's frame: figure units, the hip joint at
// the origin). `groundY` is the ground's height in the figure frame.
void drawBody(const Pen& pen, const cairo_matrix_t& base, const Character& character, const Pose& pose,
              const Frames& frames, double groundY, BodyOptions options);

// The top of the boulder a seated figure sits on, and how tall the boulder is.
inline constexpr double seatTop = 30;
inline constexpr double seatHeight = 230;

}  // namespace assetgen::figures
