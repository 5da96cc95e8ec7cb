// LevelGenerator: builds the level database — the 25 built-in levels first, then levels on a
// gentle difficulty curve (final words growing from 3 to 7 letters, surplus letters for the
// bomb and other words growing with them) — writes it as SQLite, and checks a database
// against the same rules, with the curve and the counts a person reviews.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/puzzle/Rules.h"
#include "tools/levelgen/Level.h"
#include "tools/levelgen/WordList.h"

namespace levelgen {

struct GeneratorOptions {
    unsigned seed = 1;
    int levels = 1000;
    // Final words come from these SCOWL sizes or below: the most common words in the first
    // levels, words every player knows after them, and the next size only when those run out.
    int firstFinalSize = 10;
    int commonFinalSize = 20;
    int maxFinalSize = 35;
    // Other words: every word up to this size that the spell checker accepts.
    int maxOtherSize = 60;
    int maxTiles = 16;
    // Rows tried for each level; the one nearest the curve, with the fewest rejected words, is kept.
    int tries = 24;
    // The checker's minimum number of rows.
    int minimumLevels = 1000;
};

constexpr const char* generatorVersion = "levelgen 2";

// Levels whose story needs tiles the final word does not need, with what needs them.
struct StoryNeed {
    int levelIndex;
    const char* what;
};
inline constexpr StoryNeed storyNeeds[] = {
    {rules::blowUpTutorialLevel, "the blow-up tutorial"},
    {rules::bombTutorialLevel, "the bomb tutorial"},
    {49, "the free bomb of its story scene"},
};

// The words a level's letters form, of the length the puzzle judges (the final word aside),
// upper case, the most common first.
struct FormedWords {
    std::vector<std::string> others;    // the row's other words
    std::vector<std::string> rejected;  // rarer words a player may still form, turned down
    std::vector<std::string> blocked;   // blocklisted words the letters form
};
FormedWords formedWords(const WordList& words, const Level& level, const GeneratorOptions& options);

// Why a word cannot be a final word; empty when it can.
std::string whyNotFinalWord(const WordList& words, const std::string& upperWord, int maxSize);

class LevelGenerator {
public:
    // `shippedBefore` is the pack an earlier release shipped: players who update keep its rows
    // (with their found words) and gain the rows beyond them, so those rows use none of its
    // final words or letter sets.
    LevelGenerator(const WordList& words, GeneratorOptions options, std::vector<Level> shippedBefore = {})
        : words_(words), options_(options), shippedBefore_(std::move(shippedBefore)) {}
    // `progress` is told (done, total) after each level.
    std::vector<Level> generate(const std::function<void(int, int)>& progress = {}) const;

private:
    const WordList& words_;
    GeneratorOptions options_;
    std::vector<Level> shippedBefore_;
};

// Writes table LevelInfo (14 columns) and table Generator (key, value: versions, seed).
bool writeDatabase(const std::string& path, const std::vector<Level>& levels,
                   const std::map<std::string, std::string>& meta, std::string& error);

// Reads the levels of a database; false (with `error`) when it is not a level database.
bool readDatabase(const std::string& path, std::vector<Level>& levels, std::string& error);

struct CheckReport {
    std::vector<std::string> problems;  // every rule the levels break, one line each
    std::vector<std::string> summary;   // the curve, a row for every 100 levels, and the counts
};
// With `shippedBefore`, also the pack a player has after updating from it.
CheckReport checkLevels(const std::vector<Level>& levels, const WordList& words, const GeneratorOptions& options,
                        const std::vector<Level>& shippedBefore = {});

}  // namespace levelgen
