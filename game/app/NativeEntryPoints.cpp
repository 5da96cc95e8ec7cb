// NativeEntryPoints.cpp: the table of the host's callbacks into the game.
#include "game/app/NativeEntryPoints.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "game/ads/AdMobController.h"
#include "game/ads/FBANManager.h"
#include "game/services/HostContract.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMALocalNotifications.h"

namespace entrypoints {

namespace {

namespace firebase = hostcontract::firebase;
namespace audience = hostcontract::audience;
namespace activity = hostcontract::activity;

// Null stands for a missing argument, so readers never index past the end. The pointer refers into
// args and is valid only as long as they are.
const engine::HostValue* at(const engine::HostArgs& args, std::size_t index) {
    return index < args.size() ? &args[index] : nullptr;
}

// A number the host sent that the game cannot take reads as the empty value.
template <typename Number>
int refused(const char* kind, Number value) {
    // The value is widened to double so that one format serves both integer and real callers.
    engine::log("NativeEntryPoints: a host %s out of range (%g) reads as 0", kind, static_cast<double>(value));
    return 0;
}

// Only a finite double inside int's range converts; the fraction is dropped as before.
int wholeNumber(double value) {
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // The limits are one beyond int's range and exclusive, because the cast drops the fraction:
    // 2147483647.9 passes and becomes 2147483647, while 2147483648.0 is refused. The test must
    // precede the cast, since converting an out-of-range double to int is undefined.
    if (!std::isfinite(value) || value <= lowest - 1.0 || value >= highest + 1.0) return refused("number", value);
    return static_cast<int>(value);
}

int wholeNumber(const std::string& text) {
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Two cases are refused: text too large even for long long, and text such as "3000000000" that
    // parses but exceeds int. Text with no leading digits parses as 0 and passes without a log
    // line.
    if (errno == ERANGE || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return refused("whole number text", value);
    return static_cast<int>(value);
}

// NaN and infinities become 0 through refused(), whose int result converts back to double.
double finite(double value) { return std::isfinite(value) ? value : refused("real number", value); }

// Builds the table's key strings from a contract row, so the names are written only in the
// contract.
void add(engine::NativeEntryPoints& table, const hostcontract::Method& row,
         engine::NativeEntryPoints::EntryPoint entry) {
    table.add(std::string(row.className), std::string(row.method), std::move(entry));
}

}  // namespace

// Converts whichever type the host sent. A double goes through std::to_string and so carries six
// decimals: 2.5 reads as "2.500000".
std::string text(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return {};
    if (auto* s = std::get_if<std::string>(v)) return *s;
    if (auto* i = std::get_if<int>(v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(v)) return std::to_string(*d);
    if (auto* b = std::get_if<bool>(v)) return *b ? "true" : "false";
    return {};
}

// Fractions are cut towards zero on both routes: the number 2.9 is truncated by the cast, and the
// text "2.9" gives 2 because parsing stops at the point. A bool reads as 1 or 0.
int integer(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return 0;
    if (auto* i = std::get_if<int>(v)) return *i;
    if (auto* d = std::get_if<double>(v)) return wholeNumber(*d);
    if (auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(v)) return wholeNumber(*s);
    return 0;
}

// Text is parsed by strtod, which can itself yield an infinity or NaN ("inf", "1e999"), so its
// result passes through finite() too. Unlike integer(), this has no bool case, and a bool reads as
// 0.
double real(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return 0;
    if (auto* d = std::get_if<double>(v)) return finite(*d);
    if (auto* i = std::get_if<int>(v)) return *i;
    if (auto* s = std::get_if<std::string>(v)) return finite(std::strtod(s->c_str(), nullptr));
    return 0;
}

// An int is true when it is not 0, but text is true only as exactly "true" or "1"; "TRUE" and "2"
// read as false. A double has no case here and reads as false.
bool flag(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return false;
    if (auto* b = std::get_if<bool>(v)) return *b;
    if (auto* i = std::get_if<int>(v)) return *i != 0;
    if (auto* s = std::get_if<std::string>(v)) return *s == "true" || *s == "1";
    return false;
}

// Each handler captures nothing and looks up its manager when the event arrives, so registering
// creates no manager. Argument positions differ from event to event and must match what the host
// sends.
void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::NativeEntryPoints& table = engine::NativeEntryPoints::shared();
    add(table, firebase::onRemoteFetchComplete, [](const engine::HostArgs& args) {
        // A missing argument reads as false, so the fetch is then reported as not successful.
        ZEMAFirebaseManager::sharedManager()->onRemoteFetchCompleted(flag(args, 0));
    });
    add(table, firebase::onFirebaseInAppMessagingParamsReceived, [](const engine::HostArgs& args) {
        ZEMAFirebaseManager::sharedManager()->onFirebaseInAppMessagingParamsReceived(text(args, 0));
    });
    add(table, firebase::onFirebaseMessagingParamsReceived, [](const engine::HostArgs& args) {
        ZEMAFirebaseManager::sharedManager()->onFirebaseMessagingParamsReceived(text(args, 0));
    });
    add(table, activity::onNotificationReceived,
        [](const engine::HostArgs& args) { ZEMALocalNotifications::onNotificationReceived(text(args, 1)); });
    add(table, activity::onNotificationClicked,
        [](const engine::HostArgs& args) { ZEMALocalNotifications::onNotificationClicked(integer(args, 0)); });

    // AdMob's rewarded-video events.
    add(table, firebase::onFireAdmobRewardedVideoAdLoaded,
        [](const engine::HostArgs&) { AdMobController::sharedManager()->onRewardedVideoLoaded(false); });
    add(table, firebase::onFireAdmobRewardedVideoAdFailedToLoad,
        [](const engine::HostArgs&) { AdMobController::sharedManager()->onRewardedVideoFailedToLoad(); });
    add(table, firebase::onFireAdMobRewarded, [](const engine::HostArgs& args) {
        // The amount is the third argument and the text the first, handed over in the opposite
        // order.
        AdMobController::sharedManager()->onRewardedVideoFinished(real(args, 2), text(args, 0));
    });
    add(table, firebase::onFireAdmobRewardedVideoAdClosed,
        [](const engine::HostArgs&) { AdMobController::sharedManager()->onRewardedVideoClosed(false); });
    // These four events need no action but still get an entry, so the host's call finds a handler.
    for (const hostcontract::Method& ignored :
         {firebase::onFireAdmobRewardedVideoAdOpened, firebase::onFireAdmobRewardedVideoAdLeftApplication,
          firebase::onFireAdmobRewardedVideoStarted, firebase::onFireAdmobRewardedVideoCompleted})
        add(table, ignored, [](const engine::HostArgs&) {});

    // The Audience Network's events.
    add(table, audience::onRewardedAdLoaded,
        [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedAdLoaded(text(args, 0)); });
    add(table, audience::onRewardedError, [](const engine::HostArgs& args) {
        FBANManager::sharedManager()->onRewardedError(text(args, 0), text(args, 1));
    });
    add(table, audience::onRewardedVideoCompleted, [](const engine::HostArgs& args) {
        // Here the amount comes first and the text second, unlike the AdMob reward above.
        FBANManager::sharedManager()->onRewardedVideoCompleted(real(args, 0), text(args, 1));
    });
    add(table, audience::onRewardedVideoClosed,
        [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedVideoClosed(text(args, 0)); });
    add(table, audience::onRewardedAdClicked,
        [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedAdClicked(text(args, 0)); });
    add(table, audience::onRewardedLoggingImpression,
        [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedLoggingImpression(text(args, 0)); });
    // The handlers from here on take no arguments, so whatever the host sends with these events is
    // ignored.
    add(table, audience::onInterstitialDisplayed,
        [](const engine::HostArgs&) { FBANManager::sharedManager()->onInterstitialDisplayed(); });
    add(table, audience::onInterstitialDismissed,
        [](const engine::HostArgs&) { FBANManager::sharedManager()->onInterstitialDismissed(); });
    add(table, audience::onError, [](const engine::HostArgs&) { FBANManager::sharedManager()->onError(); });
    add(table, audience::onAdLoaded, [](const engine::HostArgs&) { FBANManager::sharedManager()->onAdLoaded(); });
    add(table, audience::onAdClicked, [](const engine::HostArgs&) { FBANManager::sharedManager()->onAdClicked(); });
    add(table, audience::onLoggingImpression,
        [](const engine::HostArgs&) { FBANManager::sharedManager()->onLoggingImpression(); });
}

}  // namespace entrypoints
