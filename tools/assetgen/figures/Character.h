// Character: one of our two characters as the puppet draws it — the build, the face, the
// colours of the limbs, the costume parts and the table of poses the character knows.
#pragma once

#include <cairo.h>

#include <span>
#include <string_view>

#include "tools/assetgen/figures/Face.h"
#include "tools/assetgen/figures/Puppet.h"

namespace assetgen::figures {

struct Character {
    std::string_view name;
    Build build;
    FaceStyle face;
    // Palette colours of the arms from shoulder to wrist, the legs from hip to ankle, and the
    // feet (shoes, or skin when bare).
    std::string_view sleeve, legs, feet;
    bool bareFeet = false;
    // The costume, each in its own frame: the torso (torso frame), what hangs from the hips
    // over the thighs (hips frame, turned to the thighs), the hair behind and in front of the
    // head (head frame), and bands or cuffs on a limb (its root frame; `arm` tells which).
    void (*torso)(const Pen& pen, const Build& build, Rgb skin) = nullptr;
    void (*skirt)(const Pen& pen, const Build& build, double thighs) = nullptr;
    void (*hairBack)(const Pen& pen, const Build& build, Face face) = nullptr;
    void (*hairFront)(const Pen& pen, const Build& build, Face face) = nullptr;
    void (*limbBands)(const Pen& pen, const cairo_matrix_t& base, const LimbFrames& limb, const Build& build,
                      bool arm) = nullptr;
    std::span<const Pose> poses;
};

// The characters by name: "scientist" and "guard"; null for another name.
const Character* findCharacter(std::string_view name);
const Pose* findPose(const Character& character, std::string_view pose);
std::span<const Character> characters();

// The tables of poses (Poses.cpp).
std::span<const Pose> scientistPoses();
std::span<const Pose> guardPoses();

}  // namespace assetgen::figures
