// Props: what the characters hold (the map, the chloroform bottle and its cloth, the test tube,
// the apple, the shovel, the spear...) and what is drawn around them (the boulder they sit on,
// the idea bulb, snores, shock lines, the rope, leaps). Drawn in our own code, in the figures'
// style.
#pragma once

#include <cairo.h>

#include "tools/assetgen/figures/Puppet.h"

namespace assetgen::figures {

// Where the other hand takes a prop held in one hand, in the prop's own frame (see heldFrame):
// the other end of the map, the top of the shovel.
Point secondGrip(Prop prop);

// Draws `prop` in `frame` (from heldFrame) over `base`. `groundY`, in figure units, is where a
// pouring stream lands.
void drawProp(const Pen& pen, const cairo_matrix_t& base, const cairo_matrix_t& frame, Prop prop, double groundY);

// The boulder a seated figure sits on, its top just under the hips at (x, y).
void drawSeat(const Pen& pen, double x, double y, double groundY);
// The lit bulb of an idea, centred on (x, y).
void drawBulb(const Pen& pen, double x, double y, double size);
// "z z z" rising up and to the front from (x, y).
void drawSnore(const Pen& pen, double x, double y);
// Shock lines around a head of `radius` at (x, y), and flying sweat drops.
void drawShock(const Pen& pen, double x, double y, double radius);
// Dizzy stars circling over a head of `radius` at (x, y).
void drawStars(const Pen& pen, double x, double y, double radius);
// Motion lines under a leaping figure whose lowest point is at (x, y), in the `gap` between
// it and the ground.
void drawLeap(const Pen& pen, double x, double y, double gap);
// Turns of rope round a torso of `build` in the torso frame (the current matrix).
void drawRope(const Pen& pen, const Build& build);

}  // namespace assetgen::figures
