// PanelView: a read-only look at a puzzle panel as the player sees it — the tiles and the
// answer row, the buttons on show, the story page, a word being judged, the coins shown — plus
// the level store's per-level word lists. What lies outside the panel and wants to know how a
// level stands (the runner's autoplay) reads it here rather than the panel's members.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Weak.h"

namespace engine {
class Node;
}

class GlyphtalePanel;
class Letter;

class PanelView {
public:
    // The view of the panel that runs now; a view of no panel when none runs.
    static PanelView running();
    explicit PanelView(GlyphtalePanel* panel = nullptr);

    // The panel has not been destroyed (a level continued or left hands over to a new one).
    bool exists() const;
    bool isRunning() const;
    // Both views look at the same panel.
    bool operator==(const PanelView& other) const;

    // --- the level on show; a view of no panel answers 0, false and empty ---
    int levelIndex() const;
    // The opening story's step the panel is at (its page, from 0).
    int storyStep() const;
    // The panel plays the opening story: its levels are played under the story's pages.
    bool playsOpeningStory() const;
    bool isWon() const;
    // A filled row's feedback is on show: taps on tiles move nothing until it ends.
    bool isJudging() const;
    // The bomb tutorial shows on this level: only its bomb button may be tapped.
    bool isBombTutorialOn() const;
    // The blow-up tutorial (another word blows up the letters the final word does not need)
    // has not been played yet.
    static bool isBlowUpTutorialDue();
    // The level's bomb has gone off.
    static bool isBombUsed();
    // The number the coin bar shows; the stored total while it shows none.
    int coinsShown() const;

    // --- the tiles and the answer row ---
    // The tiles in play on screen, in the panel's order.
    std::vector<Letter*> tiles() const;
    // Those of them standing at home, not in the row.
    std::vector<Letter*> tilesAtHome() const;
    // The number of answer boxes.
    std::size_t rowLength() const;
    // The row is laid out: it has boxes and every one of them is on screen.
    bool isRowShown() const;
    // How many of the final word's letters the boxes show (given at the start or hinted).
    int revealedCount() const;
    // The letters shown in the boxes, each with its box's place from 0.
    std::vector<std::pair<std::size_t, char>> revealedLetters() const;

    // --- the buttons and the how-to-play hand; null when the panel has none ---
    engine::Node* pauseButton() const;
    engine::Node* hintButton() const;
    engine::Node* bombButton() const;
    engine::Node* shuffleButton() const;
    // The opening story's tap-to-continue button.
    engine::Node* storyContinueButton() const;
    engine::Node* tutorialHand() const;

    // --- the level store's lists for a level; empty for a level it does not hold ---
    std::vector<std::string> finalWords(int level) const;
    std::vector<std::string> otherWords(int level) const;

private:
    engine::Weak<GlyphtalePanel> panel_;
};
