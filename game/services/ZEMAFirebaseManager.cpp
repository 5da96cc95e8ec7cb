// ZEMAFirebaseManager.cpp: event routing, remote values and the search order.
#include "game/services/ZEMAFirebaseManager.h"

#include "game/services/TagManager.h"
#include "game/services/ZEMAFirebase.h"

// Routes analytics events, remote values and ad calls to the static ZEMAFirebase methods, and
// holds the ad search order. It and TagManager call each other: TagManager reads its texts through
// this object, and this object asks TagManager which trackers to use and which ad order applies.
// The order starts as the built-in one and is replaced when a remote fetch completes.
ZEMAFirebaseManager* ZEMAFirebaseManager::sharedManager() {
    static ZEMAFirebaseManager* instance = [] {
        auto* manager = new ZEMAFirebaseManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool ZEMAFirebaseManager::init() {
    // This runs while the static instance in sharedManager is still being initialised. The
    // built-in order needs no remote value; getAdSearchOrder would call sharedManager again from
    // inside its own initialiser, which C++ does not allow.
    adSearchOrder = TagManager::getDefaultAddValue();
    reportFlag = 0;
    return true;
}

void ZEMAFirebaseManager::sendAnalyticsEvent(const std::string& category, const std::string& action,
                                             const std::string& label, int value) {
    // The setting is read for each event, and an empty or non-numeric value reads as 0, so both
    // trackers are used by default.
    switch (TagManager::getAnalyticsService()) {
        case 0:
            ZEMAFirebase::sendAnalyticsEvent(category, action, label, value);
            ZEMAFirebase::sendGoogleAnalyticsEvent(category, action, label, value);
            break;
        case 1:
            ZEMAFirebase::sendAnalyticsEvent(category, action, label, value);
            break;
        case 2:
            ZEMAFirebase::sendGoogleAnalyticsEvent(category, action, label, value);
            break;
        default:
            break;
    }
}

std::string ZEMAFirebaseManager::getRemoteConfigValue(const std::string& key) {
    return ZEMAFirebase::getRemoteConfigValue(key);
}

void ZEMAFirebaseManager::onRemoteFetchCompleted(bool) {
    TagManager::getIsAppodealActive();
    std::vector<int> order = TagManager::getAdSearchOrder();
    if (!order.empty()) adSearchOrder = std::move(order);
}

void ZEMAFirebaseManager::loadRewardedVideoAd(const std::string& id) { ZEMAFirebase::loadRewardedVideoAd(id); }
void ZEMAFirebaseManager::showRewardedAd() { ZEMAFirebase::showRewardedAd(); }
bool ZEMAFirebaseManager::isAdsAvailable() { return ZEMAFirebase::isAdsAvailable(); }
void ZEMAFirebaseManager::loadInterstitialAd(const std::string& id) { ZEMAFirebase::loadInterstitialAd(id); }
void ZEMAFirebaseManager::showInterstitialAd() { ZEMAFirebase::showInterstitialAd(); }
bool ZEMAFirebaseManager::isInterstitialAdsAvailable() { return ZEMAFirebase::isInterstitialAdsAvailable(); }
