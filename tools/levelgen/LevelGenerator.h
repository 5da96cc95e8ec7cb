// LevelGenerator: builds the level database — the 25 built-in levels first, then levels on a
// difficulty curve (final words growing from 3 to 7 letters, most carrying surplus letters
// for the bomb) — writes it as SQLite, and checks a database against the same rules.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/levelgen/WordList.h"

namespace levelgen {

struct Level {
    std::string letters;    // upper case, in tile order
    std::string finalWord;  // upper case
    int start = 0;
    std::vector<std::string> otherWords;  // upper case
};

struct GeneratorOptions {
    unsigned seed = 1;
    int levels = 200;
    // Final words come from this SCOWL size or below (words a player knows).
    int maxFinalSize = 35;
    int maxTiles = 16;
};

constexpr const char* generatorVersion = "levelgen 1";

// Every accepted word of 3 or more letters that the letters can form, the final word
// excluded, in upper case, shorter words first.
std::vector<std::string> formableWords(const WordList& words, const std::string& upperLetters,
                                       const std::string& upperFinal);

class LevelGenerator {
public:
    LevelGenerator(const WordList& words, GeneratorOptions options) : words_(words), options_(options) {}
    // `progress` is told (done, total) after each level.
    std::vector<Level> generate(const std::function<void(int, int)>& progress = {}) const;

private:
    const WordList& words_;
    GeneratorOptions options_;
};

// Writes table LevelInfo (14 columns) and table Generator (key, value: versions, seed).
bool writeDatabase(const std::string& path, const std::vector<Level>& levels,
                   const std::map<std::string, std::string>& meta, std::string& error);

// Reads the levels of a database; false (with `error`) when it is not a level database.
bool readDatabase(const std::string& path, std::vector<Level>& levels, std::string& error);

// Every rule the database breaks, one line each; empty when it holds.
std::vector<std::string> checkLevels(const std::vector<Level>& levels, const WordList& words,
                                     const GeneratorOptions& options);

}  // namespace levelgen
