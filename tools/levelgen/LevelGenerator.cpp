// LevelGenerator.cpp: choosing words, surplus letters and tile orders; writing and checking.
#include "tools/levelgen/LevelGenerator.h"

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>

#include "game/puzzle/BuiltInLevels.h"
#include "game/puzzle/Rules.h"

namespace levelgen {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string sortedLetters(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == ',') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// English letter frequencies (per mille), for drawing surplus letters that feel natural.
constexpr int letterWeights[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                   67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};

bool formsBlockedWord(const WordList& words, const LetterCounts& letters) {
    return std::any_of(words.blockedWords().begin(), words.blockedWords().end(),
                       [&](const Word& b) { return canForm(letters, b.counts); });
}

std::size_t longestFormable(const WordList& words, const LetterCounts& letters) {
    std::size_t longest = 0;
    for (const Word& w : words.accepted())
        if (w.text.size() > longest && canForm(letters, w.counts)) longest = w.text.size();
    return longest;
}

}  // namespace

std::vector<std::string> formableWords(const WordList& words, const std::string& upperLetters,
                                       const std::string& upperFinal) {
    LetterCounts letters = countLetters(lower(upperLetters));
    std::string final = lower(upperFinal);
    std::vector<std::string> found;
    for (const Word& w : words.accepted())
        if (w.text != final && canForm(letters, w.counts)) found.push_back(upper(w.text));
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found;
}

