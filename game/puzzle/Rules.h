// Rules: the puzzle's rules as plain functions — which tiles a bomb may remove, the letters a
// level starts with, the verdict on a formed word, and which level rows the panel can play —
// shared by the puzzle panel, the level builder's checker (`levelgen --check`) and the tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace rules {

// What a level can show. The tile layouts place at most 16 tiles (the centre pairs fill four
// rows of four). The answer row holds at most 7 boxes: every frame of the scale table is at
// least 640 device-scale units wide, and a box drawn at 1.3 times (it must hold a 64-unit
// letter tile drawn 5 % larger) with its 2.5-unit gaps leaves room for 7 (8 would need 713).
inline constexpr std::size_t maxTiles = 16;
inline constexpr std::size_t maxAnswerBoxes = 7;
// The other words a row lists, and the found words (a part of them): at most 10,000 words, in
// at most 10,000 × (16 + 1) bytes — far above the words any dictionary forms from 16 tiles, and
// small enough that a level judges in a blink.
inline constexpr std::size_t maxListedWords = 10'000;
inline constexpr std::size_t maxWordListBytes = maxListedWords * (maxTiles + 1);

// Why a level row cannot be played, or empty when it can: no letters or too many, a final word
// that is empty, longer than the letters or than the answer row, word lists beyond their limit.
// Only sizes are looked at, so a row of any size is judged at once.
std::string rowProblem(std::string_view letters, std::string_view finalWord, std::string_view otherWords,
                       std::string_view foundWords);

// One flag per letter: true for the letters the final word does not need (a bomb may remove
// them). Each letter of the final word takes the first letter of its kind not yet taken.
std::vector<bool> removableFlags(std::string_view letters, std::string_view finalWord);
// Whether every letter of `word` finds a letter of its own among `letters`.
bool canForm(std::string_view letters, std::string_view word);
// The first `count` letters of the final word; empty when it is shorter (or `count` < 0).
std::vector<char> startLetters(std::string_view finalWord, int count);

using WordSet = std::unordered_set<std::string>;

// The verdict on a formed word, tested in this order: the final word wins; a word that is not
// among the other words is invalid; an other word already found is said so; else it is new.
// The tests are asked only as far as the order needs them (the panel reads the found words
// from the level store only for an other word).
enum class Verdict { Final, Invalid, AlreadyFound, Other };
using WordTest = std::function<bool(const std::string&)>;
Verdict judge(const std::string& word, std::string_view finalWord, const WordTest& isOtherWord,
              const WordTest& isFound);
Verdict judge(const std::string& word, std::string_view finalWord, const WordSet& otherWords,
              const WordSet& foundWords);

}  // namespace rules
