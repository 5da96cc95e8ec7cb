// GameApplication: the one application object of the game, and the text and node utilities
// that every part of the game shares (class-level, no instance needed).
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Director.h"

namespace engine {
class Node;
}

class GameApplication : public engine::Application {
public:
    // Splits at any one of the separator characters; a trailing separator adds nothing and
    // the empty text gives no pieces ("a,,b" → a, "", b).
    static std::vector<std::string> componentsSeparatedByString(const std::string& text, const std::string& separators);
    // Splits at a whole separator word; the rest always becomes the last piece ("a," → a, "").
    static std::vector<std::string> componentsSeparatedByWord(const std::string& text, const std::string& separator);
    // Replaces every occurrence, searching on after each replacement; an empty search text
    // leaves the text unchanged.
    static std::string replaceAll(std::string text, const std::string& search, const std::string& replacement);
    static void find_and_replace(std::string& text, const std::string& search, const std::string& replacement);
    // Case changes of ASCII letters only; other bytes (UTF-8 sequences) stay.
    static std::string capitalizeWord(std::string text);
    static std::string capitalize(std::string text);
    static std::string toLowerString(std::string text);
    // Whole seconds since the Unix epoch.
    static int getTime();
    static std::string convertCharToString(const char* text);
    static bool isImageExistInProject(const std::string& path);
    static bool ifProductSpriteExist(int product);
    // Whether `child` is one of `parent`'s direct children; false when either is null.
    static bool isContainObject(const engine::Node* parent, const engine::Node* child);
    // The settings text "profileName", in any case, equals "quenor-test".
    static bool isTestMode();
};
