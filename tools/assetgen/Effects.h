// Effects: what the style does to a drawn layer before it joins the picture: recolouring to a
// palette colour, the ink outline, the soft shadow, blur. They work on cairo image surfaces
// (premultiplied ARGB) of the picture's size.
#pragma once

#include <cairo.h>

#include "engine/core/Color.h"

namespace assetgen {

// The area of a surface that holds any ink, grown by `margin` and kept inside the surface.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
};
PixelBox inkBox(cairo_surface_t* surface, int margin);

// Recolours every pixel towards `colour`, keeping its light and shade: `amount` 1 gives the
// colour alone in the pixel's lightness, 0 leaves the pixel as it was.
void tint(cairo_surface_t* surface, engine::Color4 colour, double amount);

// Blurs colour and alpha (three box blurs, close to a gaussian of `radius`).
void blur(cairo_surface_t* surface, double radius);

// A new surface of the same size: the shape of `surface` grown by `radius` pixels, in `colour`.
cairo_surface_t* grownShape(cairo_surface_t* surface, double radius, engine::Color4 colour);

// A new surface: the soft shadow of `surface` (its shape in `colour` at `opacity`, blurred by
// `radius` and moved by the offset).
cairo_surface_t* softShadow(cairo_surface_t* surface, engine::Color4 colour, double opacity, double radius, double dx,
                            double dy);

}  // namespace assetgen
