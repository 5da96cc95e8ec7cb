// PuzzleRules.cpp: the level builder's questions answered by the puzzle's own rules.
#include "tools/levelgen/PuzzleRules.h"

#include <algorithm>

#include "game/puzzle/Rules.h"

namespace levelgen {

// Hands a level row's letters, final word and other words to the game's rules and translates the
// answers into the level tools' own types, keeping no state between calls.
std::vector<bool> removableFlags(const Level& level) { return rules::removableFlags(level.letters, level.finalWord); }

std::size_t surplusLetters(const Level& level) {
    std::vector<bool> flags = removableFlags(level);
    return static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true));
}

std::size_t judgedLength(const Level& level) { return level.finalWord.size(); }

Verdict verdictOn(const Level& level, const std::string& word) {
    const rules::WordSet others(level.otherWords.begin(), level.otherWords.end());
    switch (rules::judge(word, level.finalWord, others, {})) {
        case rules::Verdict::Final:
            return Verdict::finalWord;
        case rules::Verdict::Other:
        // A word found before is still one of the row's other words, so both verdicts become the
        // same answer here.
        case rules::Verdict::AlreadyFound:
            return Verdict::otherWord;
        case rules::Verdict::Invalid:
            break;
    }
    return Verdict::invalid;
}

}  // namespace levelgen
