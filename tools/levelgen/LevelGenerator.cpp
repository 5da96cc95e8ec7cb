// LevelGenerator.cpp: choosing final words, surplus letters and tile orders along the curve;
// writing, reading and checking the database.
#include "tools/levelgen/LevelGenerator.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "game/puzzle/BuiltInLevels.h"
#include "game/puzzle/Rules.h"
#include "tools/levelgen/PuzzleRules.h"

namespace levelgen {

namespace {

// Changes A to Z and nothing else, whatever the locale. Levels hold upper-case words while the
// word list is asked in lower case, so words pass through here on their way to a lookup.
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

// Two strings have the same result exactly when they hold the same letters the same number of
// times, which makes it the key for comparing letter sets and for finding anagrams.
std::string sortedLetters(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}

// The reverse of join for non-empty words. Empty text gives no parts at all rather than one empty
// part, so a level without other words reads back as an empty list; a trailing comma adds nothing
// either.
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

// The index must be below builtInLevels.size(); nothing here checks it. The copy owns its strings.
Level builtInLevel(std::size_t i) {
    const BuiltInLevel& b = builtInLevels[i];
    return {std::string(b.letters), std::string(b.finalWord), b.start, split(std::string(b.otherWords))};
}

// Draws from the standard's fully specified Mersenne Twister by plain arithmetic, so that a
// seed gives the same pack with any standard library.
class Draw {
public:
    explicit Draw(unsigned seed) : engine_(seed) {}
    // A number from 0 to n - 1. For n of 0 it returns 0 without taking a number from the engine.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(engine_() % n); }
    // The engine gives whole numbers from 0 to 2^32 - 1, so p is scaled by 2^32: a p of 0 never
    // succeeds and a p of 1 always does.
    bool chance(double p) { return static_cast<double>(engine_()) < p * 4294967296.0; }
    // An index drawn with the given weights.
    std::size_t weighted(const int* weights, std::size_t n) {
        // Picks a number below the sum of the weights and walks along them, taking each off until
        // the rest falls inside one. With weights 82, 15, 28 a pick of 90 passes the first, leaves
        // 8, and lands on index 1.
        int total = 0;
        for (std::size_t i = 0; i < n; ++i) total += weights[i];
        int pick = static_cast<int>(below(static_cast<std::size_t>(total)));
        for (std::size_t i = 0; i < n; ++i) {
            if (pick < weights[i]) return i;
            pick -= weights[i];
        }
        return n - 1;
    }
    // Fisher-Yates from the back: each place in turn swaps with a random place at or before it,
    // itself included, so an item may stay where it is.
    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }
    void shuffle(std::string& items) {
        for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(i)]);
    }

private:
    // The whole state of the draws. Adding, dropping or reordering a draw anywhere in generate
    // changes what a given seed produces from that point on.
    std::mt19937 engine_;
};

// English letter frequencies (per mille), so that surplus letters feel natural.
constexpr int letterWeights[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                   67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};

// The curve, over the generated levels (0 at the first, 1 at the last): a mean that a level
// rounds up or down at random, so that the medians climb one step at a time.
double meanFinalLength(double p) { return 3.5 + 3.4 * p; }
// Runs from 0.8 to 2.5 surplus letters a level. generate may then raise the rounded number for a
// story level or cut it to fit the tile limit.
double meanSurplus(double p) { return 0.8 + 1.7 * p; }
// From 1 to 4 over the curve. This one is not rounded: it is the target that a candidate's number
// of other words is scored against.
double wantedOtherWords(double p) { return 1.0 + 3.0 * p; }

// Keeps the average at `mean`: 4.25 gives 5 a quarter of the time and 4 otherwise. One number is
// drawn even when the mean is whole.
int roundAtRandom(double mean, Draw& draw) {
    double whole = std::floor(mean);
    return static_cast<int>(whole) + (draw.chance(mean - whole) ? 1 : 0);
}

// Expects lower case, and counts y as a vowel so that words such as "sky" pass.
bool hasVowel(const std::string& w) { return w.find_first_of("aeiouy") != std::string::npos; }

