// ZEMANetworking: reports of what the player does with ads, and a few other facts, to the
// maker's data server — each one HTTP GET with the report in its query string, fire and forget.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"

// Building the reports' URLs and query texts, apart from the transport so it can be checked
// on its own. Every value inserted into a URL is percent-encoded (the unreserved characters
// of RFC 3986 stay as they are); keys and separators are inserted as they are, so text from
// outside (the device strings, source texts) can never change the URL's structure.
namespace reporting {

// The facts a report is built from, read afresh for every report.
struct ReportFacts {
    std::string baseUrl;  // ends in "/"; a report path is appended directly
    std::string udid = "0";
    std::string osVersion = "0";
    std::string deviceName = "0";
    float appVersion = 1.0f;
    int adsImpression = 0;
    int now = 0;  // whole seconds since the Unix epoch
    int sessionStart = 0;
    int sessionCount = 0;
    int firstPlayTime = 0;
    int adCounter = 0;
    int crossPromoCounter = 0;
    int userDomain = 0;
    bool purchased = false;
    int reportFlag = 0;
    std::string language;
    std::string createdFusionProducts = "0";
    float windowWidth = 0, windowHeight = 0;
};

// The shortest general form with six significant digits: 1.0 → "1", 1.25 → "1.25".
std::string toString(float value);
// Six decimals: 1.25 → "1.250000".
std::string fixed(double value);
// Every byte outside A–Z a–z 0–9 "-" "." "_" "~" as %XX.
std::string percentEncode(std::string_view value);
// A value as it goes into a query: its spaces removed, then percent-encoded.
std::string queryValue(std::string_view value);
// The text with every space character removed.
std::string withoutSpaces(std::string text);

enum class Sender { AdStatus, CrossPromoAdStatus, CurrentStatus, BattleStatus, Activity };

// The URL a sender requests, or the empty text when nothing is sent (udid "0"). `number` is
// the adid, the battle id or the session count (unused by the current-status sender). `text`
// has its spaces removed; for the activity sender it is the raw data text, encoded here as
// one value, for the others a query part whose values are already encoded. Paid users get
// the paid path where the sender has one.
std::string senderUrl(Sender sender, const std::string& baseUrl, bool paid, const std::string& udid, int number,
                      std::string text);

// The time key and the source key of a report, chosen by its first flag equal to 1.
struct TimeAndSourceKeys {
    std::string time;
    std::string source;
    bool operator==(const TimeAndSourceKeys&) const = default;
};

// Request sent, ad load complete, ad load failed, ad shown, ad cross, ad click, ad show complete.
using AdFlags = std::array<int, 7>;
// Ad start, ad closed, ad show complete, install clicked, store open, game open.
using CrossPromoFlags = std::array<int, 6>;

TimeAndSourceKeys adStatusKeys(const AdFlags& flags);
TimeAndSourceKeys crossPromoKeys(const CrossPromoFlags& flags);

std::string adStatusText(const ReportFacts& facts, int adRequestCount, const AdFlags& flags, const std::string& source);
std::string crossPromoText(const ReportFacts& facts, int crossPromoShowCount, const CrossPromoFlags& flags,
                           const std::string& source);
std::string currentStatusText(const ReportFacts& facts);
// Only the first six play sessions (0 to 5) report their activity.
bool sendsActivity(int sessionCount);
// The raw data text of the activity report (encoded by its sender).
std::string activityText(const ReportFacts& facts, const std::string& activityName);
std::string battleText(const ReportFacts& facts, int attempts, int losses, int wins);

// The spend events joined in ascending key order, "key-quorvanta-value" pairs between
// "-zema-", spaces removed.
std::string spendDataText(const std::map<std::string, std::string>& events);
// The empty text when the udid is "0".
std::string spendReportUrl(const std::string& baseUrl, const std::string& reportName, const std::string& udid,
                           int leaguesCompleted, const std::map<std::string, std::string>& events);

// Which event store a spend report clears.
enum class SpendStore { None, Bucks, Evo, Food };
// After the server's answer, by the report names ending in "_battle".
SpendStore storeClearedAfterAnswer(const std::string& reportName);
// At once when the udid is "0", by the names without that ending.
SpendStore storeClearedWithoutUdid(const std::string& reportName);

}  // namespace reporting

class ZEMANetworking : public engine::Node {
public:
    static ZEMANetworking* getInstance();
    bool init() override;

    // The senders: spaces are removed from `text`; a udid of "0" sends nothing.
    void sendUserAdStatusData(const std::string& udid, int adid, const std::string& text);
    void sendUserCrossPromoAdStatusData(const std::string& udid, int adid, const std::string& text);
    void sendUnPaidUserCurrentStatusData(const std::string& udid, const std::string& text);
    void sendUserBattleStatusData(const std::string& udid, int battleId, const std::string& text);
    void sendUserActivityToServer(const std::string& udid, int sessionCount, const std::string& text);

    // Flags in the order of `reporting::AdFlags`.
    void sendUserAdStatus(int requestSent, int adLoadComplete, int adLoadFailed, int adShown, int adCross, int adClick,
                          int adShowComplete, const std::string& source);
    // Flags in the order of `reporting::CrossPromoFlags`.
    void sendUserCrossPromoAdStatus(int adStart, int adClosed, int adShowComplete, int installClicked, int storeOpen,
                                    int gameOpen, const std::string& source);
    void sendUnPaidUserCurrentStatus();
    void sendUserActivity(const std::string& activityName);
    void sendUserBattleStatus(int battleId, int attempts, int losses, int wins);
    // Sends the events, then clears the event store the report name chooses (at once when
    // the udid is "0").
    void sendBuckSpendEventsOfPreviousSession(const std::string& udid, int leaguesCompleted,
                                              const std::map<std::string, std::string>& events,
                                              const std::string& reportName);

    // What the reports are built from now: the application, the settings, the deployment.
    static reporting::ReportFacts currentFacts();

    // Rewarded-video requests in this run; the video ad manager counts them.
    int adRequestCount = 0;
    // Own-ad panel openings in this run; the own-ad panels count them.
    int crossPromoShowCount = 0;

private:
    void send(reporting::Sender sender, const std::string& udid, int number, const std::string& text);
};
