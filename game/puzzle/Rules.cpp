// Rules.cpp: the puzzle's rules, each a single pass over its letters and words.
#include "game/puzzle/Rules.h"

#include <algorithm>
#include <array>

namespace rules {

namespace {

// The words of a comma list without splitting it: one more than its commas, none when empty.
std::size_t wordCount(std::string_view list) {
    return list.empty() ? 0 : static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

bool listTooLong(std::string_view list) { return list.size() > maxWordListBytes || wordCount(list) > maxListedWords; }

}  // namespace

std::string rowProblem(std::string_view letters, std::string_view finalWord, std::string_view otherWords,
                       std::string_view foundWords) {
    if (letters.empty()) return "no letters";
    if (letters.size() > maxTiles)
        return std::to_string(letters.size()) + " letters, more than the " + std::to_string(maxTiles) +
               " tiles a level lays out";
    if (finalWord.empty()) return "no final word";
    if (finalWord.size() > letters.size()) return "a final word longer than the letters";
    if (finalWord.size() > maxAnswerBoxes)
        return "a final word of " + std::to_string(finalWord.size()) + " letters, more than the " +
               std::to_string(maxAnswerBoxes) + " boxes of the answer row";
    auto beyondLimit = [](const char* list) {
        return std::string(list) + " words beyond " + std::to_string(maxListedWords) + " words or " +
               std::to_string(maxWordListBytes) + " bytes";
    };
    if (listTooLong(otherWords)) return beyondLimit("other");
    if (listTooLong(foundWords)) return beyondLimit("found");
    return {};
}

std::vector<bool> removableFlags(std::string_view letters, std::string_view finalWord) {
    std::vector<bool> flags(letters.size(), true);
    // For each kind of letter, the position from which its next untaken copy is looked for:
    // copies are taken left to right, so no position is looked at twice for one kind.
    std::array<std::size_t, 256> from{};
    for (char c : finalWord) {
        std::size_t& at = from[static_cast<unsigned char>(c)];
        while (at < letters.size() && letters[at] != c) ++at;
        if (at < letters.size()) flags[at++] = false;
    }
    return flags;
}

bool canForm(std::string_view letters, std::string_view word) {
    std::array<std::size_t, 256> available{};
    for (char c : letters) ++available[static_cast<unsigned char>(c)];
    for (char c : word) {
        std::size_t& left = available[static_cast<unsigned char>(c)];
        if (left == 0) return false;
        --left;
    }
    return true;
}

std::vector<char> startLetters(std::string_view finalWord, int count) {
    if (count < 0 || finalWord.size() < static_cast<std::size_t>(count)) return {};
    return {finalWord.begin(), finalWord.begin() + count};
}

Verdict judge(const std::string& word, std::string_view finalWord, const WordTest& isOtherWord,
              const WordTest& isFound) {
    if (word == finalWord) return Verdict::Final;
    if (!isOtherWord(word)) return Verdict::Invalid;
    return isFound(word) ? Verdict::AlreadyFound : Verdict::Other;
}

Verdict judge(const std::string& word, std::string_view finalWord, const WordSet& otherWords,
              const WordSet& foundWords) {
    return judge(
        word, finalWord, [&](const std::string& w) { return otherWords.count(w) > 0; },
        [&](const std::string& w) { return foundWords.count(w) > 0; });
}

}  // namespace rules