// Takes a copy because it sorts. For an even count it gives the lower of the two middle values,
// index 1 of four, so the result is a value that really occurs; an empty list gives 0.
std::size_t median(std::vector<std::size_t> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

// A final word not used yet, drawn from the pool's words up to `maxSize` (the pool is ordered
// by size); null when too few are left.
const Word* pickFinalWord(const std::vector<const Word*>& pool, int maxSize,
                          const std::function<bool(const std::string&)>& used, Draw& draw) {
    auto end =
        std::upper_bound(pool.begin(), pool.end(), maxSize, [](int size, const Word* w) { return size < w->size; });
    // The words before `end` are those of size up to maxSize. The binary search that finds it
    // needs the pool sorted by size.
    const auto count = static_cast<std::size_t>(end - pool.begin());
    // Draws with replacement, so the same used word can come up again. After 64 misses it gives
    // up, which can happen while a few unused words remain; an empty pool returns at once without
    // a draw.
    for (int attempt = 0; count > 0 && attempt < 64; ++attempt) {
        const Word* w = pool[draw.below(count)];
        if (!used(upper(w->text))) return w;
    }
    return nullptr;
}

// A final word or a letter set that comes back, one line each.
std::vector<std::string> repeats(const std::vector<Level>& levels) {
    std::vector<std::string> found;
    // Each map remembers the first level that had the key, since emplace leaves an existing entry
    // alone. A set that appears in levels 3, 8 and 12 is reported at 8 and at 12, both times
    // against level 3.
    std::map<std::string, std::size_t> letterSets, finals;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string at = "level " + std::to_string(i + 1) + " (" + levels[i].finalWord + "): ";
        auto set = letterSets.emplace(sortedLetters(levels[i].letters), i);
        if (!set.second) found.push_back(at + "the same letter set as level " + std::to_string(set.first->second + 1));
        auto final = finals.emplace(levels[i].finalWord, i);
        if (!final.second) found.push_back(at + "the final word of level " + std::to_string(final.first->second + 1));
    }
    return found;
}

}  // namespace

// Sorts the words that the tiles can spell at the judged length into three lists: others may be
// offered, rejected are real words too rare or not accepted by the spell checker, and blocked must
// not be formable at all. generate chooses by these lists and checkLevels tests by them, so both
// follow one rule.
FormedWords formedWords(const WordList& words, const Level& level, const GeneratorOptions& options) {
    // Sorting puts equal tiles side by side, which the skip below depends on, and makes every
    // choice come out already sorted, as the anagram lookup is given it.
    const std::string tiles = sortedLetters(lower(level.letters)), final = lower(level.finalWord);
    const std::size_t length = judgedLength(level);
    // Every different choice of `length` tiles, as sorted letters, and the words they spell.
    std::vector<const Word*> found, blocked;
    std::string chosen;
    // Extends `chosen` with tiles from position `from` onwards and takes each one back after the
    // recursion. For tiles "aab" and length 2 it reaches "aa" and "ab" once each: the second a is
    // skipped at the outer level, where it would only repeat "ab".
    std::function<void(std::size_t)> choose = [&](std::size_t from) {
        if (chosen.size() == length) {
            for (const Word* w : words.anagrams(chosen))
                if (w->text != final) found.push_back(w);
            // The final word is not left out here, unlike above, so a blocked final word shows up
            // in this list as well.
            const std::vector<const Word*>& b = words.blockedAnagrams(chosen);
            blocked.insert(blocked.end(), b.begin(), b.end());
            return;
        }
        // Stops as soon as the tiles left are too few to fill the choice. With more letters wanted
        // than there are tiles the body never runs, and no word is found.
        for (std::size_t i = from; i + (length - chosen.size()) <= tiles.size(); ++i) {
            if (i > from && tiles[i] == tiles[i - 1]) continue;  // the same letter again: the same choices
            chosen.push_back(tiles[i]);
            choose(i + 1);
            chosen.pop_back();
        }
    };
    // A length of 0 would otherwise count as a complete choice at once and look up the empty
    // string.
    if (length > 0) choose(0);
    // In the word list's order: the most common first.
    std::sort(found.begin(), found.end());
    // Blocked words go in alphabetical order by text, while the found words are ordered by their
    // pointers.
    std::sort(blocked.begin(), blocked.end(), [](const Word* a, const Word* b) { return a->text < b->text; });
    FormedWords formed;
    // A word has to pass both tests, size and spelling, to be offered; failing either one puts it
    // among the rejected.
    for (const Word* w : found)
        (w->size <= options.maxOtherSize && w->spelled ? formed.others : formed.rejected).push_back(upper(w->text));
    for (const Word* b : blocked) formed.blocked.push_back(upper(b->text));
    return formed;
}

