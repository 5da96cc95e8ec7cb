// TagManager.cpp: reading remote values with defaults.
#include "game/services/TagManager.h"

#include <cctype>
#include <climits>

#include "game/app/GameApplication.h"
#include "game/services/ZEMAFirebaseManager.h"

// Turns remote configuration texts into typed values, each with a default for when nothing usable
// comes back. Single numbers go from ZEMAFirebaseManager through getInt to parseLeadingInt, and
// the ad search order runs each comma-separated piece through the same parser. Nothing is stored
// here, so each call asks for the value again.
std::optional<int> TagManager::parseLeadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // At most one sign has been skipped by now, so "", "-" and "+-5" all end here without a value.
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // The limit is one above INT_MAX so that 2147483648, the digits of INT_MIN, survives until
        // the sign is applied. Leaving the loop early also keeps a long run of digits from
        // overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

int TagManager::getInt(const std::string& key, int fallback) {
    std::string text = ZEMAFirebaseManager::sharedManager()->getRemoteConfigValue(key);
    if (text.empty()) return fallback;
    return parseLeadingInt(text).value_or(fallback);
}

int TagManager::getAnalyticsService() { return getInt("AnalyticsService", 0); }
int TagManager::getAdShowSchudleTime() { return getInt("adShowSchudleTime", 10); }
int TagManager::getExitType() { return getInt("ExitType", 2); }
int TagManager::getSubscriptionStatus() { return getInt("subscriptionStatus", 0); }
int TagManager::getAdViewType() { return getInt("adViewType", 2); }
int TagManager::getWinningScore() { return getInt("winningScore", 1); }

bool TagManager::getIsAppodealActive() {
    // Only the exact text "true" counts; "True", "1" and an empty value all give false.
    return ZEMAFirebaseManager::sharedManager()->getRemoteConfigValue("isAppodealActive") == "true";
}

std::vector<int> TagManager::getDefaultAddValue() {
    std::vector<int> order;
    for (const std::string& piece : GameApplication::componentsSeparatedByWord("401,301", ","))
        if (auto code = parseLeadingInt(piece)) order.push_back(*code);
    return order;
}

std::vector<int> TagManager::getAdSearchOrder() {
    std::vector<int> order;
    std::string text = ZEMAFirebaseManager::sharedManager()->getRemoteConfigValue("adSearchOrder2");
    if (!text.empty()) {
        // Pieces that are not numbers ("", "x") are left out rather than read as code 0.
        for (const std::string& piece : GameApplication::componentsSeparatedByString(text, ","))
            if (auto code = parseLeadingInt(piece)) order.push_back(*code);
    }
    // Test mode uses the built-in order even when the remote one was read successfully.
    if (order.empty() || GameApplication::isTestMode()) return getDefaultAddValue();
    return order;
}
