// Layout: the geometry of the puzzle — where the answer boxes stand in their row, and where
// the tiles go in the first layout of a level and in the nine shuffle layouts.
#pragma once

#include <vector>

#include "engine/core/Geometry.h"

namespace layout {

// Centres of n answer boxes of scaled size (bw, bh) on a panel of size (W, H): a row centred
// at x = W/2, y = bh + H/2, gaps of 10·s up to six boxes and 2.5·s above.
std::vector<engine::Vec2> answerRow(int n, float boxWidth, float boxHeight, engine::Size panel, float s);

// Positions for `count` tiles of scaled size (w, h). Style 0 is the first layout of a level
// (three tiles in one row, otherwise centre pairs); styles 1 to 9 are the shuffle layouts.
std::vector<engine::Vec2> tilePositions(int style, int count, float tileWidth, float tileHeight, engine::Size panel,
                                        float s);

}  // namespace layout
