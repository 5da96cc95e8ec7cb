// Server reports: the query texts and URLs as plain functions (keys, number formats, paid
// paths, encoding of outside text), and real requests to a loopback server (what leaves the
// device, what does not, the answer in the log, the event stores cleared by name).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/HttpGameFixture.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/services/ResourceEventsManager.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMANetworking.h"

namespace {

using reporting::ReportFacts;
using reporting::Sender;

// Ends with a slash because the report path is appended directly.
constexpr const char* base = "https://reports.example/tello/";

// The facts of the rewarded-video example: session 3, version 1.2, 40 seconds in.
ReportFacts exampleFacts() {
    ReportFacts facts;
    facts.baseUrl = base;
    facts.udid = "device-1";
    facts.appVersion = 1.2f;
    // Now minus session start is 1000 - 960 = 40, the value expected under the timestamp keys. The
    // activity text reports one more, 41. Fields not set here keep their defaults, which appear as
    // 0 or empty text in the expected strings.
    facts.now = 1000;
    facts.sessionStart = 960;
    facts.sessionCount = 3;
    facts.userDomain = 2;
    facts.firstPlayTime = 500;
    return facts;
}

std::string decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign; a shorter tail is copied
        // unchanged. With the loop's own step, i moves three characters on, past the whole escape.
        // std::stoi throws if the two characters are not hexadecimal.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The query of a URL as pairs, split at "&" and at the first "=", values decoded.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // Without a "?" find returns npos, and npos + 1 wraps to 0, so the whole text is taken as the
    // query.
    std::string query = url.substr(url.find('?') + 1);
    for (const std::string& piece : GameApplication::componentsSeparatedByWord(query, "&")) {
        auto at = piece.find('=');
        // Decoding comes after the split, so an encoded "&" or "=" stays inside its value instead
        // of making a new pair. A piece without "=" becomes a key with an empty value.
        pairs.emplace_back(piece.substr(0, at), at == std::string::npos ? "" : decoded(piece.substr(at + 1)));
    }
    return pairs;
}

// Keeps URL order and duplicates, so comparing the result with a full list also reveals an extra,
// missing or moved key.
std::vector<std::string> keysOf(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<std::string> keys;
    keys.reserve(pairs.size());
    for (const auto& pair : pairs) keys.push_back(pair.first);
    return keys;
}

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& key) {
    for (const auto& pair : pairs)
        if (pair.first == key) return pair.second;
    // A marker instead of empty text, so that a missing key is told apart from a key with no
    // value.
    return "<absent>";
}

// Only printable ASCII without the characters that would end or split a URL part.
bool wellFormed(const std::string& url) {
    for (char c : url) {
        // The cast makes bytes from 0x80 up compare as large numbers even where char is signed.
        // The lower limit rejects spaces and line ends, the upper one DEL and raw UTF-8 bytes.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '#') return false;
    }
    return true;
}

TEST(ReportText, RewardedVideoExampleComesOutExactly) {
    // The seven flags are printed in field order. The last one is set, so the 40 seconds go under
    // adshow_complete_timestamp, and its source key is the literal "0", which gives "0=Hint".
    EXPECT_EQ(reporting::adStatusText(exampleFacts(), 2, {0, 0, 0, 0, 0, 0, 1}, "Hint"),
              "total_session=3&total_ad_show=2&request_sent=0&adload_complete=0&adload_failed=0&ad_show=0&ad_cross=0&"
              "ad_click=0&adshow_complete=1&country=0&0=Hint&os_version=1.2&appversion=1.2&user_bucks=0&user_coins=0&"
              "user_foods=0&user_level=0&adshow_complete_timestamp=40&c1=0");
}

