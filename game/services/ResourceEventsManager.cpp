// ResourceEventsManager.cpp: recording, saving, loading and clearing the three event stores.
#include "game/services/ResourceEventsManager.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/services/ZEMANetworking.h"

namespace {

// Keeps three stores of named counters, for bucks, evo and food, each a map of texts with running
// earned and spent totals. A Currency row gives the keys that differ between them, so that one set
// of record, reset, load and save methods serves all three. The add methods go through record,
// which updates the map and writes the whole store to the settings as "key$value#" text. The first
// getInstance call reads saved text back through init and reloadEvents. With no settings store,
// events are still counted, but only in memory.
constexpr const char* inAppPurchaseCountKey = "totalInAppPurchaseCount";

engine::SettingsStore* settings() { return engine::Runtime::current().settings(); }

int settingsInt(const char* key) {
    const engine::SettingsStore* store = settings();
    return store ? store->getInt(key) : 0;
}

// Amounts come from callers and texts from the settings: sums saturate instead of overflowing.
template <typename T>
T saturatingAdd(T a, T b) {
    T sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Two numbers can overflow only when they have the same sign, so the sign of b tells which end
    // was passed: for int, 2147483647 + 5 stays 2147483647.
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// A stored amount: digits only, else 0; too long for a number reads as the largest one.
std::int64_t storedAmount(const std::string& text) {
    // The empty text needs its own test, because hasOnlyDigit accepts it. A minus sign is not a
    // digit, so "-5" reads as 0.
    if (text.empty() || !ResourceEventsManager::hasOnlyDigit(text)) return 0;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // After the digit test, a number too long is the one way left to fail; from_chars then leaves
    // value at 0, so the limit is returned explicitly.
    if (error == std::errc::result_out_of_range) return std::numeric_limits<std::int64_t>::max();
    return value;
}

float applicationVersion() {
    const GameApplication* app = GameApplication::sharedApplication();
    return app ? app->appVersion : 1.0f;
}

}  // namespace

// The values are positional. A null entry means that the currency has no such key, and record
// tests for it: bucks has no latest entry but is the one with a purchase name.
const ResourceEventsManager::Currency ResourceEventsManager::bucks{
    buckEventsKey,     "gaeBuckEarn", "totalBucksSpend", "totalBucksEarn", nullptr, "gaeBuckSpend_DragonPurchase",
    "userInitialBucks"};
const ResourceEventsManager::Currency ResourceEventsManager::evo{evoEventsKey,
                                                                 "gaeEvoEarn",
                                                                 "totalEvoSpend",
                                                                 "totalEvoEarn",
                                                                 "userLatestEvoMaterial",
                                                                 nullptr,
                                                                 "userInitialEvoMaterial"};
const ResourceEventsManager::Currency ResourceEventsManager::food{
    foodEventsKey, "gaeFoodEarn", "totalFoodSpend", "totalFoodEarn", "userLatestFood", nullptr, "userInitialFood"};

ResourceEventsManager* ResourceEventsManager::getInstance() {
    static ResourceEventsManager* instance = [] {
        auto* manager = new ResourceEventsManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool ResourceEventsManager::init() {
    // At creation the maps are empty; starting again from the saved stores means emptying them.
    buckEvents = {};
    evoEvents = {};
    foodEvents = {};
    inappReceipt = "0";
    inappExtraReceiptForAndroid = "0";
    // Must follow the emptying above: load adds only keys that are not there yet, so old entries
    // would otherwise win over the saved ones.
    reloadEvents();
    return true;
}

void ResourceEventsManager::record(EventStore& store, const Currency& currency, const std::string& name,
                                   const std::string& detail, const std::string& extra, int amount, bool countTotals,
                                   bool leagueEntry) {
    auto& events = store.events;
    if (countTotals) {
        // Any name other than the currency's earn name counts as spending.
        int& total = name == currency.earnName ? store.earned : store.spent;
        total = saturatingAdd(total, amount);
    }
    // Both totals are written even when this event does not count towards them, so the entries are
    // present in every saved store.
    events[currency.spendTotal] = std::to_string(store.spent);
    events[currency.earnTotal] = std::to_string(store.earned);
    events[inAppPurchaseCountKey] = std::to_string(settingsInt(inAppPurchaseCountKey));

    // A new key starts as an empty text, which storedAmount reads as 0. The name and detail are
    // joined without a separator: an entry of "30" with an amount of 5 becomes "35".
    std::string& value = events[name + detail];
    value = std::to_string(saturatingAdd(storedAmount(value), std::int64_t{amount}));

    // The null test has to come first, since comparing a string with a null pointer is undefined.
    // Two bucks purchases with detail "7" and extras "12" and "15" leave "12,15" under
    // "gaeBuckSpend_DragonPurchase_7_ID".
    if (currency.purchaseName && name == currency.purchaseName) {
        std::string listKey = name + "_" + detail + "_ID";
        auto found = events.find(listKey);
        // Looked up with find, because operator[] would create an empty entry and the list would
        // then begin with a comma.
        if (found != events.end()) {
            found->second += "," + extra;
        } else {
            events[listKey] = extra;
        }
    }

    // Written to all three stores, whichever currency is being recorded.
    events["userLatestBucks"] = "0";
    if (currency.latestEntry) events[currency.latestEntry] = "0";
    events["userLevel"] = "0";
    events[storeKeys::numberOfSessionPlayed] = std::to_string(settingsInt(storeKeys::numberOfSessionPlayed));
    events["currentAppVersion"] = reporting::fixed(applicationVersion());
    if (leagueEntry) events["totalLeagueCompleted"] = "0";
    // Every event saves and flushes the whole store, so callers need no separate save.
    save(store, currency);
}

void ResourceEventsManager::addEvent(const std::string& name, const std::string& detail, const std::string& extra,
                                     int amount) {
    record(buckEvents, bucks, name, detail, extra, amount, true, false);
}

void ResourceEventsManager::addGeneralBuckEvent(const std::string& name, const std::string& detail,
                                                const std::string& extra, int amount) {
    // Unlike addEvent, leaves the earned and spent totals alone and adds the league entry.
    record(buckEvents, bucks, name, detail, extra, amount, false, true);
}

void ResourceEventsManager::addEventForEvo(const std::string& name, const std::string& detail, const std::string& extra,
                                           int amount) {
    record(evoEvents, evo, name, detail, extra, amount, true, true);
}

void ResourceEventsManager::addGeneralEvoEvent(const std::string& name, const std::string& detail,
                                               const std::string& extra, int amount) {
    record(evoEvents, evo, name, detail, extra, amount, false, true);
}

void ResourceEventsManager::addEventForFood(const std::string& name, const std::string& detail,
                                            const std::string& extra, int amount) {
    record(foodEvents, food, name, detail, extra, amount, true, true);
}

void ResourceEventsManager::reset(EventStore& store, const Currency& currency) {
    store = {};
    if (engine::SettingsStore* target = settings()) {
        target->setString(currency.settingsKey, "");
        target->flush();
    }
    // Put in after the saved text is cleared, so the settings stay empty until the next save and
    // this entry lives in memory until then.
    store.events[currency.initialEntry] = "0";
}

void ResourceEventsManager::resetEvent() { reset(buckEvents, bucks); }
void ResourceEventsManager::resetEvoEvent() { reset(evoEvents, evo); }
void ResourceEventsManager::resetFoodEvent() { reset(foodEvents, food); }

void ResourceEventsManager::load(EventStore& store, const Currency& currency) {
    const engine::SettingsStore* source = settings();
    if (!source) return;
    for (const std::string& piece : explode(source->getString(currency.settingsKey), '#')) {
        std::vector<std::string> parts = explode(piece, '$');
        // A piece needs both a key and a value: "a$1#b#" yields only a = 1, and parts after the
        // second are ignored. emplace keeps the value of a key already in the store, so loading
        // never overwrites what was recorded.
        if (parts.size() >= 2) store.events.emplace(parts[0], parts[1]);
    }
}

void ResourceEventsManager::reloadEvents() {
    const engine::SettingsStore* source = settings();
    if (!source) return;
    if (!source->getString(buckEventsKey).empty()) loadAllBuckSpendEventsData();
    if (!source->getString(evoEventsKey).empty()) loadAllEvoSpendEventsData();
    if (!source->getString(foodEventsKey).empty()) loadAllFoodSpendEventsData();
}

void ResourceEventsManager::loadAllBuckSpendEventsData() { load(buckEvents, bucks); }
void ResourceEventsManager::loadAllEvoSpendEventsData() { load(evoEvents, evo); }
void ResourceEventsManager::loadAllFoodSpendEventsData() { load(foodEvents, food); }

void ResourceEventsManager::save(const EventStore& store, const Currency& currency) {
    engine::SettingsStore* target = settings();
    if (!target) return;
    // Replaces the saved text as a whole; the flush follows at once.
    target->setString(currency.settingsKey, storedText(store.events));
    target->flush();
}

void ResourceEventsManager::saveAllBuckSpendEventData() { save(buckEvents, bucks); }
void ResourceEventsManager::saveAllEvoSpendEventData() { save(evoEvents, evo); }
void ResourceEventsManager::saveAllFoodSpendEventData() { save(foodEvents, food); }

std::string ResourceEventsManager::storedText(const std::map<std::string, std::string>& events) {
    std::string text;
    // Gives "a$1#b$2#" for two entries, in key order and with a closing "#". Nothing is escaped,
    // so keys and values must be free of "$" and "#" to be read back as they were.
    for (const auto& [key, value] : events) text.append(key).append("$").append(value).append("#");
    return text;
}

// Searches the saved form directly, without touching the stores. The first match wins, and the
// empty result stands for a missing key as well as for a key saved with an empty value.
std::string ResourceEventsManager::valueForKey(const std::string& stored, const std::string& key) {
    for (const std::string& piece : explode(stored, '#')) {
        std::vector<std::string> parts = explode(piece, '$');
        if (parts.size() >= 2 && parts[0] == key) return parts[1];
    }
    return {};
}

std::vector<std::string> ResourceEventsManager::explode(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (c != separator) {
            current += c;
            continue;
        }
        // Empty pieces are dropped, so the closing "#" of a saved text adds nothing and "a##b"
        // gives just "a" and "b". A key with an empty value therefore splits into one part, which
        // load and valueForKey skip.
        if (!current.empty()) pieces.push_back(current);
        current.clear();
    }
    // The last piece has no separator after it and would be lost without this step.
    if (!current.empty()) pieces.push_back(current);
    return pieces;
}

bool ResourceEventsManager::hasOnlyDigit(const std::string& text) {
    // Also true for the empty text, in which no other character is found; callers that need a
    // number must test for that themselves.
    return text.find_first_not_of("0123456789") == std::string::npos;
}