std::vector<Level> LevelGenerator::generate(const std::function<void(int, int)>& progress) const {
    std::vector<Level> levels;
    std::set<std::string> letterSets, finals;
    for (const BuiltInLevel& b : builtInLevels) {
        Level level{std::string(b.letters), std::string(b.finalWord), b.start, split(std::string(b.otherWords))};
        letterSets.insert(sortedLetters(level.letters));
        finals.insert(level.finalWord);
        levels.push_back(std::move(level));
        if (progress) progress(static_cast<int>(levels.size()), options_.levels);
    }

    std::mt19937 random(options_.seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    std::discrete_distribution<int> surplusLetter(std::begin(letterWeights), std::end(letterWeights));

    const int generated = options_.levels - static_cast<int>(levels.size());
    for (int k = 0; k < generated; ++k) {
        double p = generated > 1 ? static_cast<double>(k) / (generated - 1) : 1.0;
        int shortest = p < 0.2 ? 3 : p < 0.45 ? 4 : p < 0.7 ? 5 : 6;
        std::size_t length = static_cast<std::size_t>(shortest + (chance(0.5) ? 1 : 0));
        int maxSize = p < 0.3 ? std::min(20, options_.maxFinalSize) : options_.maxFinalSize;

        std::vector<const Word*> candidates;
        for (const Word& w : words_.accepted())
            if (w.text.size() == length && w.size <= maxSize && !finals.count(upper(w.text))) candidates.push_back(&w);
        std::shuffle(candidates.begin(), candidates.end(), random);

        bool placed = false;
        for (const Word* candidate : candidates) {
            std::string letters = candidate->text;
            int surplus = chance(0.2) ? 0 : chance(0.6) ? 1 : 2;
            for (int s = 0; s < surplus; ++s) {
                for (int attempt = 0; attempt < 30; ++attempt) {
                    std::string trial = letters + static_cast<char>('a' + surplusLetter(random));
                    LetterCounts counts = countLetters(trial);
                    // A surplus letter must not make a longer word than the final one, nor a
                    // word the blocklist keeps out.
                    if (longestFormable(words_, counts) > length || formsBlockedWord(words_, counts)) continue;
                    letters = trial;
                    break;
                }
            }
            if (static_cast<int>(letters.size()) > options_.maxTiles) continue;
            std::string key = sortedLetters(upper(letters));
            if (letterSets.count(key)) continue;

            std::string tiles = upper(letters);
            std::string final = upper(candidate->text);
            for (int attempt = 0; attempt < 20 && tiles.rfind(final, 0) == 0; ++attempt)
                std::shuffle(tiles.begin(), tiles.end(), random);
            if (tiles.rfind(final, 0) == 0) continue;

            Level level;
            level.letters = tiles;
            level.finalWord = final;
            level.start = length == 7 && k % 3 == 0 ? 1 : 0;
            level.otherWords = formableWords(words_, tiles, final);
            letterSets.insert(key);
            finals.insert(final);
            levels.push_back(std::move(level));
            placed = true;
            break;
        }
        if (!placed) break;
        if (progress) progress(static_cast<int>(levels.size()), options_.levels);
    }
    return levels;
}

bool writeDatabase(const std::string& path, const std::vector<Level>& levels,
                   const std::map<std::string, std::string>& meta, std::string& error) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot create " + path;
        sqlite3_close(db);
        return false;
    }
    const char* schema =
        "CREATE TABLE LevelInfo (LevelId INTEGER PRIMARY KEY, Letters TEXT, FinalWord TEXT, Start INTEGER, "
        "OtherWords TEXT, c1 TEXT, Spare1 TEXT, Spare2 TEXT, Spare3 TEXT, Spare4 TEXT, Spare5 TEXT, Spare6 TEXT, "
        "Spare7 TEXT, Spare8 TEXT);"
        "CREATE TABLE Generator (Key TEXT PRIMARY KEY, Value TEXT);";
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok =
        ok && sqlite3_prepare_v2(db, "INSERT INTO LevelInfo VALUES (?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '')",
                                 -1, &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < levels.size(); ++i) {
        const Level& level = levels[i];
        std::string others = join(level.otherWords);
        sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
        sqlite3_bind_text(insert, 2, level.letters.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, level.finalWord.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, level.start);
        sqlite3_bind_text(insert, 5, others.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* record = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Generator VALUES (?, ?)", -1, &record, nullptr) == SQLITE_OK;
    for (auto it = meta.begin(); ok && it != meta.end(); ++it) {
        sqlite3_bind_text(record, 1, it->first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(record, 2, it->second.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(record) == SQLITE_DONE;
        sqlite3_reset(record);
    }
    sqlite3_finalize(record);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) error = std::string("cannot write the levels: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return ok;
}

bool readDatabase(const std::string& path, std::vector<Level>& levels, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open " + path;
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT * FROM LevelInfo", -1, &statement, nullptr) == SQLITE_OK;
    if (!ok) error = "no table LevelInfo";
    if (ok && sqlite3_column_count(statement) != 14) {
        error = "LevelInfo has " + std::to_string(sqlite3_column_count(statement)) + " columns, not 14";
        ok = false;
    }
    if (ok && (std::string(sqlite3_column_name(statement, 0)) != "LevelId" ||
               std::string(sqlite3_column_name(statement, 5)) != "c1")) {
        error = "columns 0 and 5 must be \"LevelId\" and \"c1\"";
        ok = false;
    }
    int expectedId = 1;
    while (ok && sqlite3_step(statement) == SQLITE_ROW) {
        auto text = [&](int column) {
            const unsigned char* t = sqlite3_column_text(statement, column);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string{};
        };
        if (sqlite3_column_int(statement, 0) != expectedId) {
            error = "LevelId " + std::to_string(expectedId) + " is missing or out of order";
            ok = false;
            break;
        }
        if (!text(5).empty()) {
            error = "level " + std::to_string(expectedId) + " ships with found words in c1";
            ok = false;
            break;
        }
        ++expectedId;
        levels.push_back({text(1), text(2), sqlite3_column_int(statement, 3), split(text(4))});
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

std::vector<std::string> checkLevels(const std::vector<Level>& levels, const WordList& words,
                                     const GeneratorOptions& options) {
    std::vector<std::string> problems;
    auto problem = [&](std::size_t index, const std::string& what) {
        problems.push_back("level " + std::to_string(index + 1) + " (" +
                           (index < levels.size() ? levels[index].finalWord : std::string("?")) + "): " + what);
    };
    if (levels.size() < 200)
        problems.push_back("only " + std::to_string(levels.size()) + " levels, at least 200 wanted");
    std::set<std::string> letterSets;
    std::size_t generated = 0, withSurplus = 0;
    double firstLengths = 0, lastLengths = 0;
    std::size_t firstCount = 0, lastCount = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        auto isUpperWord = [](const std::string& w) {
            return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        };
        // The game's own rules: a row it refuses, and the verdicts it gives.
        const std::string refused = rules::rowProblem(level.letters, level.finalWord, join(level.otherWords), "");
        if (!refused.empty()) problem(i, "the game refuses it: " + refused);
        if (i < builtInLevels.size()) {
            // The opening story's levels are kept exactly as the game has them.
            const BuiltInLevel& b = builtInLevels[i];
            if (level.letters != b.letters || level.finalWord != b.finalWord || level.start != b.start ||
                join(level.otherWords) != b.otherWords)
                problem(i, "differs from the built-in level");
            letterSets.insert(sortedLetters(level.letters));
            continue;
        }
        if (!isUpperWord(level.letters)) problem(i, "letters are not upper-case A to Z: " + level.letters);
        if (static_cast<int>(level.letters.size()) > options.maxTiles) problem(i, "more than 16 tiles");
        if (!letterSets.insert(sortedLetters(level.letters)).second)
            problem(i, "the same letter set as an earlier level");
        LetterCounts letters = countLetters(lower(level.letters));
        if (!isUpperWord(level.finalWord)) problem(i, "the final word is not upper case");
        if (!rules::canForm(level.letters, level.finalWord)) problem(i, "the final word cannot be formed");
        if (rules::startLetters(level.finalWord, level.start).size() != static_cast<std::size_t>(level.start))
            problem(i, "start out of range");
        if (words.isBlocked(lower(level.finalWord))) problem(i, "the final word is blocked");
        const rules::WordSet otherSet(level.otherWords.begin(), level.otherWords.end());
        for (const std::string& other : level.otherWords) {
            if (!isUpperWord(other)) problem(i, "an other word is not upper case: " + other);
            if (!rules::canForm(level.letters, other)) problem(i, other + " cannot be formed");
            if (rules::judge(other, level.finalWord, otherSet, {}) != rules::Verdict::Other)
                problem(i, other + " is not taken as an other word");
            if (words.isBlocked(lower(other))) problem(i, other + " is blocked");
        }
        ++generated;
        const std::vector<bool> removable = rules::removableFlags(level.letters, level.finalWord);
        if (std::find(removable.begin(), removable.end(), true) != removable.end()) ++withSurplus;
        if (level.finalWord.size() < 3 || level.finalWord.size() > 7)
            problem(i, "the final word is not 3 to 7 letters");
        if (!words.isAccepted(lower(level.finalWord))) problem(i, "the final word is not in the word lists");
        std::vector<std::string> expected = formableWords(words, level.letters, level.finalWord);
        std::set<std::string> have(level.otherWords.begin(), level.otherWords.end());
        if (have != std::set<std::string>(expected.begin(), expected.end()))
            problem(i, "the other words are not exactly the accepted words the letters form");
        for (const std::string& w : expected)
            if (w.size() > level.finalWord.size()) problem(i, "the letters form " + w + ", longer than the final word");
        if (level.letters.size() > level.finalWord.size() && formsBlockedWord(words, letters))
            problem(i, "the letters form a blocked word");
        if (i < builtInLevels.size() + 40) {
            firstLengths += static_cast<double>(level.finalWord.size());
            ++firstCount;
        }
        if (i + 40 >= levels.size()) {
            lastLengths += static_cast<double>(level.finalWord.size());
            ++lastCount;
        }
    }
    if (generated > 0 && withSurplus * 2 < generated)
        problems.push_back("fewer than half the levels carry surplus letters");
    if (firstCount > 0 && lastCount > 0 && lastLengths / lastCount <= firstLengths / firstCount)
        problems.push_back("final words do not grow longer over the levels");
    return problems;
}

}  // namespace levelgen
