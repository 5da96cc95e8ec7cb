// PuzzleRules: what the puzzle does with a level row, asked in one place by the generator and
// the checker (which tiles a bomb may remove, the verdict on a formed word) and answered by the
// game's own rules (game/puzzle/Rules).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/levelgen/Level.h"

namespace levelgen {

// One flag per tile: true for a tile the final word does not need (a bomb removes it).
std::vector<bool> removableFlags(const Level& level);
std::size_t surplusLetters(const Level& level);

// A word is judged once every answer box holds a tile, so only words this long are judged.
std::size_t judgedLength(const Level& level);

enum class Verdict { finalWord, otherWord, invalid };
// The verdict on an upper-case word of the judged length standing in the boxes.
Verdict verdictOn(const Level& level, const std::string& word);

}  // namespace levelgen
