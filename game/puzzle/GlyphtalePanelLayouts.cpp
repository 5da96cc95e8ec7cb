// GlyphtalePanelLayouts.cpp: placing the answer row and the tiles — the first layout of a
// level and the nine shuffle layouts. A tile standing on a box keeps its place; only the
// point it goes home to moves.
#include <string>

#include "engine/core/Log.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Layout.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"

namespace {

std::string letterLine(const std::vector<engine::Weak<Letter>>& tiles) {
    std::string line;
    for (const auto& weak : tiles) {
        if (const Letter* tile = weak.get()) {
            line += tile->letter;
            line += ' ';
        }
    }
    return line;
}

// Places the layout list at the positions of a style; tiles at home move there (with the
// spin-in for the shuffle styles), tiles on boxes only take the position as their home.
void applyLayout(GlyphtalePanel& panel, int style, bool spinIn) {
    std::vector<Letter*> tiles;
    for (const auto& weak : panel.layoutList)
        if (Letter* tile = weak.get()) tiles.push_back(tile);
    if (tiles.empty()) return;
    const float s = StorePanel::deviceScale();
    const engine::Size tileSize = scaledSize(tiles.front());
    std::vector<engine::Vec2> positions = layout::tilePositions(style, static_cast<int>(tiles.size()), tileSize.width,
                                                                tileSize.height, panel.visibleSize, s);
    for (std::size_t i = 0; i < tiles.size() && i < positions.size(); ++i) {
        Letter* tile = tiles[i];
        if (tile->toggled) {
            tile->initialPoint = positions[i];
            continue;
        }
        tile->setPosition(positions[i]);
        if (spinIn) tile->loadShuffleAction();
    }
}

}  // namespace

void GlyphtalePanel::rePositionLetterBoxs() {
    if (boxes.empty() || !boxes.front()) return;
    const engine::Size boxSize = scaledSize(boxes.front().get());
    std::vector<engine::Vec2> centres =
        layout::answerRow(static_cast<int>(boxes.size()), boxSize.width, boxSize.height, visibleSize, deviceScale());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (LetterBox* box = boxes[i].get()) box->setPosition(centres[i]);
}

void GlyphtalePanel::setRepositionForFirstTime() {
    layoutList.clear();
    for (const auto& weak : letters)
        if (weak && !weak->toggled) layoutList.push_back(weak);
    engine::log("Shuffle before %s\n", letterLine(layoutList).c_str());
    engine::log("Shuffle after %s\n", letterLine(layoutList).c_str());
    for (const auto& weak : letters)
        if (weak && weak->toggled) layoutList.push_back(weak);
    applyLayout(*this, 0, false);
}

void GlyphtalePanel::loadPositioningStyle(int style) {
    if (style < 1 || style > 9) return;
    applyLayout(*this, style, true);
}
