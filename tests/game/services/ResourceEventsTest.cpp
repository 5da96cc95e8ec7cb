// Resource events: the stored form of the three stores, loading with its skipped pieces, the
// totals, the purchase list, the resets with their initial entry, and the text helpers.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "game/GameFixture.h"
#include "game/app/Constants.h"
#include "game/services/ResourceEventsManager.h"

namespace {

using Events = std::map<std::string, std::string>;

TEST(ResourceEventText, ExplodeDropsEmptyPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // Dropping empty pieces matters for the stored form, which ends in "#": "a$1#b$2#" must not
    // produce a third, empty event. The "$" is left alone here.
    const Case cases[] = {
        {"a##b#", {"a", "b"}}, {"", {}}, {"###", {}}, {"abc", {"abc"}}, {"#a", {"a"}}, {"a$1#b$2", {"a$1", "b$2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ResourceEventsManager::explode(c.text, '#'), c.pieces) << c.text;
}

TEST(ResourceEventText, ValueForKeyAndDigits) {
    struct Case {
        const char* stored;
        const char* key;
        const char* value;
    };
    // The first match wins, so "a$1#a$2#" gives 1, and a piece without "$" is passed over even if
    // it equals the key. A missing key and an empty value both return empty text, so a caller
    // cannot tell them apart.
    const Case cases[] = {
        {"a$1#b$2#", "b", "2"}, {"a$1#b$2#", "c", ""}, {"a$1#a$2#", "a", "1"},
        {"b#b$3#", "b", "3"},   {"a$#b$2#", "a", ""},  {"", "a", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourceEventsManager::valueForKey(c.stored, c.key), c.value) << c.stored << " " << c.key;

    // Empty text passes as well, so a caller that needs a number has to check for it separately.
    for (const char* digits : {"0", "0123456789", ""}) EXPECT_TRUE(ResourceEventsManager::hasOnlyDigit(digits));
    // The last entry is a digit outside ASCII; its UTF-8 bytes do not count as digits.
    for (const char* other : {"-1", "1.5", "12a", " 1", "١"}) EXPECT_FALSE(ResourceEventsManager::hasOnlyDigit(other));
}

class ResourceEvents : public gametest::GameTest {
protected:
    ResourceEvents() {
        // These two values return in the stored text as currentAppVersion$1.200000 and
        // numberOfSessionPlayed$4.
        app.appVersion = 1.2f;
        settings().setInt(storeKeys::numberOfSessionPlayed, 4);
        manager = ResourceEventsManager::getInstance();
        // Loads the three stores from the settings. Tests call it again to read text they placed
        // there or to imitate a restart.
        manager->init();
    }
    // Reads the saved text, which can differ from the events in memory, for instance right after a
    // reset.
    std::string stored(const char* key) { return settings().getString(key); }
    ResourceEventsManager* manager = nullptr;
};

TEST_F(ResourceEvents, StoredFormIsKeyDollarValueHashInKeyOrder) {
    // The input is out of order on purpose. Each entry, the last included, ends in "#".
    EXPECT_EQ(ResourceEventsManager::storedText({{"totalBucksEarn", "40"}, {"gaeBuckEarn", "40"}}),
              "gaeBuckEarn$40#totalBucksEarn$40#");
    EXPECT_EQ(ResourceEventsManager::storedText({}), "");
}

TEST_F(ResourceEvents, DragonPurchasesAddUpAndListTheirExtras) {
    // Name and item are joined directly for the amount, 5 + 5 = 10, while the extras 17 and 18 are
    // collected under a second key ending in "_ID". In the text below, "PurchaseBox" precedes
    // "Purchase_Box" because "B" sorts before the underscore.
    manager->addEvent("gaeBuckSpend_DragonPurchase", "Box", "17", 5);
    manager->addEvent("gaeBuckSpend_DragonPurchase", "Box", "18", 5);
    EXPECT_EQ(stored(ResourceEventsManager::buckEventsKey),
              "currentAppVersion$1.200000#gaeBuckSpend_DragonPurchaseBox$10#gaeBuckSpend_DragonPurchase_Box_ID$17,18#"
              "numberOfSessionPlayed$4#totalBucksEarn$0#totalBucksSpend$10#totalInAppPurchaseCount$0#"
              "userLatestBucks$0#userLevel$0#");
}

TEST_F(ResourceEvents, EarningsAndSpendingsGoToTheirTotals) {
    // Set after init() and still reported as 2, so the count is read when an event is added.
    settings().setInt("totalInAppPurchaseCount", 2);
    manager->addEvent("gaeBuckEarn", "", "", 40);
    manager->addEvent("gaeBuckSpend_Hint", "", "", 3);
    // The general variant records its own entry but leaves the totals alone: totalBucksEarn stays
    // 40, not 49.
    manager->addGeneralBuckEvent("gaeBuckEarn", "Gift", "", 9);
    const Events& bucks = manager->buckEvents.events;
    EXPECT_EQ(bucks.at("totalBucksEarn"), "40");
    EXPECT_EQ(bucks.at("totalBucksSpend"), "3");
    EXPECT_EQ(bucks.at("gaeBuckEarnGift"), "9");
    EXPECT_EQ(bucks.at("totalInAppPurchaseCount"), "2");
    EXPECT_EQ(bucks.at("totalLeagueCompleted"), "0") << "the general event adds it";

    manager->addEventForEvo("gaeEvoEarn", "", "", 5);
    manager->addEventForEvo("gaeEvoSpend", "Fusion", "", 2);
    // Adds to the same entry as the line above, 2 + 1 = 3, yet totalEvoSpend remains 2.
    manager->addGeneralEvoEvent("gaeEvoSpend", "Fusion", "", 1);
    manager->addEventForFood("gaeFoodSpend", "Feed", "", 6);
    const Events& evo = manager->evoEvents.events;
    EXPECT_EQ(evo.at("totalEvoEarn"), "5");
    EXPECT_EQ(evo.at("totalEvoSpend"), "2");
    EXPECT_EQ(evo.at("gaeEvoSpendFusion"), "3");
    EXPECT_EQ(evo.at("userLatestEvoMaterial"), "0");
    EXPECT_EQ(evo.at("totalLeagueCompleted"), "0");
    EXPECT_EQ(evo.count("totalBucksSpend"), 0u);
    const Events& food = manager->foodEvents.events;
    EXPECT_EQ(food.at("totalFoodSpend"), "6");
    EXPECT_EQ(food.at("userLatestFood"), "0");
    EXPECT_EQ(food.count("userLatestEvoMaterial"), 0u);
    // Adding an event also saves the store, so text and memory agree afterwards.
    EXPECT_EQ(stored(ResourceEventsManager::foodEventsKey), ResourceEventsManager::storedText(food));
}

TEST_F(ResourceEvents, LoadingSkipsPiecesWithoutADollarAndKeepsTheFirstOfAKey) {
    // Piece by piece: "broken" has no "$", "$5" has no key and "c$" no value, so all three are
    // skipped. "b$2$extra" keeps just the 2, and "a$9" loses to the earlier "a$1".
    settings().setString(ResourceEventsManager::buckEventsKey, "a$1#broken#b$2$extra#a$9#$5#c$#totalBucksSpend$50#");
    settings().setString(ResourceEventsManager::evoEventsKey, "x$7#");
    manager->init();
    EXPECT_EQ(manager->buckEvents.events, (Events{{"a", "1"}, {"b", "2"}, {"totalBucksSpend", "50"}}));
    EXPECT_EQ(manager->evoEvents.events, (Events{{"x", "7"}}));
    EXPECT_TRUE(manager->foodEvents.events.empty());

    // The totals start at 0 whatever the store says; a stored amount adds up, other text counts 0.
    settings().setString(ResourceEventsManager::buckEventsKey, "xy$7#xz$abc#");
    manager->init();
    manager->addEvent("x", "y", "", 3);
    manager->addEvent("x", "z", "", 3);
    // The joined name "xy" meets the stored entry, 7 + 3 = 10, while "abc" counts as 0 and gives
    // 3. Both amounts count as spending, hence the total of 6.
    EXPECT_EQ(manager->buckEvents.events.at("xy"), "10");
    EXPECT_EQ(manager->buckEvents.events.at("xz"), "3");
    EXPECT_EQ(manager->buckEvents.events.at("totalBucksSpend"), "6");
}

TEST_F(ResourceEvents, ResetsEmptyTheSavedTextAndLeaveTheInitialEntryInMemory) {
    // Member pointers let one loop run the same steps on all three stores; this works because the
    // add methods share one signature and so do the resets.
    struct Case {
        void (ResourceEventsManager::*add)(const std::string&, const std::string&, const std::string&, int);
        void (ResourceEventsManager::*reset)();
        ResourceEventsManager::EventStore ResourceEventsManager::*store;
        const char* key;
        const char* initial;
    };
    const Case cases[] = {
        {&ResourceEventsManager::addEvent, &ResourceEventsManager::resetEvent, &ResourceEventsManager::buckEvents,
         ResourceEventsManager::buckEventsKey, "userInitialBucks"},
        {&ResourceEventsManager::addEventForEvo, &ResourceEventsManager::resetEvoEvent,
         &ResourceEventsManager::evoEvents, ResourceEventsManager::evoEventsKey, "userInitialEvoMaterial"},
        {&ResourceEventsManager::addEventForFood, &ResourceEventsManager::resetFoodEvent,
         &ResourceEventsManager::foodEvents, ResourceEventsManager::foodEventsKey, "userInitialFood"},
    };
    for (const Case& c : cases) {
        (manager->*c.add)("spend", "", "", 4);
        (manager->*c.reset)();
        // A reference, not a copy, so the checks look at the manager's live store.
        const ResourceEventsManager::EventStore& store = manager->*c.store;
        EXPECT_EQ(stored(c.key), "") << c.key;
        EXPECT_EQ(store.events, (Events{{c.initial, "0"}})) << c.key;
        // The running total restarts together with the entries; otherwise the next event would
        // bring the old 4 back into the total.
        EXPECT_EQ(store.spent, 0);

        (manager->*c.add)("spend", "", "", 1);
        EXPECT_EQ(ResourceEventsManager::valueForKey(stored(c.key), c.initial), "0") << "saved with the next event";
        // 1 rather than 5: the amount from before the reset is gone.
        EXPECT_EQ(ResourceEventsManager::valueForKey(stored(c.key), "spend"), "1");
    }
}

TEST_F(ResourceEvents, StoresSurviveARestartAndReceiptsDoNot) {
    manager->addEvent("gaeBuckEarn", "", "", 40);
    manager->setInappReciept("receipt");
    manager->setInappExtraRecieptForAndroid("extra");
    EXPECT_EQ(manager->getInappReciept(), "receipt");
    EXPECT_EQ(manager->getInappExtraRecieptForAndroid(), "extra");
    // A copy, because init() reloads the store that it is compared with.
    Events before = manager->buckEvents.events;

    manager->init();
    EXPECT_EQ(manager->buckEvents.events, before);
    // The entries return from the settings, but the running total does not: it is 0 although the
    // saved text holds 40.
    EXPECT_EQ(manager->buckEvents.earned, 0);
    // "0" stands for no receipt.
    EXPECT_EQ(manager->getInappReciept(), "0");
    EXPECT_EQ(manager->getInappExtraRecieptForAndroid(), "0");
}

TEST_F(ResourceEvents, HugeAmountsSaturateInsteadOfOverflowing) {
    // The stored number has 23 digits, more than a long long can hold. It is read as LLONG_MAX,
    // and adding INT_MAX to it must leave it there.
    settings().setString(ResourceEventsManager::buckEventsKey, "big$99999999999999999999999#");
    manager->init();
    manager->addEvent("b", "ig", "", INT_MAX);
    manager->addEvent("spend", "", "", INT_MAX);
    manager->addEvent("spend", "", "", INT_MAX);
    // The total stops at INT_MAX after three such amounts, while a single entry is wider and holds
    // 2 * INT_MAX exactly. The 2LL below keeps the expected product from overflowing int.
    EXPECT_EQ(manager->buckEvents.events.at("totalBucksSpend"), std::to_string(INT_MAX));
    EXPECT_EQ(manager->buckEvents.events.at("spend"), std::to_string(2LL * INT_MAX));
    EXPECT_EQ(manager->buckEvents.events.at("big"), std::to_string(LLONG_MAX));
}

}  // namespace
