// LevelEntries.cpp: turning level rows (from the database or the built-in list) into the
// panel's five per-level entries: letters, final word, removable flags, start letters and
// other words.
#include "engine/core/Log.h"
#include "game/app/GameApplication.h"
#include "game/puzzle/BuiltInLevels.h"
#include "game/puzzle/GlyphtalePanel.h"

std::vector<char> GlyphtalePanel::getLetterVectorFromString(const std::string& text) {
    return std::vector<char>(text.begin(), text.end());
}

std::vector<bool> GlyphtalePanel::getLetterDestroyableOrNot(int index, const std::string& finalWord) {
    std::vector<bool> flags;
    if (index < 0 || index >= static_cast<int>(letterLists.size())) return flags;
    const std::vector<char>& tiles = letterLists[static_cast<std::size_t>(index)];
    flags.assign(tiles.size(), true);
    for (char c : finalWord) {
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i] == c && flags[i]) {
                flags[i] = false;
                break;
            }
        }
    }
    std::string line = "Destroyable ";
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        line += tiles[i];
        line += flags[i] ? " 1 " : " 0 ";
    }
    engine::log("%s", line.c_str());
    return flags;
}

std::vector<char> GlyphtalePanel::getLettersStartsWith(int index, int count) {
    std::vector<char> start;
    if (index < 0 || index >= static_cast<int>(finalWordLists.size()) ||
        finalWordLists[static_cast<std::size_t>(index)].empty())
        return start;
    const std::string& finalWord = finalWordLists[static_cast<std::size_t>(index)].front();
    if (count < 0 || static_cast<int>(finalWord.size()) < count) return start;
    std::string line = "Final Word Start with ";
    for (int i = 0; i < count; ++i) {
        start.push_back(finalWord[static_cast<std::size_t>(i)]);
        line += finalWord[static_cast<std::size_t>(i)];
        line += ' ';
    }
    engine::log("%s\n", line.c_str());
    return start;
}

void GlyphtalePanel::appendLevelEntry(const std::string& tiles, const std::string& finalWord, int start,
                                      const std::string& otherWords) {
    letterLists.push_back(getLetterVectorFromString(tiles));
    finalWordLists.push_back({finalWord});
    int index = static_cast<int>(letterLists.size()) - 1;
    removableLists.push_back(getLetterDestroyableOrNot(index, finalWord));
    startLetterLists.push_back(getLettersStartsWith(index, start));
    otherWordLists.push_back(otherWords.empty() ? std::vector<std::string>{}
                                                : GameApplication::componentsSeparatedByString(otherWords, ","));
}

void GlyphtalePanel::inittiateLevelWords() {
    for (const BuiltInLevel& level : builtInLevels)
        appendLevelEntry(std::string(level.letters), std::string(level.finalWord), level.start,
                         std::string(level.otherWords));
}
