// TagManager: named values of the remote configuration, each with its built-in default.
#pragma once

#include <optional>
#include <string>
#include <vector>

class TagManager {
public:
    static int getAnalyticsService();
    static std::vector<int> getAdSearchOrder();
    static int getAdShowSchudleTime();
    static int getExitType();
    static int getSubscriptionStatus();
    static int getAdViewType();
    static bool getIsAppodealActive();
    static int getWinningScore();
    static int getAdultAgeLevel() { return 20; }
    static int getLegendaryAgeLevel() { return 50; }
    // The built-in search order "401,301".
    static std::vector<int> getDefaultAddValue();

    // A decimal integer at the start of the text (leading white space and a sign allowed,
    // reading stops at the first non-digit); null when the text does not start with a number
    // or the number does not fit an int.
    static std::optional<int> parseLeadingInt(const std::string& text);
    // The remote value `key` as an int, or `fallback` when it is empty or not a number.
    static int getInt(const std::string& key, int fallback);
};