// Returns the first reason that applies, worded to follow "the final word", or an empty string for
// a word that may be used. The lookup must come before the tests on size, spelling and
// abbreviation, which read the entry it finds.
std::string whyNotFinalWord(const WordList& words, const std::string& upperWord, int maxSize) {
    const std::string w = lower(upperWord);
    if (words.isBlocked(w)) return "is blocked";
    const Word* word = words.find(w);
    if (!word) return "is not in the word lists";
    if (word->size > maxSize) return "is rarer than SCOWL size " + std::to_string(maxSize);
    if (!word->spelled) return "is not accepted by the spell checker";
    if (word->abbreviation) return "is an abbreviation";
    if (std::string base = words.inflectedFrom(w); !base.empty()) return "is only a form of " + upper(base);
    if (!hasVowel(w)) return "has no vowel";
    return "";
}

// Starts with the built-in levels, then makes each further level by trying random candidates and
// keeping the one with the lowest score. The sets of letters and final words grow with each level,
// so later levels are checked against everything before them, built-in ones included.
std::vector<Level> LevelGenerator::generate(const std::function<void(int, int)>& progress) const {
    std::vector<Level> levels;
    std::set<std::string> letterSets, finals;
    // The built-in levels are copied unchanged and no draws are spent on them. Asking for fewer
    // levels than there are built in gives just the first ones.
    for (std::size_t i = 0; i < builtInLevels.size() && static_cast<int>(i) < options_.levels; ++i) {
        levels.push_back(builtInLevel(i));
        letterSets.insert(sortedLetters(levels.back().letters));
        finals.insert(levels.back().finalWord);
        if (progress) progress(static_cast<int>(levels.size()), options_.levels);
    }

    // Every possible final word by length, the most common first.
    std::vector<std::vector<const Word*>> pool(8);
    // Indexed by the length itself, so places 0 to 2 stay empty. Filtering once here with the rule
    // checkLevels also applies means the draws below need to test only for size and repeats.
    for (std::size_t length = 3; length <= 7; ++length)
        for (const Word* w : words_.wordsOfLength(length))
            if (whyNotFinalWord(words_, upper(w->text), options_.maxFinalSize).empty()) pool[length].push_back(w);

    // What the rows beyond the earlier pack must not repeat.
    std::set<std::string> earlierSets, earlierFinals;
    for (const Level& level : shippedBefore_) {
        earlierSets.insert(sortedLetters(level.letters));
        earlierFinals.insert(level.finalWord);
    }

    Draw draw(options_.seed);
    const int firstGenerated = static_cast<int>(levels.size());
    const int generated = options_.levels - firstGenerated;
    for (int k = 0; k < generated; ++k) {
        // Position along the curve: five generated levels get 0, 0.25, 0.5, 0.75 and 1. A single
        // one gets 1, which avoids dividing by zero.
        const double p = generated > 1 ? static_cast<double>(k) / (generated - 1) : 1.0;
        const int levelIndex = firstGenerated + k;
        // The first 15 percent of the curve draws from its own size limit; the rest uses the
        // common one.
        const int maxSize = p < 0.15 ? options_.firstFinalSize : options_.commonFinalSize;
        // Rows inside the earlier pack's range may repeat its words, because an updating player
        // keeps the old rows there and does not get the new ones. Rows past it are played after
        // the old ones and must differ from them.
        const bool beyondEarlierPack = static_cast<std::size_t>(levelIndex) >= shippedBefore_.size();
        auto used = [&](const std::string& w) {
            return finals.count(w) || (beyondEarlierPack && earlierFinals.count(w));
        };
        // Level indexes in storyNeeds count from 0, as levelIndex does.
        const bool storyNeedsSurplus = std::any_of(std::begin(storyNeeds), std::end(storyNeeds),
                                                   [&](const StoryNeed& n) { return n.levelIndex == levelIndex; });

        // An empty finalWord marks that no candidate has been accepted yet; bestScore means
        // nothing until then.
        Level best;
        double bestScore = 0;
        for (int attempt = 0; attempt < options_.tries; ++attempt) {
            // Rounding and clamping keep the length within 3 to 7, the places of the pool that are
            // filled.
            std::size_t length = static_cast<std::size_t>(std::clamp(roundAtRandom(meanFinalLength(p), draw), 3, 7));
            const Word* final = pickFinalWord(pool[length], maxSize, used, draw);
            // When the common words give nothing, the full range of allowed sizes is tried before
            // the attempt is given up.
            if (!final) final = pickFinalWord(pool[length], options_.maxFinalSize, used, draw);
            if (!final) continue;

            // The story's minimum of one comes first and the tile limit second, so the limit wins
            // if the two conflict.
            int surplus = std::max(roundAtRandom(meanSurplus(p), draw), storyNeedsSurplus ? 1 : 0);
            surplus = std::min(surplus, options_.maxTiles - static_cast<int>(length));
            std::string letters = upper(final->text);
            for (int s = 0; s < surplus; ++s) letters += static_cast<char>('A' + draw.weighted(letterWeights, 26));
            const std::string letterSet = sortedLetters(letters);
            // Compared as sorted letters, so a set counts as repeated whatever its tile order or
            // final word.
            if (letterSets.count(letterSet) || (beyondEarlierPack && earlierSets.count(letterSet))) continue;

            Level level;
            level.finalWord = upper(final->text);
            level.letters = letters;
            FormedWords formed = formedWords(words_, level, options_);
            // One blocked word among the possible spellings discards the candidate, however well
            // it would score.
            if (!formed.blocked.empty()) continue;
            // Lower is better: the distance from the wanted number of other words, plus 2 for each
            // rejected word, plus up to 0.5 for a rare final word. Where 1 other word is wanted, a
            // candidate with 3, one rejected word and a final word at half the largest size scores
            // 2 + 2 + 0.25 = 4.25.
            double score = std::abs(static_cast<double>(formed.others.size()) - wantedOtherWords(p)) +
                           2.0 * static_cast<double>(formed.rejected.size()) +
                           0.5 * final->size / options_.maxFinalSize;
            // On a tie the earlier candidate stays. The test for an empty best lets the first
            // acceptable candidate in whatever its score.
            if (!best.finalWord.empty() && score >= bestScore) continue;
            level.otherWords = formed.others;
            best = level;
            bestScore = score;
        }
        // With no acceptable candidate in any of the tries the pack ends here, shorter than asked
        // for; checkLevels reports it if it falls below the minimum.
        if (best.finalWord.empty()) break;

        // Tiles in a random order that does not spell the final word from the start.
        for (int attempt = 0; attempt < 20 && best.letters.rfind(best.finalWord, 0) == 0; ++attempt)
            draw.shuffle(best.letters);
        // If 20 shuffles still leave the final word in front, the first tile moves to the end:
        // CATS for CAT becomes ATSC.
        if (best.letters.rfind(best.finalWord, 0) == 0)
            std::rotate(best.letters.begin(), best.letters.begin() + 1, best.letters.end());
        // The longest words show their first letter in the boxes on every third level.
        best.start = best.finalWord.size() == 7 && levelIndex % 3 == 0 ? 1 : 0;
        // Shuffling changed the order of the tiles but not the sorted set, so this is the same key
        // the candidate was tested with. Both inserts have to come before `best` is moved into the
        // list.
        letterSets.insert(sortedLetters(best.letters));
        finals.insert(best.finalWord);
        levels.push_back(std::move(best));
        if (progress) progress(static_cast<int>(levels.size()), options_.levels);
    }
    return levels;
}

