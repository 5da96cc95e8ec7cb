// LocalizationManager: turns display texts into the player's language. Every text is shown
// as written (English): the lookup returns its argument.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/Value.h"
#include "engine/scene/Node.h"

class LocalizationManager : public engine::Node {
public:
    static LocalizationManager* sharedManager();

    std::string getLocalizedString(const std::string& text) const { return text; }
    std::string getLocalizedStringForNumber(const std::string& text) const { return text; }
    void CallAfterLoad() {}

    std::string currentLanguage;
    std::unordered_map<std::string, engine::Value> localizedStrings{10};
};
