// LevelEntries.cpp: turning level rows (from the database or the built-in list) into the
// panel's five per-level entries: letters, final word, removable flags, start letters and
// other words.
#include "engine/core/Log.h"
#include "game/app/GameApplication.h"
#include "game/puzzle/BuiltInLevels.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Rules.h"

// One entry per byte, with no splitting or trimming, so a separator in the text would become a
// tile of its own.
std::vector<char> GlyphtalePanel::getLetterVectorFromString(const std::string& text) {
    return std::vector<char>(text.begin(), text.end());
}

// The tiles come from letterLists, so the level's letters must be stored before this is called.
// Each letter of the final word claims the leftmost unclaimed matching tile, and what is left over
// is removable: tiles CATTS with the word CAT give 0 0 0 1 1, the second T being surplus. An index
// outside the list gives no flags.
std::vector<bool> GlyphtalePanel::getLetterDestroyableOrNot(int index, const std::string& finalWord) {
    if (index < 0 || index >= static_cast<int>(letterLists.size())) return {};
    const std::vector<char>& tiles = letterLists[static_cast<std::size_t>(index)];
    std::vector<bool> flags = rules::removableFlags(std::string_view(tiles.data(), tiles.size()), finalWord);
    std::string line = "Destroyable ";
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        line += tiles[i];
        line += flags[i] ? " 1 " : " 0 ";
    }
    engine::log("%s", line.c_str());
    return flags;
}

// Reads the first final word stored for the level, so that list must be filled first. HOUSE with a
// count of 2 gives H and O.
std::vector<char> GlyphtalePanel::getLettersStartsWith(int index, int count) {
    if (index < 0 || index >= static_cast<int>(finalWordLists.size()) ||
        finalWordLists[static_cast<std::size_t>(index)].empty())
        return {};
    std::vector<char> start = rules::startLetters(finalWordLists[static_cast<std::size_t>(index)].front(), count);
    // An empty result for a non-zero count means the count was negative or longer than the word. A
    // count of 0 is a valid request for no letters and still gets its log line.
    if (start.empty() && count != 0) return start;
    std::string line = "Final Word Start with ";
    for (char c : start) {
        line += c;
        line += ' ';
    }
    engine::log("%s\n", line.c_str());
    return start;
}

// Each call adds exactly one entry to each of the five lists, which keeps them parallel: one index
// addresses the same level in all of them.
void GlyphtalePanel::appendLevelEntry(const std::string& tiles, const std::string& finalWord, int start,
                                      const std::string& otherWords) {
    letterLists.push_back(getLetterVectorFromString(tiles));
    finalWordLists.push_back({finalWord});
    // Taken after the push, so it is the new entry's place: the first level stored gets 0. The two
    // helpers below look up the letters and final word through it, so both must already be in
    // their lists.
    int index = static_cast<int>(letterLists.size()) - 1;
    removableLists.push_back(getLetterDestroyableOrNot(index, finalWord));
    startLetterLists.push_back(getLettersStartsWith(index, start));
    // A level without other words gets an empty list directly, whatever the splitter makes of
    // empty text.
    otherWordLists.push_back(otherWords.empty() ? std::vector<std::string>{}
                                                : GameApplication::componentsSeparatedByString(otherWords, ","));
}

// Entries are added behind those already stored, so a second call would store the built-in levels
// twice.
void GlyphtalePanel::inittiateLevelWords() {
    // Room for every entry at once, not grown step by step in the frame that opens a level.
    const std::size_t count = letterLists.size() + builtInLevels.size();
    letterLists.reserve(count);
    finalWordLists.reserve(count);
    removableLists.reserve(count);
    startLetterLists.reserve(count);
    otherWordLists.reserve(count);
    for (const BuiltInLevel& level : builtInLevels)
        appendLevelEntry(std::string(level.letters), std::string(level.finalWord), level.start,
                         std::string(level.otherWords));
}