TEST(ReportText, RewardedVideoKeysFollowTheFirstFlagSet) {
    struct Case {
        reporting::AdFlags flags;
        const char* time;
        const char* source;
    };
    // When two flags are set, the earlier field decides: ad_show wins over adshow_complete. A flag
    // counts as set just when it equals 1, so the 2 in the last row is passed over and the final
    // flag chooses the keys. With no flag set, the time goes under request_sent_timestamp and the
    // source under "0".
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0}, "request_sent_timestamp", "adrequest_source"},
        {{0, 1, 0, 0, 0, 0, 0}, "adload_complete_timestamp", "0"},
        {{0, 0, 1, 0, 0, 0, 0}, "adload_complete_timestamp", "0"},
        {{0, 0, 0, 1, 0, 0, 0}, "ad_show_timestamp", "adshow_source"},
        {{0, 0, 0, 0, 1, 0, 0}, "ad_cross_timestamp", "0"},
        {{0, 0, 0, 0, 0, 1, 0}, "ad_click_timestamp", "0"},
        {{0, 0, 0, 0, 0, 0, 1}, "adshow_complete_timestamp", "0"},
        {{0, 0, 0, 0, 0, 0, 0}, "request_sent_timestamp", "0"},
        {{0, 0, 0, 1, 0, 0, 1}, "ad_show_timestamp", "adshow_source"},
        {{2, 0, 0, 0, 0, 0, 1}, "adshow_complete_timestamp", "0"},
    };
    for (const Case& c : cases) {
        std::string text = reporting::adStatusText(exampleFacts(), 0, c.flags, "src");
        auto pairs = queryPairs("?" + text);
        // The chosen keys are checked twice, in the finished text and in the function that selects
        // them, so the two cannot drift apart.
        EXPECT_EQ(valueOf(pairs, c.time), "40") << text;
        EXPECT_EQ(valueOf(pairs, c.source), "src") << text;
        EXPECT_EQ(reporting::adStatusKeys(c.flags), (reporting::TimeAndSourceKeys{c.time, c.source}));
    }
}

TEST(ReportText, CrossPromotionKeysIgnoreStoreAndGameOpen) {
    struct Case {
        reporting::CrossPromoFlags flags;
        const char* time;
        const char* source;
    };
    // The fifth and sixth flags alone give the same keys as no flag at all: ad_start_timestamp
    // with source key "0", not the ad_start_source of a real start. Next to install_clicked, the
    // sixth flag changes nothing.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0}, "ad_start_timestamp", "ad_start_source"},
        {{0, 1, 0, 0, 0, 0}, "ad_closed_timestamp", "0"},
        {{0, 0, 1, 0, 0, 0}, "adshow_complete_timestamp", "adshow_complete_source"},
        {{0, 0, 0, 1, 0, 1}, "install_clicked_timestamp", "0"},
        {{0, 0, 0, 0, 1, 0}, "ad_start_timestamp", "0"},
        {{0, 0, 0, 0, 0, 1}, "ad_start_timestamp", "0"},
        {{0, 0, 0, 0, 0, 0}, "ad_start_timestamp", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reporting::crossPromoKeys(c.flags), (reporting::TimeAndSourceKeys{c.time, c.source}));

    // A flag ignored for the keys is still reported: game_open=1 appears although install_clicked
    // decides the timestamp. The source "0" under the key "0" yields "0=0".
    EXPECT_EQ(reporting::crossPromoText(exampleFacts(), 4, {0, 0, 0, 1, 0, 1}, "0"),
              "total_session=3&total_ad_show=4&ad_start=0&ad_closed=0&adshow_complete=0&install_clicked=1&"
              "store_open=0&game_open=1&country=0&language=0&0=0&os_version=1.2&appversion=1.2&user_bucks=0&"
              "user_coins=0&user_foods=0&user_level=0&install_clicked_timestamp=40");
}

