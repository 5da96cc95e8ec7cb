// ResourceEventsManager: the running ledger of how the player earned and spent bucks,
// evolution material and food, kept in the settings store until a spend report clears it.
#pragma once

#include <map>
#include <string>
#include <vector>

class ResourceEventsManager {
public:
    // The settings keys of the three stores, each saved as "key$value#" in ascending key order.
    static constexpr const char* buckEventsKey = "allBuckSpendEvents";
    static constexpr const char* evoEventsKey = "allEvoSpendEvents";
    static constexpr const char* foodEventsKey = "allFoodSpendEvents";

    // One store: its entries and the totals of this run (not read back from the settings).
    struct EventStore {
        std::map<std::string, std::string> events;
        int spent = 0;
        int earned = 0;
    };

    static ResourceEventsManager* getInstance();
    // Starts from the stores as saved: totals 0, receipts "0".
    virtual bool init();
    virtual ~ResourceEventsManager() = default;

    void addEvent(const std::string& name, const std::string& detail, const std::string& extra, int amount);
    // Records a bucks event without changing the totals.
    void addGeneralBuckEvent(const std::string& name, const std::string& detail, const std::string& extra, int amount);
    void addEventForEvo(const std::string& name, const std::string& detail, const std::string& extra, int amount);
    // Records an evolution-material event without changing the totals.
    void addGeneralEvoEvent(const std::string& name, const std::string& detail, const std::string& extra, int amount);
    void addEventForFood(const std::string& name, const std::string& detail, const std::string& extra, int amount);

    // Each empties one store and its saved text; the store then holds only its initial entry
    // ("userInitialBucks" and the like = "0"), in memory until the next save.
    void resetEvent();
    void resetEvoEvent();
    void resetFoodEvent();

    void reloadEvents();
    void loadAllBuckSpendEventsData();
    void loadAllEvoSpendEventsData();
    void loadAllFoodSpendEventsData();
    void saveAllBuckSpendEventData();
    void saveAllEvoSpendEventData();
    void saveAllFoodSpendEventData();

    // The value of the first "key$value" piece with that key in a saved text, or "".
    static std::string valueForKey(const std::string& stored, const std::string& key);
    // The non-empty pieces between the separators: "a##b#" gives a, b.
    static std::vector<std::string> explode(const std::string& text, char separator);
    // True when no character is outside 0–9 (so also for the empty text).
    static bool hasOnlyDigit(const std::string& text);
    // The saved form of a store's entries.
    static std::string storedText(const std::map<std::string, std::string>& events);
    void sendDataToFireBase() {}

    // Purchase receipts, kept in memory only.
    void setInappReciept(const std::string& receipt) { inappReceipt = receipt; }
    const std::string& getInappReciept() const { return inappReceipt; }
    void setInappExtraRecieptForAndroid(const std::string& receipt) { inappExtraReceiptForAndroid = receipt; }
    const std::string& getInappExtraRecieptForAndroid() const { return inappExtraReceiptForAndroid; }

    EventStore buckEvents;
    EventStore evoEvents;
    EventStore foodEvents;
    std::string inappReceipt = "0";
    std::string inappExtraReceiptForAndroid = "0";

private:
    // What tells one currency's events apart.
    struct Currency {
        const char* settingsKey;
        const char* earnName;
        const char* spendTotal;
        const char* earnTotal;
        const char* latestEntry;   // besides "userLatestBucks"; null for bucks
        const char* purchaseName;  // the event whose extra texts are listed; bucks only
        const char* initialEntry;
    };
    static const Currency bucks, evo, food;

    void record(EventStore& store, const Currency& currency, const std::string& name, const std::string& detail,
                const std::string& extra, int amount, bool countTotals, bool leagueEntry);
    void load(EventStore& store, const Currency& currency);
    void save(const EventStore& store, const Currency& currency);
    void reset(EventStore& store, const Currency& currency);
};
