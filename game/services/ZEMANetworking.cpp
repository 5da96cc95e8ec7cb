// ZEMANetworking.cpp: the report texts, their URLs and the fire-and-forget transport.
#include "game/services/ZEMANetworking.h"

#include <cstdint>
#include <locale>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/StoredCounters.h"
#include "game/services/LocalizationManager.h"
#include "game/services/ResourceEventsManager.h"
#include "game/services/ZEMAFirebaseManager.h"

namespace reporting {

namespace {

// Builds the game's usage reports and sends them to the reporting server as GET requests. A report
// method takes a snapshot with currentFacts, a builder in namespace reporting turns it into text,
// and send makes the URL and passes it to request. The builders work from their arguments, while
// the settings store, singletons and HTTP client are reached by the code after them. Spend reports
// go their own way: their URL comes from spendReportUrl, and their callback may empty a store of
// ResourceEventsManager. A udid of "0" stands for no device id and stops a report from being sent.
constexpr const char* createdFusionProductsKey = "createdfusionproducts";
// The activity and spend texts use these two words in place of "&" and "=": a=1, b=2 becomes
// "a-quorvanta-1-zema-b-quorvanta-2".
constexpr const char* pairSeparator = "-zema-";
constexpr const char* valueSeparator = "-quorvanta-";

// The seconds between two clock readings, without overflow whatever the host stored.
std::string secondsBetween(int later, int earlier, int extra = 0) {
    // Widening the first operand is enough to make the whole sum 64-bit: 2147483647 minus -1 gives
    // 2147483648, which an int cannot hold.
    return std::to_string(std::int64_t{later} - earlier + extra);
}

// Both arrays must hold at least count entries in the same order. Each flag brings its own leading
// "&", as in "&ad_start=1&ad_closed=0", so the result can be appended to a text that already has a
// field.
std::string flagsText(const char* const* keys, const int* flags, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += std::string("&") + keys[i] + "=" + std::to_string(flags[i]);
    return text;
}

std::string userZeros() { return "&user_bucks=0&user_coins=0&user_foods=0&user_level=0"; }

// The battle summary: a count and two amounts, all zero in this game.
std::string battleSummary() { return "0_" + fixed(0.0) + "_" + fixed(0.0); }

}  // namespace

// Uses the stream's default six significant digits and no trailing zeros: 1.5 gives "1.5" and 2
// gives "2".
std::string toString(float value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Writes exactly six decimals, so 1.5 gives "1.500000" here but "1.5" from toString. The reports
// use both forms, and swapping one for the other changes the text the server receives.
std::string fixed(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(6);
    out << value;
    return out.str();
}

std::string percentEncode(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (char c : value) {
        // A plain char may be signed; without the cast, a byte of 0x80 or more could be negative
        // and the shift below would give an index outside hex.
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            // The high half of the byte comes first, then the low half: "&" is 0x26 and becomes
            // "%26".
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string withoutSpaces(std::string text) {
    GameApplication::find_and_replace(text, " ", "");
    return text;
}

// Spaces are taken out before encoding, so "My Phone" becomes "MyPhone" rather than "My%20Phone".
std::string queryValue(std::string_view value) { return percentEncode(withoutSpaces(std::string(value))); }

std::string senderUrl(Sender sender, const std::string& baseUrl, bool paid, const std::string& udid, int number,
                      std::string text) {
    text = withoutSpaces(std::move(text));
    // An empty URL tells send to make no request. currentFacts writes "0" for an empty device id,
    // so such a report ends here.
    if (udid == "0") return {};
    std::string path;
    std::string rest;
    switch (sender) {
        case Sender::AdStatus:
            path = "rewarded_ad_status?udid=";
            // The text is already a list of fields, so its "&" and "=" must stay as they are; the
            // builders have encoded the outside values in it.
            rest = "&adid=" + std::to_string(number) + "&" + text;
            break;
        case Sender::CrossPromoAdStatus:
            path = "cross_promo_ad_status?udid=";
            rest = "&adid=" + std::to_string(number) + "&" + text;
            break;
        case Sender::CurrentStatus:
            // The paid flag picks the path here and for battle and activity reports; the two ad
            // reports have one path for all players.
            path = paid ? "send_paid_user_current_status?udid=" : "send_unpaid_user_current_status?udid=";
            rest = "&" + text;
            break;
        case Sender::BattleStatus:
            path = paid ? "send_paid_user_battle_status?udid=" : "send_unpaid_user_battle_status?udid=";
            rest = "&Battle_Id=" + std::to_string(number) + "&" + text;
            break;
        case Sender::Activity:
            path = paid ? "send_paid_user_session_activity?udid=" : "send_unpaid_user_session_activity?udid=";
            // Here the whole text is the value of a single field, so it is encoded in one go,
            // separators included.
            rest = "&numberOfSessionPlayed=" + std::to_string(number) + "&data=" + percentEncode(text);
            break;
    }
    return baseUrl + path + percentEncode(udid) + rest;
}

TimeAndSourceKeys adStatusKeys(const AdFlags& flags) {
    static const TimeAndSourceKeys keys[] = {
        {"request_sent_timestamp", "adrequest_source"},
        {"adload_complete_timestamp", "0"},
        {"adload_complete_timestamp", "0"},
        {"ad_show_timestamp", "adshow_source"},
        {"ad_cross_timestamp", "0"},
        {"ad_click_timestamp", "0"},
        {"adshow_complete_timestamp", "0"},
    };
    // The table has one row per flag, in the order of AdFlags. The first flag equal to 1 decides:
    // with only the fourth set, the keys are "ad_show_timestamp" and "adshow_source"; with the
    // second set as well, the second row wins.
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i] == 1) return keys[i];
    // With no flag set the source is still sent, under the key "0".
    return {"request_sent_timestamp", "0"};
}

TimeAndSourceKeys crossPromoKeys(const CrossPromoFlags& flags) {
    // Store open and game open do not choose the keys.
    static const TimeAndSourceKeys keys[] = {
        {"ad_start_timestamp", "ad_start_source"},
        {"ad_closed_timestamp", "0"},
        {"adshow_complete_timestamp", "adshow_complete_source"},
        {"install_clicked_timestamp", "0"},
    };
    // The bound is the table's four rows, not the six flags, because the last two flags have no
    // row. A report with only game_open set therefore falls through to the default keys.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        if (flags[i] == 1) return keys[i];
    return {"ad_start_timestamp", "0"};
}

std::string adStatusText(const ReportFacts& facts, int adRequestCount, const AdFlags& flags,
                         const std::string& source) {
    static const char* const flagKeys[] = {"request_sent", "adload_complete", "adload_failed",  "ad_show",
                                           "ad_cross",     "ad_click",        "adshow_complete"};
    TimeAndSourceKeys keys = adStatusKeys(flags);
    std::string version = queryValue(toString(facts.appVersion));
    // The field named by keys.time holds the seconds since the session began, not a clock reading:
    // a start of 1200 and a present time of 1500 give 300.
    return "total_session=" + std::to_string(facts.sessionCount) + "&total_ad_show=" + std::to_string(adRequestCount) +
           flagsText(flagKeys, flags.data(), flags.size()) + "&country=0" + "&" + keys.source + "=" +
           queryValue(source) + "&os_version=" + version + "&appversion=" + version + userZeros() + "&" + keys.time +
           "=" + secondsBetween(facts.now, facts.sessionStart) + "&c1=" + std::to_string(facts.reportFlag);
}

// Has the same shape as adStatusText, including the elapsed seconds, but adds a language field
// fixed at 0 and leaves out c1.
std::string crossPromoText(const ReportFacts& facts, int crossPromoShowCount, const CrossPromoFlags& flags,
                           const std::string& source) {
    static const char* const flagKeys[] = {"ad_start",        "ad_closed",  "adshow_complete",
                                           "install_clicked", "store_open", "game_open"};
    TimeAndSourceKeys keys = crossPromoKeys(flags);
    std::string version = queryValue(toString(facts.appVersion));
    return "total_session=" + std::to_string(facts.sessionCount) +
           "&total_ad_show=" + std::to_string(crossPromoShowCount) + flagsText(flagKeys, flags.data(), flags.size()) +
           "&country=0&language=0" + "&" + keys.source + "=" + queryValue(source) + "&os_version=" + version +
           "&appversion=" + version + userZeros() + "&" + keys.time + "=" +
           secondsBetween(facts.now, facts.sessionStart);
}

std::string currentStatusText(const ReportFacts& facts) {
    // Play_Start_Date and Last_Played are the clock readings themselves, unlike the elapsed
    // seconds in the ad reports. The comma in c9 separates width from height and is left
    // unencoded, as in "720.000000,1280.000000".
    return "Play_Start_Date=" + std::to_string(facts.firstPlayTime) + "&Last_Played=" + std::to_string(facts.now) +
           "&Total_Sessions=" + std::to_string(facts.sessionCount) +
           "&Last_Purchase_Time=0&Last_Purchase_Item=0&Last_Purchase_Price=0" +
           "&User_Level=0&User_Coins=0&User_Foods=0&User_Bucks=0&User_Energy=0&Country=0" +
           "&Language=" + queryValue(facts.language) + "&Currency=0&c1=0" +
           "&c2=" + queryValue(facts.createdFusionProducts) + "&c3=0&c4=0" + "&c5=" + queryValue(facts.deviceName) +
           "&c6=" + queryValue(facts.osVersion) + "&c7=" + queryValue(fixed(facts.appVersion)) + "&c8=0" +
           "&c9=" + queryValue(fixed(facts.windowWidth)) + "," + queryValue(fixed(facts.windowHeight)) +
           "&domain_id=" + std::to_string(facts.userDomain);
}

// The fifth session still reports and the sixth does not.
bool sendsActivity(int sessionCount) { return sessionCount < 6; }

std::string activityText(const ReportFacts& facts, const std::string& activityName) {
    // Each pair starts with the separator, which is why the first entry of the text is put
    // together without this helper.
    auto pair = [](const std::string& key, const std::string& value) {
        return pairSeparator + key + valueSeparator + value;
    };
    // The activity's own value is the elapsed seconds plus one: start 1000 and now 1010 give 11,
    // and a report in the very second of the start gives 1, not 0. Nothing is encoded here because
    // senderUrl encodes the finished text.
    return std::string("Session_Start_Time") + valueSeparator + std::to_string(facts.sessionStart) +
           pair("Last_Played", std::to_string(facts.now)) +
           pair(activityName, secondsBetween(facts.now, facts.sessionStart, 1)) + pair("userLevel", "0") +
           pair("User_Coins", "0") + pair("User_Foods", "0") + pair("User_Bucks", "0") +
           pair("User_DomainId", std::to_string(facts.userDomain)) +
           pair("currentAppVersion", toString(facts.appVersion)) +
           pair("AdsImpression", std::to_string(facts.adsImpression));
}

std::string battleText(const ReportFacts& facts, int attempts, int losses, int wins) {
    std::string text = "Total_Sessions=" + std::to_string(facts.sessionCount) + "&Attempt=" + std::to_string(attempts) +
                       "&Loose=" + std::to_string(losses) + "&Win=" + std::to_string(wins) +
                       "&User_Level=0&User_Coins=0&User_Foods=0&User_Bucks=0&User_Energy=0" +
                       "&Domain_Id=" + std::to_string(facts.userDomain) +
                       "&c1=" + queryValue(toString(facts.appVersion));
    // A win hides the losses: 2 wins and 3 losses add only c2. With neither, both fields are left
    // out. The summary itself reads "0_0.000000_0.000000".
    if (wins >= 1) {
        text += "&c2=" + battleSummary();
    } else if (losses >= 1) {
        text += "&c3=" + battleSummary();
    }
    return text + "&c4=" + std::to_string(facts.firstPlayTime);
}

std::string spendDataText(const std::map<std::string, std::string>& events) {
    std::string text;
    bool first = true;
    for (const auto& [key, value] : events) {
        // The separator goes between entries only, so one entry has none and an empty map gives an
        // empty text. The map keeps the entries in ascending key order.
        if (!first) text += pairSeparator;
        text.append(key).append(valueSeparator).append(value);
        first = false;
    }
    // Spaces are removed from the joined text, so keys lose theirs as well as values.
    return withoutSpaces(std::move(text));
}

std::string spendReportUrl(const std::string& baseUrl, const std::string& reportName, const std::string& udid,
                           int leaguesCompleted, const std::map<std::string, std::string>& events) {
    if (udid == "0") return {};
    // The report name is itself the path on the server. The joined entries are encoded last, as
    // one field, so a "&" inside an entry cannot start a new field.
    return baseUrl + percentEncode(reportName) + "?udid=" + percentEncode(udid) +
           "&totalLeagueCompleted=" + std::to_string(leaguesCompleted) +
           "&data=" + percentEncode(spendDataText(events));
}

namespace {
SpendStore storeNamed(const std::string& reportName, const std::string& ending) {
    struct Row {
        const char* name;
        SpendStore store;
    };
    static constexpr Row rows[] = {
        {"send_unpaid_user_allBuckSpendEvents", SpendStore::Bucks},
        {"send_paid_user_allBuckSpendEvents", SpendStore::Bucks},
        {"send_unpaid_user_allEvoSpendEvents", SpendStore::Evo},
        {"send_paid_user_allEvoSpendEvents", SpendStore::Evo},
        {"send_unpaid_user_allFoodSpendEvents", SpendStore::Food},
        {"send_paid_user_allFoodSpendEvents", SpendStore::Food},
    };
    // The ending is part of the name that must match. With "_battle",
    // "send_paid_user_allBuckSpendEvents_battle" gives Bucks, while the same name without the
    // ending gives None.
    for (const Row& row : rows)
        if (reportName == row.name + ending) return row.store;
    return SpendStore::None;
}
}  // namespace

// This lookup and the next never match the same name: one needs the "_battle" ending, the other
// needs it absent.
SpendStore storeClearedAfterAnswer(const std::string& reportName) { return storeNamed(reportName, "_battle"); }
SpendStore storeClearedWithoutUdid(const std::string& reportName) { return storeNamed(reportName, ""); }

}  // namespace reporting

namespace {

// The server's answer is not interpreted: a complete 200 body goes to the log as one line,
// its control characters escaped like every outside text there.
void writeBody(const engine::HttpResponse& response) {
    if (!response.succeeded()) return;
    // The view covers the response's own bytes without copying them, and its explicit length means
    // a zero byte does not cut the text short.
    engine::logLine(std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
}

void clearStore(reporting::SpendStore store) {
    ResourceEventsManager* events = ResourceEventsManager::getInstance();
    switch (store) {
        case reporting::SpendStore::Bucks:
            events->resetEvent();
            break;
        case reporting::SpendStore::Evo:
            events->resetEvoEvent();
            break;
        case reporting::SpendStore::Food:
            events->resetFoodEvent();
            break;
        // Names outside the table end up here, so an unknown report leaves all three stores
        // untouched.
        case reporting::SpendStore::None:
            break;
    }
}

// Hands the GET to the engine's HTTP client; without one the report goes nowhere.
void request(const std::string& url, std::function<void(const engine::HttpResponse&)> done) {
    // Without a client, done is not called either, so a spend report then leaves its store as it
    // was.
    if (engine::HttpClient* http = engine::Runtime::current().http()) http->get(url, std::move(done));
}

engine::SettingsStore* settings() { return engine::Runtime::current().settings(); }

}  // namespace

ZEMANetworking* ZEMANetworking::getInstance() {
    static ZEMANetworking* instance = [] {
        auto* networking = engine::createObject<ZEMANetworking>();
        // Takes a reference for the static pointer, which nothing here releases.
        networking->retain();
        return networking;
    }();
    return instance;
}

bool ZEMANetworking::init() {
    // These counts go out as total_ad_show in the ad and cross-promotion reports and start from 0
    // with the object.
    adRequestCount = 0;
    crossPromoShowCount = 0;
    return true;
}

// Collects in one place what the builders need. The application, Config and the settings store may
// each be missing; their fields then keep the values ReportFacts starts with.
reporting::ReportFacts ZEMANetworking::currentFacts() {
    reporting::ReportFacts facts;
    if (const GameApplication* app = GameApplication::sharedApplication()) {
        // An empty text would leave a field without a value, and for the udid "0" is also the mark
        // that stops the report.
        auto orZero = [](const std::string& text) { return text.empty() ? std::string("0") : text; };
        facts.udid = orZero(app->deviceUuid);
        facts.osVersion = orZero(app->deviceOsVersion);
        facts.deviceName = orZero(app->deviceName);
        facts.appVersion = app->appVersion;
        facts.adsImpression = app->videoAdsShownCount;
    }
    if (const Config* config = Config::sharedManager()) facts.baseUrl = config->reportingBaseUrl;
    if (const engine::SettingsStore* store = settings()) {
        facts.sessionStart = store->getInt(storeKeys::sessionStartTimeStamp);
        facts.sessionCount = store->getInt(storeKeys::numberOfSessionPlayed);
        facts.firstPlayTime = store->getInt(storeKeys::firstTimePlayTimeStamp);
        facts.adCounter = storedCounters::read(storeKeys::adCounter);
        facts.crossPromoCounter = store->getInt(storeKeys::crossPromoAdCounter);
        facts.userDomain = store->getInt(storeKeys::userDomainId);
        facts.purchased = store->getBool(storeKeys::isInAppPurchased);
        facts.createdFusionProducts = store->getString(reporting::createdFusionProductsKey, "0");
    }
    facts.now = GameApplication::getTime();
    facts.reportFlag = ZEMAFirebaseManager::sharedManager()->reportFlag;
    facts.language = LocalizationManager::sharedManager()->currentLanguage;
    engine::Size window = engine::Runtime::current().director().frameSize();
    facts.windowWidth = window.width;
    facts.windowHeight = window.height;
    return facts;
}

// Reads the facts afresh for the server address and the paid flag only. The udid, number and text
// are the caller's, so a caller with a text of its own can use the public methods that lead here.
void ZEMANetworking::send(reporting::Sender sender, const std::string& udid, int number, const std::string& text) {
    reporting::ReportFacts facts = currentFacts();
    std::string url = reporting::senderUrl(sender, facts.baseUrl, facts.purchased, udid, number, text);
    if (!url.empty()) request(url, writeBody);
}

// The text must arrive as finished "key=value" fields, since only its spaces are removed on the
// way to the URL.
void ZEMANetworking::sendUserAdStatusData(const std::string& udid, int adid, const std::string& text) {
    send(reporting::Sender::AdStatus, udid, adid, text);
}

void ZEMANetworking::sendUserCrossPromoAdStatusData(const std::string& udid, int adid, const std::string& text) {
    send(reporting::Sender::CrossPromoAdStatus, udid, adid, text);
}

// Despite the name, a player with a stored purchase is reported under the paid path, because
// senderUrl chooses by that flag. The 0 is a filler: this kind of report has no number in its URL.
void ZEMANetworking::sendUnPaidUserCurrentStatusData(const std::string& udid, const std::string& text) {
    send(reporting::Sender::CurrentStatus, udid, 0, text);
}

void ZEMANetworking::sendUserBattleStatusData(const std::string& udid, int battleId, const std::string& text) {
    send(reporting::Sender::BattleStatus, udid, battleId, text);
}

// Expects the text unencoded, unlike the other senders. The session limit is not checked here but
// in sendUserActivity.
void ZEMANetworking::sendUserActivityToServer(const std::string& udid, int sessionCount, const std::string& text) {
    send(reporting::Sender::Activity, udid, sessionCount, text);
}

void ZEMANetworking::sendUserAdStatus(int requestSent, int adLoadComplete, int adLoadFailed, int adShown, int adCross,
                                      int adClick, int adShowComplete, const std::string& source) {
    reporting::ReportFacts facts = currentFacts();
    // The order must match both the names in adStatusText and the rows in adStatusKeys. All seven
    // are ints, so a swap would compile and report the wrong step.
    reporting::AdFlags flags{requestSent, adLoadComplete, adLoadFailed, adShown, adCross, adClick, adShowComplete};
    sendUserAdStatusData(facts.udid, facts.adCounter, reporting::adStatusText(facts, adRequestCount, flags, source));
}

void ZEMANetworking::sendUserCrossPromoAdStatus(int adStart, int adClosed, int adShowComplete, int installClicked,
                                                int storeOpen, int gameOpen, const std::string& source) {
    reporting::ReportFacts facts = currentFacts();
    // The first four must stay in the order of the rows in crossPromoKeys, and all six in the
    // order of the names in crossPromoText.
    reporting::CrossPromoFlags flags{adStart, adClosed, adShowComplete, installClicked, storeOpen, gameOpen};
    sendUserCrossPromoAdStatusData(facts.udid, facts.crossPromoCounter,
                                   reporting::crossPromoText(facts, crossPromoShowCount, flags, source));
}

void ZEMANetworking::sendUnPaidUserCurrentStatus() {
    reporting::ReportFacts facts = currentFacts();
    sendUnPaidUserCurrentStatusData(facts.udid, reporting::currentStatusText(facts));
}

void ZEMANetworking::sendUserActivity(const std::string& activityName) {
    reporting::ReportFacts facts = currentFacts();
    // Checked before the text is built, so later sessions send nothing.
    if (!reporting::sendsActivity(facts.sessionCount)) return;
    sendUserActivityToServer(facts.udid, facts.sessionCount, reporting::activityText(facts, activityName));
}

// The battle id goes into the URL as Battle_Id, while the counts become fields of the text.
void ZEMANetworking::sendUserBattleStatus(int battleId, int attempts, int losses, int wins) {
    reporting::ReportFacts facts = currentFacts();
    sendUserBattleStatusData(facts.udid, battleId, reporting::battleText(facts, attempts, losses, wins));
}

void ZEMANetworking::sendBuckSpendEventsOfPreviousSession(const std::string& udid, int leaguesCompleted,
                                                          const std::map<std::string, std::string>& events,
                                                          const std::string& reportName) {
    // Without a device id there is no request and so no callback, which is why any clearing has to
    // happen here. It applies to the plain report names; one ending in "_battle" leaves its store
    // alone.
    if (udid == "0") {
        clearStore(reporting::storeClearedWithoutUdid(reportName));
        return;
    }
    std::string url = reporting::spendReportUrl(currentFacts().baseUrl, reportName, udid, leaguesCompleted, events);
    // The name is captured by value because the callback may run after this method has returned
    // and the caller's string is gone. Which store is emptied depends on that name alone, not on
    // the events passed in, and a name without "_battle" empties none.
    request(url, [reportName](const engine::HttpResponse& response) {
        clearStore(reporting::storeClearedAfterAnswer(reportName));
        writeBody(response);
    });
}