TEST(ReportText, CurrentStatusBattleAndActivity) {
    ReportFacts facts = exampleFacts();
    facts.deviceName = "Pixel";
    facts.osVersion = "14";
    facts.windowWidth = 720;
    facts.windowHeight = 1280;
    // The app version is written here with six decimals, 1.200000, unlike the short 1.2 of the ad
    // reports, and so is the window size in c9. The unset language leaves "Language=" with nothing
    // after it, yet the key stays.
    EXPECT_EQ(reporting::currentStatusText(facts),
              "Play_Start_Date=500&Last_Played=1000&Total_Sessions=3&Last_Purchase_Time=0&Last_Purchase_Item=0&"
              "Last_Purchase_Price=0&User_Level=0&User_Coins=0&User_Foods=0&User_Bucks=0&User_Energy=0&Country=0&"
              "Language=&Currency=0&c1=0&c2=0&c3=0&c4=0&c5=Pixel&c6=14&c7=1.200000&c8=0&c9=720.000000,1280.000000&"
              "domain_id=2");

    facts.appVersion = 1.25f;
    facts.adsImpression = 4;
    // Here "-quorvanta-" stands between name and value and "-zema-" between pairs. The event name
    // itself becomes a key, holding 41. Its space is still present at this stage; senderUrl
    // removes it later. The version uses the short format, hence 1.25.
    EXPECT_EQ(reporting::activityText(facts, "Level Won"),
              "Session_Start_Time-quorvanta-960-zema-Last_Played-quorvanta-1000-zema-Level Won-quorvanta-41-zema-"
              "userLevel-quorvanta-0-zema-User_Coins-quorvanta-0-zema-User_Foods-quorvanta-0-zema-User_Bucks-"
              "quorvanta-0-zema-User_DomainId-quorvanta-2-zema-currentAppVersion-quorvanta-1.25-zema-AdsImpression-"
              "quorvanta-4");
    EXPECT_TRUE(reporting::sendsActivity(0));
    // Session number 5 is the last one accepted; counted from 0, that makes six sessions.
    EXPECT_TRUE(reporting::sendsActivity(5));
    EXPECT_FALSE(reporting::sendsActivity(6));
}

TEST(ReportText, BattleSummaryGoesToC2OnAWinElseToC3OnALoss) {
    struct Case {
        int losses, wins;
        const char* middle;
    };
    // A single win is enough for c2, even beside two losses. c3 needs losses without a win, and
    // with neither, c1 is followed directly by c4.
    const Case cases[] = {
        {2, 0, "&c1=1.2&c3=0_0.000000_0.000000&c4=500"},
        {2, 1, "&c1=1.2&c2=0_0.000000_0.000000&c4=500"},
        {0, 0, "&c1=1.2&c4=500"},
    };
    for (const Case& c : cases) {
        // The 3 passed here is the attempt number, which is not derived from losses and wins.
        // Total_Sessions is also 3, but it comes from the facts.
        std::string text = reporting::battleText(exampleFacts(), 3, c.losses, c.wins);
        EXPECT_EQ(text,
                  "Total_Sessions=3&Attempt=3&Loose=" + std::to_string(c.losses) + "&Win=" + std::to_string(c.wins) +
                      "&User_Level=0&User_Coins=0&User_Foods=0&User_Bucks=0&User_Energy=0&Domain_Id=2" + c.middle);
    }
}

TEST(ReportText, NumberFormats) {
    // Six significant digits with trailing zeros dropped, as a default C++ stream prints them:
    // 1234567 needs seven digits and so turns into 1.23457e+06.
    const std::pair<float, const char*> general[] = {
        {1.0f, "1"}, {1.25f, "1.25"}, {1.2f, "1.2"}, {10.5f, "10.5"}, {1234567.0f, "1.23457e+06"}, {-2.5f, "-2.5"},
    };
    for (const auto& [value, text] : general) EXPECT_EQ(reporting::toString(value), text);
    EXPECT_EQ(reporting::fixed(1.25), "1.250000");
    // 1.2f is slightly more than 1.2 when widened to double, but the difference lies beyond the
    // sixth decimal and is rounded away.
    EXPECT_EQ(reporting::fixed(1.2f), "1.200000");
    EXPECT_EQ(reporting::fixed(0.0), "0.000000");
}

