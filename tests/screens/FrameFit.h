// FrameFit: how the pieces of a screen lie in the frame, as a player sees them. It finds the
// buttons (menu items, scrollable buttons, letter tiles), labels, bars and panel pictures shown
// under a node and names every fault: a piece that reaches past the frame, two buttons that
// overlap, a piece that lies partly over a bar without lying whole on it, a piece under a bar.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Node;
}

namespace screens {

struct Piece {
    enum class Kind { Button, Label, Bar, Panel };
    Kind kind = Kind::Panel;
    const engine::Node* node = nullptr;
    // In world pixels, cut to the window of the scroll view (or clipping) it is shown through;
    // a label's is the extent of its laid-out lines.
    engine::Rect rect;
    // Drawing order: a higher one is drawn over a lower one.
    std::size_t order = 0;
    // Shown through a scroll view's window: it may be cut at the window's edges.
    bool scrolls = false;

    // "button yes-no-btn.png at x 96..389, y -6..95" and the like.
    std::string describe() const;
};

// The shown pieces under `root` (itself included), in drawing order. A piece scrolled or clipped
// out of sight is left out.
std::vector<Piece> piecesOf(const engine::Node& root);

// Every fault of the pieces in a frame of `frame` pixels, one line each; none when all fit. A
// piece wholly outside the frame is not on screen and has none; a label's text keeps
// `labelMargin` pixels from the frame's edges (unless it scrolls).
std::vector<std::string> faultsOf(const std::vector<Piece>& pieces, engine::Size frame, float labelMargin = 0);

// The rectangle of what `node` and its shown descendants draw as pieces or pictures, in world
// pixels (a button with the label under it).
engine::Rect drawnBounds(const engine::Node& node);

// A pointing hand lies whole in the frame and leaves what it points at uncovered.
std::vector<std::string> handFaults(const engine::Node& hand, const engine::Node& target, engine::Size frame);

}  // namespace screens
