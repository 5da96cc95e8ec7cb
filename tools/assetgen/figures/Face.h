// Face: the expressions of our characters' heads — eyes, brows, nose and mouth (and tears,
// blush, glasses, face paint) for every face a pose names, in the head's frame.
#pragma once

#include <cairo.h>

#include <string_view>

#include "tools/assetgen/figures/Puppet.h"

namespace assetgen::figures {

struct FaceStyle {
    std::string_view skin, brows;  // palette colours
    bool glasses = false;
    bool paint = false;  // white stripes on the cheeks
    double nose = 1;     // the nose's size against the usual one
};

// Draws the face on a head of `radius` centred at the origin of the current matrix, turned
// three quarters towards +x.
void drawFace(const Pen& pen, double radius, const FaceStyle& style, Face face, double gazeX, double gazeY);

}  // namespace assetgen::figures