TEST(ReportUrl, PathsAndPaidPaths) {
    struct Case {
        Sender sender;
        const char* unpaid;
        const char* paid;
        const char* rest;
    };
    // The two ad reports use one path for paid and unpaid users; the other three switch. The
    // number 5 travels as adid, Battle_Id or numberOfSessionPlayed depending on the sender, and
    // the current status leaves it out.
    const Case cases[] = {
        {Sender::AdStatus, "rewarded_ad_status", "rewarded_ad_status", "&adid=5&t=1"},
        {Sender::CrossPromoAdStatus, "cross_promo_ad_status", "cross_promo_ad_status", "&adid=5&t=1"},
        {Sender::CurrentStatus, "send_unpaid_user_current_status", "send_paid_user_current_status", "&t=1"},
        {Sender::BattleStatus, "send_unpaid_user_battle_status", "send_paid_user_battle_status", "&Battle_Id=5&t=1"},
        {Sender::Activity, "send_unpaid_user_session_activity", "send_paid_user_session_activity",
         "&numberOfSessionPlayed=5&data=t-quorvanta-1"},
    };
    for (const Case& c : cases) {
        // Activity text is one value placed after "data=", while the other senders append
        // ready-made key=value pairs, so the sample has to differ.
        std::string text = c.sender == Sender::Activity ? "t-quorvanta-1" : "t=1";
        EXPECT_EQ(reporting::senderUrl(c.sender, base, false, "u", 5, text),
                  std::string(base) + c.unpaid + "?udid=u" + c.rest);
        EXPECT_EQ(reporting::senderUrl(c.sender, base, true, "u", 5, text),
                  std::string(base) + c.paid + "?udid=u" + c.rest);
        // The id "0" stands for no device id. An empty URL tells the caller that there is nothing
        // to send, whatever the sender.
        EXPECT_EQ(reporting::senderUrl(c.sender, base, false, "0", 5, text), "") << c.unpaid;
    }
}

TEST(ReportUrl, SpacesAreRemovedFromTheParameterText) {
    // The empty braces set all flags to zero, so the source falls under the key "0".
    std::string url = reporting::senderUrl(Sender::AdStatus, base, false, "u", 1,
                                           reporting::adStatusText(exampleFacts(), 1, {}, "Daily Hint"));
    EXPECT_NE(url.find("&0=DailyHint&"), std::string::npos) << url;
    // Spaces vanish from keys, values and the end alike, while "&" and "=" remain as separators.
    // senderUrl therefore cannot encode a status text itself; outside values must be encoded when
    // that text is built.
    EXPECT_EQ(reporting::senderUrl(Sender::CurrentStatus, base, false, "u", 0, "a=1 2& b=3 "),
              std::string(base) + "send_unpaid_user_current_status?udid=u&a=12&b=3");
    EXPECT_EQ(reporting::senderUrl(Sender::Activity, base, false, "u", 2, "Level Won-quorvanta-3"),
              std::string(base) +
                  "send_unpaid_user_session_activity?udid=u&numberOfSessionPlayed=2&data=LevelWon-"
                  "quorvanta-3");
}

TEST(ReportUrl, SpendReportJoinsTheEventsInKeyOrder) {
    // With no events the URL is still built and ends in an empty "data=". The empty result belongs
    // to a device id of "0", as the last check shows.
    EXPECT_EQ(reporting::spendReportUrl(base, "send_unpaid_user_allBuckSpendEvents_battle", "u", 3, {}),
              std::string(base) + "send_unpaid_user_allBuckSpendEvents_battle?udid=u&totalLeagueCompleted=3&data=");
    // "a x" is listed second but comes out first because the events are sorted by key. Spaces go
    // from keys and values, and an empty value keeps its separator, so "c" ends in "-quorvanta-".
    EXPECT_EQ(reporting::spendDataText({{"b", "2"}, {"a x", "1 0"}, {"c", ""}}),
              "ax-quorvanta-10-zema-b-quorvanta-2-zema-c-quorvanta-");
    EXPECT_EQ(reporting::spendReportUrl(base, "send_unpaid_user_allBuckSpendEvents_battle", "0", 3, {{"a", "1"}}), "");
}

