// Remote values with their defaults, the ad search order, and analytics event routing.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "game/FakeHost.h"
#include "game/services/TagManager.h"
#include "game/services/ZEMAFirebaseManager.h"

namespace {

// Leading space and one sign are accepted, and parsing stops at the first character that is no
// digit, so "12abc" gives 12. Text without a digit after the optional sign gives nullopt, as does
// a number beyond int: 2147483647 still parses, 99999999999 is refused rather than clamped.
TEST(RemoteValues, LeadingIntegers) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"25", 25},
        {" 25", 25},
        {"-5", -5},
        {"+7", 7},
        {"12abc", 12},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"99999999999", std::nullopt},
        {"2147483647", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(TagManager::parseLeadingInt(c.text), c.expected) << c.text;
}

class RemoteConfig : public engine::testing::HeadlessTest {
protected:
    void SetUp() override {
        auto fake = std::make_unique<gametest::FakeHost>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The fake is installed before init() runs.
        host = fake.get();
        runtime.setHost(std::move(fake));
        ZEMAFirebaseManager::sharedManager()->init();
    }
    // Not owned: the runtime holds the fake, so this pointer must not be deleted or used once the
    // host is replaced.
    gametest::FakeHost* host = nullptr;
};

TEST_F(RemoteConfig, GettersFallBackToTheirDefaults) {
    EXPECT_EQ(TagManager::getAdShowSchudleTime(), 10);
    host->remote["adShowSchudleTime"] = "25";
    EXPECT_EQ(TagManager::getAdShowSchudleTime(), 25);
    // Text without a leading number counts like a missing value, so the getter returns to 10. No
    // init() is needed between changes, since the getters look the value up when called.
    host->remote["adShowSchudleTime"] = "soon";
    EXPECT_EQ(TagManager::getAdShowSchudleTime(), 10);
    EXPECT_EQ(TagManager::getExitType(), 2);
    EXPECT_EQ(TagManager::getAdViewType(), 2);
    EXPECT_EQ(TagManager::getWinningScore(), 1);
    // The flag compares exactly: "True" with a capital is false.
    host->remote["isAppodealActive"] = "True";
    EXPECT_FALSE(TagManager::getIsAppodealActive());
    host->remote["isAppodealActive"] = "true";
    EXPECT_TRUE(TagManager::getIsAppodealActive());
}

TEST_F(RemoteConfig, SearchOrderFromTheRemoteValue) {
    EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->adSearchOrder, (std::vector<int>{401, 301}));
    struct Case {
        const char* remote;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"301,401,101", {301, 401, 101}}, {"", {401, 301}}, {"abc", {401, 301}},
        {"401,,x,301", {401, 301}},       {" 201", {201}},
    };
    // Each call rebuilds the whole order. Empty and non-numeric pieces are dropped, so
    // "401,,x,301" becomes 401, 301; the default comes back when no number is left.
    for (const Case& c : cases) {
        host->remote["adSearchOrder2"] = c.remote;
        ZEMAFirebaseManager::sharedManager()->onRemoteFetchCompleted(false);
        EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->adSearchOrder, c.expected) << c.remote;
    }
}

TEST_F(RemoteConfig, AnalyticsServiceChoosesTheTrackers) {
    struct Case {
        const char* service;
        std::size_t firebase, tracker;
    };
    const Case cases[] = {{"", 1, 1}, {"0", 1, 1}, {"1", 1, 0}, {"2", 0, 1}, {"3", 0, 0}};
    for (const Case& c : cases) {
        // Recorded calls pile up in the fake, so without this the counts would include earlier
        // rows.
        host->calls.clear();
        host->remote["AnalyticsService"] = c.service;
        ZEMAFirebaseManager::sharedManager()->sendAnalyticsEvent("GameApplication", "Start_Game", "label_0", 10);
        auto firebase = host->callsTo("logAnalyticEvent");
        EXPECT_EQ(firebase.size(), c.firebase) << c.service;
        EXPECT_EQ(host->callsTo("sendGoogleAnalyticsEvent").size(), c.tracker) << c.service;
        if (!firebase.empty()) {
            EXPECT_EQ(firebase[0].className, "FirebaseManager");
            // The JNI form of three Strings and an int returning void; the arguments below must
            // match it in order and type.
            EXPECT_EQ(firebase[0].signature, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
            EXPECT_EQ(firebase[0].args, (engine::HostArgs{std::string("GameApplication"), std::string("Start_Game"),
                                                          std::string("label_0"), 10}));
        }
    }
}

}  // namespace