// Writes the levels and the meta pairs as a new database in a single transaction. `ok` carries the
// first failure through every later step, which then does nothing, and the clean-up at the end
// runs either way.
bool writeDatabase(const std::string& path, const std::vector<Level>& levels,
                   const std::map<std::string, std::string>& meta, std::string& error) {
    // SQLite would open an existing file and keep its tables, and CREATE TABLE would then fail. A
    // missing file is no problem, so the result is not looked at.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot create " + path;
        // SQLite usually hands back a handle even when opening fails, and that handle must still
        // be closed.
        sqlite3_close(db);
        return false;
    }
    // The fourteen columns, with LevelId first and c1 sixth, are the layout readDatabase insists
    // on; change the two together.
    const char* schema =
        "CREATE TABLE LevelInfo (LevelId INTEGER PRIMARY KEY, Letters TEXT, FinalWord TEXT, Start INTEGER, "
        "OtherWords TEXT, c1 TEXT, Spare1 TEXT, Spare2 TEXT, Spare3 TEXT, Spare4 TEXT, Spare5 TEXT, Spare6 TEXT, "
        "Spare7 TEXT, Spare8 TEXT);"
        "CREATE TABLE Generator (Key TEXT PRIMARY KEY, Value TEXT);";
    // With everything inside one transaction, a failure before COMMIT leaves none of the rows
    // behind, and SQLite need not sync the file for each insert.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Stays null if preparing is skipped or fails, and finalizing a null statement does nothing.
    sqlite3_stmt* insert = nullptr;
    ok =
        ok && sqlite3_prepare_v2(db, "INSERT INTO LevelInfo VALUES (?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '')",
                                 -1, &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < levels.size(); ++i) {
        const Level& level = levels[i];
        std::string others = join(level.otherWords);
        // Ids count from 1 while the list counts from 0; readDatabase expects them without a gap.
        sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
        sqlite3_bind_text(insert, 2, level.letters.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, level.finalWord.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, level.start);
        sqlite3_bind_text(insert, 5, others.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        // A stepped statement must be reset before new values can be bound for the next row.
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
    // Statements are finalized before the database is closed, as sqlite3_close refuses to close a
    // connection that still has some open.
    sqlite3_finalize(record);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection, so it is fetched before the close.
    if (!ok) error = std::string("cannot write the levels: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return ok;
}

// Adds to `levels` without clearing it, and a failure part of the way leaves the rows read so far
// in the list. Callers should pass an empty list and use it only when the result is true.
bool readDatabase(const std::string& path, std::vector<Level>& levels, std::string& error) {
    sqlite3* db = nullptr;
    // Read-only mode also keeps SQLite from creating an empty database when the path is wrong.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open " + path;
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT * FROM LevelInfo", -1, &statement, nullptr) == SQLITE_OK;
    if (!ok) error = "no table LevelInfo";
    // The rows below are read by column number, so the layout is checked before any of them.
    if (ok && sqlite3_column_count(statement) != 14) {
        error = "LevelInfo has " + std::to_string(sqlite3_column_count(statement)) + " columns, not 14";
        ok = false;
    }
    if (ok && (std::string(sqlite3_column_name(statement, 0)) != "LevelId" ||
               std::string(sqlite3_column_name(statement, 5)) != "c1")) {
        error = "columns 0 and 5 must be \"LevelId\" and \"c1\"";
        ok = false;
    }
    // The query has no ORDER BY; instead each row must carry the next id, counting from 1. Ids 1,
    // 2, 4 stop at the third row with "LevelId 3 is missing or out of order".
    int expectedId = 1;
    while (ok && sqlite3_step(statement) == SQLITE_ROW) {
        auto text = [&](int column) {
            // A NULL column gives a null pointer, which std::string must not be built from; it is
            // read as empty text.
            const unsigned char* t = sqlite3_column_text(statement, column);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string{};
        };
        if (sqlite3_column_int(statement, 0) != expectedId) {
            error = "LevelId " + std::to_string(expectedId) + " is missing or out of order";
            ok = false;
            break;
        }
        // c1 holds the words found in play, so a pack that is shipped must have it empty.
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

// Tests the levels as they stand, without trusting how they were made, and gathers every problem
// instead of stopping at the first. The report also carries summary lines for a person to read,
// which do not count as problems.
CheckReport checkLevels(const std::vector<Level>& levels, const WordList& words, const GeneratorOptions& options,
                        const std::vector<Level>& shippedBefore) {
    CheckReport report;
    // Reads levels[index] for the message, so the index must exist. Positions count from 0 in the
    // code and from 1 in the text.
    auto problem = [&](std::size_t index, const std::string& what) {
        report.problems.push_back("level " + std::to_string(index + 1) + " (" + levels[index].finalWord + "): " + what);
    };
    auto isUpperWord = [](const std::string& w) {
        return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    };
    // An assignment, not an append: it has to come before anything else is added to the problems.
    report.problems = repeats(levels);
    if (static_cast<int>(levels.size()) < options.minimumLevels)
        report.problems.push_back("only " + std::to_string(levels.size()) + " levels, at least " +
                                  std::to_string(options.minimumLevels) + " wanted");
    std::vector<std::size_t> rejectedPerLevel(levels.size(), 0);
    std::size_t withSurplus = 0, otherWordCount = 0, rejectedLevels = 0, rejectedTotal = 0;
    std::string rejectedShown;  // the first few, with their levels, for a person to review
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& level = levels[i];
        if (surplusLetters(level) > 0) ++withSurplus;
        otherWordCount += level.otherWords.size();
        // The game's own rule on what a level can show: a row it would refuse is never shipped.
        if (const std::string refused = rules::rowProblem(level.letters, level.finalWord, join(level.otherWords), "");
            !refused.empty())
            problem(i, "the game refuses it: " + refused);
        if (i < builtInLevels.size()) {
            // The opening story's levels are kept exactly as the game has them.
            const Level b = builtInLevel(i);
            if (level.letters != b.letters || level.finalWord != b.finalWord || level.start != b.start ||
                level.otherWords != b.otherWords)
                problem(i, "differs from the built-in level");
            // Built-in levels skip the rules below, which they need not meet, so their count of
            // rejected words stays 0 in the summary.
            continue;
        }

        if (!isUpperWord(level.letters)) problem(i, "letters are not upper-case A to Z: " + level.letters);
        if (static_cast<int>(level.letters.size()) > options.maxTiles)
            problem(i, "more than " + std::to_string(options.maxTiles) + " tiles");
        if (!isUpperWord(level.finalWord)) problem(i, "the final word is not upper case");
        if (level.finalWord.size() < 3 || level.finalWord.size() > 7)
            problem(i, "the final word is not 3 to 7 letters");
        // Both sides of the comparison are put in lower case, so the counts refer to the same
        // letters.
        const LetterCounts letters = countLetters(lower(level.letters));
        if (!canForm(letters, countLetters(lower(level.finalWord)))) problem(i, "the final word cannot be formed");
        if (std::string why = whyNotFinalWord(words, level.finalWord, options.maxFinalSize); !why.empty())
            problem(i, "the final word " + why);
        if (level.letters.rfind(level.finalWord, 0) == 0) problem(i, "the tiles spell the final word in order");
        // `start` is a position inside the final word: for a word of five letters 0 to 4 are
        // accepted.
        if (level.start < 0 || level.start >= static_cast<int>(level.finalWord.size()))
            problem(i, "start out of range");

        // Worked out afresh from the letters, then compared both ways: each listed word must be
        // formable and accepted, and each accepted word must be judged as one.
        FormedWords formed = formedWords(words, level, options);
        for (const std::string& other : level.otherWords) {
            if (!isUpperWord(other))
                problem(i, "an other word is not upper case: " + other);
            else if (other.size() != judgedLength(level))
                problem(i, other + " is never judged: the answer boxes hold " + std::to_string(judgedLength(level)) +
                               " letters");
            else if (std::find(formed.others.begin(), formed.others.end(), other) == formed.others.end())
                problem(i, other + " is listed but is not an accepted word the letters form");
        }
        // The set drops duplicates, so a size different from the list's means that a word is
        // listed twice.
        std::set<std::string> listed(level.otherWords.begin(), level.otherWords.end());
        for (const std::string& w : formed.others)
            if (verdictOn(level, w) != Verdict::otherWord) problem(i, w + " is turned down");
        if (listed.size() != level.otherWords.size()) problem(i, "an other word is listed twice");
        for (const std::string& w : formed.blocked) problem(i, "the letters form the blocked word " + w);
        for (const std::string& w : formed.rejected) {
            // Counts just the words the game would turn down as invalid; those are the ones a
            // player could form and feel cheated over.
            if (verdictOn(level, w) != Verdict::invalid) continue;
            ++rejectedPerLevel[i];
            // rejectedTotal covers the levels before this one and grows after the loop, so the sum
            // is the running number of this word. The first 20 over the whole pack are shown.
            if (rejectedTotal + rejectedPerLevel[i] <= 20)
                rejectedShown += (rejectedShown.empty() ? "" : ", ") + w + " (" + std::to_string(i + 1) + ")";
        }
        rejectedTotal += rejectedPerLevel[i];
        if (rejectedPerLevel[i] > 0) ++rejectedLevels;
    }

    for (const StoryNeed& need : storyNeeds) {
        auto i = static_cast<std::size_t>(need.levelIndex);
        // A story level beyond the end of the pack is passed over here and appears as "missing" in
        // the summary.
        if (i < levels.size() && surplusLetters(levels[i]) == 0)
            problem(i, std::string(need.what) + " needs surplus letters");
    }

    // The curve: the medians of every 100 levels.
    char line[160];
    report.summary.push_back("levels     letters  final word  other words  surplus  rejected (mean)");
    std::size_t previousFinal = 0, previousLetters = 0, firstFinal = 0;
    // The last block may be short: 250 levels give 1-100, 101-200 and 201-250. A block holds at
    // least one level, so the mean below never divides by zero.
    for (std::size_t from = 0; from < levels.size(); from += 100) {
        std::size_t to = std::min(levels.size(), from + 100);
        std::vector<std::size_t> tiles, finalLengths, others, surplus;
        double rejected = 0;
        for (std::size_t i = from; i < to; ++i) {
            tiles.push_back(levels[i].letters.size());
            finalLengths.push_back(levels[i].finalWord.size());
            others.push_back(levels[i].otherWords.size());
            surplus.push_back(surplusLetters(levels[i]));
            rejected += static_cast<double>(rejectedPerLevel[i]);
        }
        std::snprintf(line, sizeof line, "%4zu-%-4zu  %7zu  %10zu  %11zu  %7zu  %8.2f", from + 1, to, median(tiles),
                      median(finalLengths), median(others), median(surplus), rejected / static_cast<double>(to - from));
        report.summary.push_back(line);
        std::string block = "levels " + std::to_string(from + 1) + "-" + std::to_string(to);
        if (from == 0) firstFinal = median(finalLengths);
        // Each block is held against the one before: after a median of 5, a 5 or 6 passes, while 4
        // and 7 are reported.
        if (from > 0 && median(finalLengths) < previousFinal)
            report.problems.push_back(block + ": the final words grow shorter");
        if (from > 0 && median(finalLengths) > previousFinal + 1)
            report.problems.push_back(block + ": the final words grow longer by more than a letter");
        if (from > 0 && median(tiles) < previousLetters) report.problems.push_back(block + ": fewer letters");
        previousFinal = median(finalLengths);
        previousLetters = median(tiles);
    }
    // previousFinal now holds the last block's median. The steps above would accept a flat curve,
    // so this asks for growth between the first block and the last.
    if (levels.size() > 100 && previousFinal <= firstFinal)
        report.problems.push_back("the final words do not grow longer over the levels");

    std::set<std::string> finals, letterSets;
    for (const Level& level : levels) {
        finals.insert(level.finalWord);
        letterSets.insert(sortedLetters(level.letters));
    }
    std::snprintf(line, sizeof line, "%zu levels, %zu final words, %zu letter sets, %zu with surplus letters",
                  levels.size(), finals.size(), letterSets.size(), withSurplus);
    report.summary.push_back(line);
    std::snprintf(line, sizeof line, "%zu other words; %zu words a player may form and have rejected, in %zu levels",
                  otherWordCount, rejectedTotal, rejectedLevels);
    // Appends the sample gathered above, with dots when more than 20 words were rejected and the
    // sample is cut short.
    report.summary.push_back(line + std::string(rejectedShown.empty() ? "" : ": ") + rejectedShown +
                             (rejectedTotal > 20 ? ", ..." : ""));
    std::string story = "surplus letters for the story:";
    for (const StoryNeed& need : storyNeeds) {
        auto i = static_cast<std::size_t>(need.levelIndex);
        story += " level " + std::to_string(i + 1) + " (" + need.what + ") " +
                 (i < levels.size() ? std::to_string(surplusLetters(levels[i])) : std::string("missing")) + ";";
    }
    // Turns the last separator into a full stop.
    story.back() = '.';
    report.summary.push_back(story);

    if (!shippedBefore.empty()) {
        // A player who updates keeps the earlier pack's rows and gains the rows beyond them.
        std::vector<Level> updated = shippedBefore;
        // Builds what an updated player ends up with: the old rows first, then the new ones from
        // the position where the old pack ended. If the new pack is no longer than the old one,
        // nothing is added.
        for (std::size_t i = shippedBefore.size(); i < levels.size(); ++i) updated.push_back(levels[i]);
        const std::string after = "after an update from the " + std::to_string(shippedBefore.size()) + "-level pack: ";
        std::vector<std::string> repeated = repeats(updated);
        // Repeats are looked for over the joined list, so a repeat already inside the earlier pack
        // is reported here too.
        for (const std::string& r : repeated) report.problems.push_back(after + r);
        report.summary.push_back(after + std::to_string(updated.size()) + " levels, " +
                                 std::to_string(repeated.size()) + " final words or letter sets repeated.");
    }
    return report;
}

}  // namespace levelgen