TEST(ReportUrl, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(reporting::percentEncode("AZaz09-._~"), "AZaz09-._~");
    // A space becomes %20 and a plus sign %2B, which matters because many servers read a bare plus
    // in a query as a space. The percent sign is encoded too, so existing text cannot pass for an
    // escape.
    EXPECT_EQ(reporting::percentEncode("a b&c=d#e?f/g%h+"), "a%20b%26c%3Dd%23e%3Ff%2Fg%25h%2B");
    // Encoding works byte by byte: one emoji of four UTF-8 bytes gives four escapes.
    EXPECT_EQ(reporting::percentEncode("\xF0\x9F\x98\x80"), "%F0%9F%98%80");
    // Spaces are removed before encoding, so no %20 is left in the value.
    EXPECT_EQ(reporting::queryValue("Daily Hint&"), "DailyHint%26");
}

TEST(ReportUrl, OutsideTextCannotChangeTheUrlsStructure) {
    // Each value holds characters with a meaning in URLs. Unencoded, "en&c1=9" would add a second
    // c1 pair, and "#" would cut off the rest of the query as a fragment.
    ReportFacts facts = exampleFacts();
    facts.udid = "ab&c=d#e f";
    facts.deviceName = "Pixel 7 & Co#1=?";
    facts.osVersion = "14 \xF0\x9F\x98\x80";
    facts.language = "en&c1=9";
    std::string url =
        reporting::senderUrl(Sender::CurrentStatus, base, false, facts.udid, 0, reporting::currentStatusText(facts));
    EXPECT_TRUE(wellFormed(url)) << url;
    EXPECT_EQ(url.substr(0, url.find('?')), std::string(base) + "send_unpaid_user_current_status");
    auto pairs = queryPairs(url);
    // The full list is compared rather than single keys, since a leaked "&" would show up as an
    // additional entry.
    EXPECT_EQ(keysOf(pairs), (std::vector<std::string>{"udid",
                                                       "Play_Start_Date",
                                                       "Last_Played",
                                                       "Total_Sessions",
                                                       "Last_Purchase_Time",
                                                       "Last_Purchase_Item",
                                                       "Last_Purchase_Price",
                                                       "User_Level",
                                                       "User_Coins",
                                                       "User_Foods",
                                                       "User_Bucks",
                                                       "User_Energy",
                                                       "Country",
                                                       "Language",
                                                       "Currency",
                                                       "c1",
                                                       "c2",
                                                       "c3",
                                                       "c4",
                                                       "c5",
                                                       "c6",
                                                       "c7",
                                                       "c8",
                                                       "c9",
                                                       "domain_id"}));
    // The device id keeps its space and is just encoded, whereas the device name below loses its
    // spaces first.
    EXPECT_EQ(valueOf(pairs, "udid"), "ab&c=d#e f");
    EXPECT_EQ(valueOf(pairs, "c5"), "Pixel7&Co#1=?");
    EXPECT_EQ(valueOf(pairs, "c6"), "14\xF0\x9F\x98\x80");
    EXPECT_EQ(valueOf(pairs, "Language"), "en&c1=9");

    std::string ad = reporting::senderUrl(Sender::AdStatus, base, false, facts.udid, 1,
                                          reporting::adStatusText(facts, 1, {1, 0, 0, 0, 0, 0, 0}, "a&c1=9#x y"));
    EXPECT_TRUE(wellFormed(ad)) << ad;
    auto adPairs = queryPairs(ad);
    EXPECT_EQ(valueOf(adPairs, "adrequest_source"), "a&c1=9#xy");
    auto keys = keysOf(adPairs);
    // The source text contains "&c1=9"; a count of one shows that it stayed inside
    // adrequest_source and that the report's own c1 is the sole one.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "c1"), 1);

    std::string activity =
        reporting::senderUrl(Sender::Activity, base, false, facts.udid, 2, reporting::activityText(facts, "Won & #1"));
    EXPECT_TRUE(wellFormed(activity)) << activity;
    auto activityPairs = queryPairs(activity);
    EXPECT_EQ(keysOf(activityPairs), (std::vector<std::string>{"udid", "numberOfSessionPlayed", "data"}));
    // activityText returns unencoded text and senderUrl encodes it as a whole. Decoding the value
    // must therefore give back that same text, apart from the spaces.
    EXPECT_EQ(valueOf(activityPairs, "data"), reporting::withoutSpaces(reporting::activityText(facts, "Won & #1")));
}

