// TextUtilities.cpp: the text and node utilities every part of the game shares.
#include <cctype>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/services/FileSystem.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"

// Splits, replaces and re-cases strings byte by byte, and answers small questions about the
// runtime, its files and the node tree. Some helpers build on others: replaceAll runs
// find_and_replace on its own copy, while capitalize and isTestMode go through toLowerString.
// Nothing is kept between calls, and a missing file system or settings store gives false.
std::vector<std::string> GameApplication::componentsSeparatedByString(const std::string& text,
                                                                      const std::string& separators) {
    // One pass: each part is copied once (copying the rest after every part made a long list
    // take the square of its length).
    std::vector<std::string> parts;
    std::size_t from = 0;
    if (!separators.empty()) {
        for (auto at = text.find_first_of(separators); at != std::string::npos;
             at = text.find_first_of(separators, from)) {
            // Two separators side by side give an empty part: "a,,b," split at "," gives "a", ""
            // and "b".
            parts.push_back(text.substr(from, at - from));
            from = at + 1;
        }
    }
    // A separator at the very end adds no empty part, and an empty text gives no parts at all.
    if (from < text.size()) parts.push_back(text.substr(from));
    return parts;
}

// The separator is matched as a whole, not as a set of characters. The last part is added even
// when empty, so "a--b--" split at "--" gives "a", "b" and "", and an empty text gives one empty
// part.
std::vector<std::string> GameApplication::componentsSeparatedByWord(const std::string& text,
                                                                    const std::string& separator) {
    std::vector<std::string> parts;
    std::string rest = text;
    if (!separator.empty()) {
        for (auto at = rest.find(separator); at != std::string::npos; at = rest.find(separator)) {
            parts.push_back(rest.substr(0, at));
            rest = rest.substr(at + separator.size());
        }
    }
    parts.push_back(rest);
    return parts;
}

std::string GameApplication::replaceAll(std::string text, const std::string& search, const std::string& replacement) {
    find_and_replace(text, search, replacement);
    return text;
}

void GameApplication::find_and_replace(std::string& text, const std::string& search, const std::string& replacement) {
    // An empty search text would match everywhere for ever: the text stays as it is.
    if (search.empty()) return;
    // The search resumes after the inserted text, so a replacement that contains the search text
    // cannot loop: "a" to "aa" turns "aba" into "aabaa".
    for (auto at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size())) {
        text.replace(at, search.size(), replacement);
    }
}

// Raises every letter a to z, not just the first; other bytes, such as those of accented UTF-8
// letters, stay as they are.
std::string GameApplication::capitalizeWord(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Lower-cases the whole text before raising its first letter, so "hELLO World" becomes "Hello
// world".
std::string GameApplication::capitalize(std::string text) {
    text = toLowerString(text);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string GameApplication::toLowerString(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int GameApplication::getTime() { return static_cast<int>(engine::Runtime::current().clock().unixTime()); }

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string GameApplication::convertCharToString(const char* text) { return text ? std::string(text) : std::string{}; }

bool GameApplication::isImageExistInProject(const std::string& path) {
    engine::FileSystem* files = engine::Runtime::current().files();
    return files && files->exists(path);
}

bool GameApplication::ifProductSpriteExist(int) { return true; }

bool GameApplication::isContainObject(const engine::Node* parent, const engine::Node* child) {
    if (!parent || !child) return false;
    return parent->hasChild(child);
}

bool GameApplication::isTestMode() {
    engine::SettingsStore* settings = engine::Runtime::current().settings();
    if (!settings) return false;
    // The stored name is lower-cased first, so its capitals make no difference to the match.
    return toLowerString(settings->getString(storeKeys::profileName)) == "quenor-test";
}
