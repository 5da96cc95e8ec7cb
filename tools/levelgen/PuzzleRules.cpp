// PuzzleRules.cpp: the same rules the puzzle panel applies when it sets up a level and judges.
#include "tools/levelgen/PuzzleRules.h"

#include <algorithm>

namespace levelgen {

std::vector<bool> removableFlags(const Level& level) {
    // Each letter of the final word claims the first tile showing it that is not claimed yet.
    std::vector<bool> flags(level.letters.size(), true);
    for (char c : level.finalWord) {
        for (std::size_t i = 0; i < level.letters.size(); ++i) {
            if (level.letters[i] == c && flags[i]) {
                flags[i] = false;
                break;
            }
        }
    }
    return flags;
}

std::size_t surplusLetters(const Level& level) {
    std::vector<bool> flags = removableFlags(level);
    return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
}

std::size_t judgedLength(const Level& level) { return level.finalWord.size(); }

Verdict verdictOn(const Level& level, const std::string& word) {
    if (word == level.finalWord) return Verdict::finalWord;
    bool listed = std::find(level.otherWords.begin(), level.otherWords.end(), word) != level.otherWords.end();
    return listed ? Verdict::otherWord : Verdict::invalid;
}

}  // namespace levelgen