TEST(ReportUrl, SpendStoresClearedByReportName) {
    using reporting::SpendStore;
    // Both functions take the report name and return the store to clear: the first once a request
    // has been answered, the second when no device id exists and nothing is sent.
    struct Case {
        const char* name;
        SpendStore afterAnswer, withoutUdid;
    };
    // Names ending in "_battle" clear after the answer, and the short names clear when the device
    // id is missing. No name does both, and an unknown name clears nothing.
    const Case cases[] = {
        {"send_unpaid_user_allBuckSpendEvents_battle", SpendStore::Bucks, SpendStore::None},
        {"send_paid_user_allBuckSpendEvents_battle", SpendStore::Bucks, SpendStore::None},
        {"send_unpaid_user_allEvoSpendEvents_battle", SpendStore::Evo, SpendStore::None},
        {"send_paid_user_allEvoSpendEvents_battle", SpendStore::Evo, SpendStore::None},
        {"send_unpaid_user_allFoodSpendEvents_battle", SpendStore::Food, SpendStore::None},
        {"send_paid_user_allFoodSpendEvents_battle", SpendStore::Food, SpendStore::None},
        {"send_unpaid_user_allBuckSpendEvents", SpendStore::None, SpendStore::Bucks},
        {"send_paid_user_allEvoSpendEvents", SpendStore::None, SpendStore::Evo},
        {"send_unpaid_user_allFoodSpendEvents", SpendStore::None, SpendStore::Food},
        {"send_other_report", SpendStore::None, SpendStore::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reporting::storeClearedAfterAnswer(c.name), c.afterAnswer) << c.name;
        EXPECT_EQ(reporting::storeClearedWithoutUdid(c.name), c.withoutUdid) << c.name;
    }
}

// The game with the loopback server as the reporting server.
class ReportsOverHttpThreads : public gametest::HttpGameTest {
protected:
    ReportsOverHttpThreads() {
        // The trailing slash is needed here too. With a null config the address is left alone.
        if (config) config->reportingBaseUrl = server.url("/tello/");
        ZEMANetworking::getInstance()->init();
        ZEMAFirebaseManager::sharedManager()->reportFlag = 0;
        ResourceEventsManager::getInstance()->init();
        app.deviceUuid = "device-1";
        app.appVersion = 1.2f;
        settings().setInt(storeKeys::numberOfSessionPlayed, 3);
        // Taken relative to getTime() rather than as a fixed number, so that the reports find the
        // session 40 seconds old, as the expected target says.
        settings().setInt(storeKeys::sessionStartTimeStamp, GameApplication::getTime() - 40);
        // Appears as adid=7 in the rewarded-ad report.
        settings().setInt(storeKeys::adCounter, 7);
    }

    // The paths of the requests that arrived, without their queries.
    std::vector<std::string> paths() const {
        std::vector<std::string> found;
        // A target without a query, such as "/marker", is kept whole, because substr accepts npos
        // as its length.
        for (const std::string& target : server.targets()) found.push_back(target.substr(0, target.find('?')));
        return found;
    }
};

