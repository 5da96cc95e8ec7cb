// Figure: our own two characters, the scientist and the tribal guard, drawn in code as posable
// puppets. A figure is drawn in a box 1000 units high and 1000 wide, facing right, with its
// feet (or what it lies or sits on) on the bottom edge and its hips over the middle; the
// caller places, scales and flips the box.
#pragma once

#include <cairo.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/Palette.h"

namespace assetgen {

inline constexpr double figureBox = 1000;

// Draws `character` ("scientist" or "guard") in `pose` (a name from figurePoses) into the box
// at the current matrix, in colours of `palette`. An unknown character or pose draws nothing
// and is logged.
void drawFigure(cairo_t* cr, const Palette& palette, std::string_view character, std::string_view pose);

// The poses a character knows, in the order of its table; empty for an unknown character.
std::vector<std::string_view> figurePoses(std::string_view character);

// The rectangle the figure's ink covers in its box; none for an unknown character or pose.
struct FigureExtents {
    double left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<FigureExtents> figureExtents(std::string_view character, std::string_view pose);

// The colours the figure names that `palette` lacks; empty when it can be drawn.
std::set<std::string> missingFigureColours(const Palette& palette, std::string_view character, std::string_view pose);

}  // namespace assetgen
