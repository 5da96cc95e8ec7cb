// PanelView.cpp: the panel's state read the way it shows.
#include "game/puzzle/PanelView.h"

#include <cstdlib>

#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"

namespace {

// A null node counts as off screen, so callers can pass a weak handle's pointer unchecked.
bool onScreen(const engine::Node* node) { return node && node->isRunning() && node->isShown(); }

// One of the level store's per-level lists; empty for a level it does not hold.
template <class List>
List entryOf(const std::vector<List>& lists, int level) {
    // The bounds test covers both ends, and the entry is returned by value, so it stays valid if
    // the store later grows.
    if (level < 0 || static_cast<std::size_t>(level) >= lists.size()) return {};
    return lists[static_cast<std::size_t>(level)];
}

}  // namespace

// A panel that exists but isn't running yields an empty view too.
PanelView PanelView::running() {
    GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
    return PanelView(panel && panel->isRunning() ? panel : nullptr);
}

// The view holds the panel weakly and does not own it, which is why the readers below test panel_
// before using it.
PanelView::PanelView(GlyphtalePanel* panel) : panel_(panel) {}

bool PanelView::exists() const { return static_cast<bool>(panel_); }
bool PanelView::isRunning() const { return panel_ && panel_->isRunning(); }
// Two views of no panel compare equal, since both pointers are null.
bool PanelView::operator==(const PanelView& other) const { return panel_.get() == other.panel_.get(); }

int PanelView::levelIndex() const { return panel_ ? panel_->levelIndex : 0; }
int PanelView::storyStep() const { return panel_ ? panel_->storyStep : 0; }
bool PanelView::playsOpeningStory() const { return panel_ && panel_->impressionMenu; }
bool PanelView::isWon() const { return panel_ && panel_->levelWon; }
bool PanelView::isJudging() const { return panel_ && panel_->wordPending; }
bool PanelView::isBombTutorialOn() const { return panel_ && panel_->isBombTutorialRunning(); }
bool PanelView::isBlowUpTutorialDue() { return GlyphtalePanel::willBlowUnusefulLetter(); }
bool PanelView::isBombUsed() { return GlyphtalePanel::isBombUsed(); }

// Reads the label's text, so the answer follows what is drawn even when the stored total differs.
int PanelView::coinsShown() const {
    if (engine::Label* label = panel_ ? panel_->coinLabel.get() : nullptr) {
        const std::string text = label->text();
        char* end = nullptr;
        const long shown = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number: "120" gives 120, while "120 +5" stops at the space and
        // falls back to the stored total. The empty test is needed because strtol leaves end on
        // the terminator there too, which would pass as 0.
        if (!text.empty() && *end == '\0') return static_cast<int>(shown);
    }
    return GlyphtalePanel::getCoin();
}

// Handles whose tile is gone, and tiles not running or not shown, are skipped, so a position here
// need not match the one in the panel's letters. The pointers are plain: fetch them anew rather
// than keeping them.
std::vector<Letter*> PanelView::tiles() const {
    std::vector<Letter*> tiles;
    if (!panel_) return tiles;
    for (const auto& handle : panel_->letters)
        if (Letter* tile = handle.get(); onScreen(tile)) tiles.push_back(tile);
    return tiles;
}

std::vector<Letter*> PanelView::tilesAtHome() const {
    std::vector<Letter*> home;
    for (Letter* tile : tiles())
        if (!tile->toggled) home.push_back(tile);
    return home;
}

std::size_t PanelView::rowLength() const { return panel_ ? panel_->boxes.size() : 0; }

bool PanelView::isRowShown() const {
    // Without the empty test, a panel with no boxes would pass the loop and count as laid out.
    if (!panel_ || panel_->boxes.empty()) return false;
    for (const auto& box : panel_->boxes)
        if (!onScreen(box.get())) return false;
    return true;
}

int PanelView::revealedCount() const { return panel_ ? panel_->revealedCount : 0; }

// Revealed letters are found as Letter children of the boxes, not through the panel's letters
// list. H in the first box and U in the third give (0, H) and (2, U).
std::vector<std::pair<std::size_t, char>> PanelView::revealedLetters() const {
    std::vector<std::pair<std::size_t, char>> shown;
    if (!panel_) return shown;
    for (std::size_t i = 0; i < panel_->boxes.size(); ++i) {
        LetterBox* box = panel_->boxes[i].get();
        // A missing box is passed over but still uses up its index, so later places stay true.
        if (!box) continue;
        for (engine::Node* child : box->children())
            if (const auto* letter = dynamic_cast<const Letter*>(child)) shown.emplace_back(i, letter->letter);
    }
    return shown;
}

// Null stands both for a view of no panel and for a panel without this button; the getters below
// answer alike.
engine::Node* PanelView::pauseButton() const { return panel_ ? panel_->pauseButton.get() : nullptr; }
engine::Node* PanelView::hintButton() const { return panel_ ? panel_->hintButton.get() : nullptr; }
engine::Node* PanelView::bombButton() const { return panel_ ? panel_->bombButton.get() : nullptr; }
engine::Node* PanelView::shuffleButton() const { return panel_ ? panel_->shuffleButton.get() : nullptr; }
engine::Node* PanelView::storyContinueButton() const { return panel_ ? panel_->impressionButton.get() : nullptr; }
engine::Node* PanelView::tutorialHand() const { return panel_ ? panel_->tutorialHand.get() : nullptr; }

// An empty list can mean no panel, a level outside the store, or an entry that is itself empty.
std::vector<std::string> PanelView::finalWords(int level) const {
    return panel_ ? entryOf(panel_->finalWordLists, level) : std::vector<std::string>{};
}

std::vector<std::string> PanelView::otherWords(int level) const {
    return panel_ ? entryOf(panel_->otherWordLists, level) : std::vector<std::string>{};
}