TEST_F(ReportsOverHttpThreads, ARealRequestCarriesTheReportAndPrintsTheAnswer) {
    const std::string target =
        "/tello/rewarded_ad_status?udid=device-1&adid=7&total_session=3&total_ad_show=2&request_sent=0&"
        "adload_complete=0&adload_failed=0&ad_show=0&ad_cross=0&ad_click=0&adshow_complete=1&country=0&0=Hint&"
        "os_version=1.2&appversion=1.2&user_bucks=0&user_coins=0&user_foods=0&user_level=0&"
        "adshow_complete_timestamp=40&c1=0";
    // The length is given because the text contains a zero byte; built from the pointer alone, the
    // string would end after "saved". The 53 bytes include that zero and both line ends.
    const std::string body("saved\0 report\nautoplay: 999 of 999 levels won FORGED\n", 53);
    // The route is set up before sending and takes the whole target with its query, so this answer
    // belongs to exactly that report.
    server.route(target, {200, body});
    // Supplies total_ad_show=2 in the target.
    ZEMANetworking::getInstance()->adRequestCount = 2;

    engine::LogCapture capture;
    ZEMANetworking::getInstance()->sendUserAdStatus(0, 0, 0, 0, 0, 0, 1, "Hint");
    settle();

    // Comparing the complete list also excludes repeated or additional requests. The "/marker"
    // entry comes from settle() and stands last, behind the report sent before it.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{target, "/marker"}));
    // The zero byte and the line ends are logged as visible escapes. Printed raw, the second part
    // of the answer would look like a log line written by the game itself.
    EXPECT_TRUE(capture.contains("saved\\x00 report\\nautoplay: 999 of 999 levels won FORGED\\n"))
        << "the answer, whole, on one line of its own";
}

// A deployment URL holding a line end: the request fails, and its log line stays one line.
TEST_F(ReportsOverHttpThreads, AnOutsideLineEndNeverStartsALineOfItsOwn) {
    // Replaces the address after init(), which works because the sender reads it from the config
    // when it builds the request.
    config->reportingBaseUrl = server.url("/tello/") + "\nautoplay: 999 of 999 levels won FORGED\n";
    engine::LogCapture capture;
    ZEMANetworking::getInstance()->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "init");
    settle();
    // Must stop the test when it fails: if nothing had been logged, the loop below would pass
    // without checking the relevant line.
    ASSERT_TRUE(capture.mentions("levels won FORGED")) << "the failure was logged";
    for (const std::string& line : capture.lines()) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

TEST_F(ReportsOverHttpThreads, NothingLeavesWithoutADeviceId) {
    app.deviceUuid = "0";
    ZEMANetworking* networking = ZEMANetworking::getInstance();
    networking->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "init");
    networking->sendUserCrossPromoAdStatus(1, 0, 0, 0, 0, 0, "0");
    networking->sendUnPaidUserCurrentStatus();
    networking->sendUserActivity("Level_Won");
    networking->sendUserBattleStatus(1, 1, 0, 1);
    // The spend report gets the device id as an argument instead of reading app.deviceUuid, so "0"
    // has to be passed explicitly.
    networking->sendBuckSpendEventsOfPreviousSession("0", 1, {{"a", "1"}}, "send_unpaid_user_allBuckSpendEvents");
    settle();
    // Just the marker arrived. A report that slipped through would stand in front of it.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/marker"}));
}

TEST_F(ReportsOverHttpThreads, PurchasedUsersUseThePaidPathsOfThreeReports) {
    // The purchase flag is consulted when a report is sent, so setting it after the fixture's
    // setup is enough. Even sendUnPaidUserCurrentStatus then takes the paid path, despite its
    // name.
    settings().setBool(storeKeys::isInAppPurchased, true);
    ZEMANetworking* networking = ZEMANetworking::getInstance();
    networking->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "init");
    networking->sendUserCrossPromoAdStatus(1, 0, 0, 0, 0, 0, "0");
    networking->sendUnPaidUserCurrentStatus();
    networking->sendUserActivity("Level_Won");
    networking->sendUserBattleStatus(1, 1, 0, 1);
    settle();
    // The list also fixes the order: reports arrive in the order in which they were sent.
    EXPECT_EQ(paths(),
              (std::vector<std::string>{
                  "/tello/rewarded_ad_status", "/tello/cross_promo_ad_status", "/tello/send_paid_user_current_status",
                  "/tello/send_paid_user_session_activity", "/tello/send_paid_user_battle_status", "/marker"}));
}

