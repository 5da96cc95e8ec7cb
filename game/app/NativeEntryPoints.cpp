// NativeEntryPoints.cpp: the table of the host's callbacks into the game.
#include "game/app/NativeEntryPoints.h"

#include <cstdlib>

#include "game/ads/AdMobController.h"
#include "game/ads/FBANManager.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMALocalNotifications.h"

namespace entrypoints {

namespace {
constexpr const char* firebase = "FirebaseManager";
constexpr const char* audience = "FBAudienceNetworkManager";

const engine::HostValue* at(const engine::HostArgs& args, std::size_t index) {
    return index < args.size() ? &args[index] : nullptr;
}
}  // namespace

std::string text(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return {};
    if (auto* s = std::get_if<std::string>(v)) return *s;
    if (auto* i = std::get_if<int>(v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(v)) return std::to_string(*d);
    if (auto* b = std::get_if<bool>(v)) return *b ? "true" : "false";
    return {};
}

int integer(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return 0;
    if (auto* i = std::get_if<int>(v)) return *i;
    if (auto* d = std::get_if<double>(v)) return static_cast<int>(*d);
    if (auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(v)) return static_cast<int>(std::strtol(s->c_str(), nullptr, 10));
    return 0;
}

double real(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return 0;
    if (auto* d = std::get_if<double>(v)) return *d;
    if (auto* i = std::get_if<int>(v)) return *i;
    if (auto* s = std::get_if<std::string>(v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

bool flag(const engine::HostArgs& args, std::size_t index) {
    const engine::HostValue* v = at(args, index);
    if (!v) return false;
    if (auto* b = std::get_if<bool>(v)) return *b;
    if (auto* i = std::get_if<int>(v)) return *i != 0;
    if (auto* s = std::get_if<std::string>(v)) return *s == "true" || *s == "1";
    return false;
}

void registerAll() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::NativeEntryPoints& table = engine::NativeEntryPoints::shared();
    table.add(firebase, "onRemoteFetchComplete", [](const engine::HostArgs& args) {
        ZEMAFirebaseManager::sharedManager()->onRemoteFetchCompleted(flag(args, 0));
    });
    table.add(firebase, "onFirebaseInAppMessagingParamsReceived", [](const engine::HostArgs& args) {
        ZEMAFirebaseManager::sharedManager()->onFirebaseInAppMessagingParamsReceived(text(args, 0));
    });
    table.add(firebase, "onFirebaseMessagingParamsReceived", [](const engine::HostArgs& args) {
        ZEMAFirebaseManager::sharedManager()->onFirebaseMessagingParamsReceived(text(args, 0));
    });
    const char* activity = ZEMAApplicationWrapper::activityClass;
    table.add(activity, "onNotificationReceived",
              [](const engine::HostArgs& args) { ZEMALocalNotifications::onNotificationReceived(text(args, 1)); });
    table.add(activity, "onNotificationClicked",
              [](const engine::HostArgs& args) { ZEMALocalNotifications::onNotificationClicked(integer(args, 0)); });

    // AdMob's rewarded-video events ("onFireAdMobRewarded" is the one spelt with a capital M).
    table.add(firebase, "onFireAdmobRewardedVideoAdLoaded",
              [](const engine::HostArgs&) { AdMobController::sharedManager()->onRewardedVideoLoaded(false); });
    table.add(firebase, "onFireAdmobRewardedVideoAdFailedToLoad",
              [](const engine::HostArgs&) { AdMobController::sharedManager()->onRewardedVideoFailedToLoad(); });
    table.add(firebase, "onFireAdMobRewarded", [](const engine::HostArgs& args) {
        AdMobController::sharedManager()->onRewardedVideoFinished(real(args, 2), text(args, 0));
    });
    table.add(firebase, "onFireAdmobRewardedVideoAdClosed",
              [](const engine::HostArgs&) { AdMobController::sharedManager()->onRewardedVideoClosed(false); });
    for (const char* ignored : {"onFireAdmobRewardedVideoAdOpened", "onFireAdmobRewardedVideoAdLeftApplication",
                                "onFireAdmobRewardedVideoStarted", "onFireAdmobRewardedVideoCompleted"})
        table.add(firebase, ignored, [](const engine::HostArgs&) {});

    // The Audience Network's events.
    table.add(audience, "onRewardedAdLoaded",
              [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedAdLoaded(text(args, 0)); });
    table.add(audience, "onRewardedError", [](const engine::HostArgs& args) {
        FBANManager::sharedManager()->onRewardedError(text(args, 0), text(args, 1));
    });
    table.add(audience, "onRewardedVideoCompleted", [](const engine::HostArgs& args) {
        FBANManager::sharedManager()->onRewardedVideoCompleted(real(args, 0), text(args, 1));
    });
    table.add(audience, "onRewardedVideoClosed",
              [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedVideoClosed(text(args, 0)); });
    table.add(audience, "onRewardedAdClicked",
              [](const engine::HostArgs& args) { FBANManager::sharedManager()->onRewardedAdClicked(text(args, 0)); });
    table.add(audience, "onRewardedLoggingImpression", [](const engine::HostArgs& args) {
        FBANManager::sharedManager()->onRewardedLoggingImpression(text(args, 0));
    });
    table.add(audience, "onInterstitialDisplayed",
              [](const engine::HostArgs&) { FBANManager::sharedManager()->onInterstitialDisplayed(); });
    table.add(audience, "onInterstitialDismissed",
              [](const engine::HostArgs&) { FBANManager::sharedManager()->onInterstitialDismissed(); });
    table.add(audience, "onError", [](const engine::HostArgs&) { FBANManager::sharedManager()->onError(); });
    table.add(audience, "onAdLoaded", [](const engine::HostArgs&) { FBANManager::sharedManager()->onAdLoaded(); });
    table.add(audience, "onAdClicked", [](const engine::HostArgs&) { FBANManager::sharedManager()->onAdClicked(); });
    table.add(audience, "onLoggingImpression",
              [](const engine::HostArgs&) { FBANManager::sharedManager()->onLoggingImpression(); });
}

}  // namespace entrypoints