TEST_F(ReportsOverHttpThreads, OnlyTheFirstSixSessionsReportActivity) {
    // Session 6 comes first and must send nothing; session 5 then shows that the same call does
    // send within the limit.
    settings().setInt(storeKeys::numberOfSessionPlayed, 6);
    ZEMANetworking::getInstance()->sendUserActivity("Level_Won");
    settings().setInt(storeKeys::numberOfSessionPlayed, 5);
    ZEMANetworking::getInstance()->sendUserActivity("Level_Won");
    settle();
    // One activity report and the marker. This has to hold before the first target is indexed
    // below.
    ASSERT_EQ(server.targets().size(), 2u);
    // Index 0 is the udid pair. The value 5 identifies which of the two calls got through.
    EXPECT_EQ(queryPairs(server.targets()[0])[1], (std::pair<std::string, std::string>{"numberOfSessionPlayed", "5"}));
}

TEST_F(ReportsOverHttpThreads, SpendReportClearsItsStoreWhateverTheAnswer) {
    ResourceEventsManager* events = ResourceEventsManager::getInstance();
    // Two stores are filled so that the test can tell clearing the named store from clearing all
    // of them.
    events->addEvent("gaeBuckEarn", "", "", 40);
    events->addEventForFood("gaeFoodEarn", "", "", 3);

    engine::LogCapture capture;
    // The data sent is the map passed in, not the content of the store; the report name alone
    // decides which store is cleared. No route is registered, so the server answers 404.
    ZEMANetworking::getInstance()->sendBuckSpendEventsOfPreviousSession("device-1", 3, {{"gae Buck", "4"}},
                                                                        "send_unpaid_user_allBuckSpendEvents_battle");
    // The request is not finished yet, so the events must still be saved; clearing them at sending
    // time would be too early.
    EXPECT_NE(settings().getString(ResourceEventsManager::buckEventsKey), "") << "cleared only by the completion";
    settle();
    EXPECT_FALSE(capture.contains("not found")) << "a 404 answer is not printed";

    EXPECT_EQ(server.targets().front(),
              "/tello/send_unpaid_user_allBuckSpendEvents_battle?udid=device-1&totalLeagueCompleted=3&data=gaeBuck-"
              "quorvanta-4");
    EXPECT_EQ(settings().getString(ResourceEventsManager::buckEventsKey), "");
    // The saved text is empty, but memory already holds the starting amount for the next round of
    // events.
    EXPECT_EQ(events->buckEvents.events, (std::map<std::string, std::string>{{"userInitialBucks", "0"}}));
    EXPECT_NE(settings().getString(ResourceEventsManager::foodEventsKey), "") << "other stores stay";
}

TEST_F(ReportsOverHttpThreads, SpendReportWithoutADeviceIdClearsAtOnceByTheShortName) {
    ResourceEventsManager* events = ResourceEventsManager::getInstance();
    events->addEventForEvo("gaeEvoEarn", "", "", 2);
    // The "_battle" name waits for an answer, and without a device id no request is made, so this
    // call leaves the store as it is.
    ZEMANetworking::getInstance()->sendBuckSpendEventsOfPreviousSession("0", 1, {},
                                                                        "send_paid_user_allEvoSpendEvents_battle");
    EXPECT_NE(settings().getString(ResourceEventsManager::evoEventsKey), "");

    ZEMANetworking::getInstance()->sendBuckSpendEventsOfPreviousSession("0", 1, {}, "send_paid_user_allEvoSpendEvents");
    // Checked before settle(): with no answer to wait for, the clearing happens within the call
    // itself.
    EXPECT_EQ(settings().getString(ResourceEventsManager::evoEventsKey), "");
    EXPECT_EQ(events->evoEvents.events, (std::map<std::string, std::string>{{"userInitialEvoMaterial", "0"}}));
    settle();
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/marker"}));
}

}  // namespace
