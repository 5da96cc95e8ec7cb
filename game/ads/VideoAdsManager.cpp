// VideoAdsManager.cpp: availability and showing over the AdMob sources of the Firebase bridge.
// The Audience Network sources, loading along the search order, the show reports and the
// reward callbacks are not wired in yet: the Audience Network sources answer "not available".
#include "game/ads/VideoAdsManager.h"

#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/services/ZEMAFirebase.h"
#include "game/services/ZEMAFirebaseManager.h"

VideoAdsManager* VideoAdsManager::sharedManager() {
    static VideoAdsManager* instance = [] {
        auto* manager = new VideoAdsManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool VideoAdsManager::init() {
    delegate = nullptr;
    adSearchIndex = 0;
    rewardDelivered = true;
    setRunningAdType();
    return true;
}

int VideoAdsManager::adTypeForCode(int code) {
    if (code >= 101 && code <= 200) return audienceRewardedType;
    if (code >= 201 && code <= 300) return admobRewardedType;
    if (code >= 301 && code <= 400) return audienceInterstitialType;
    if (code >= 401 && code <= 500) return admobInterstitialType;
    return admobRewardedType;
}

void VideoAdsManager::setRunningAdType() {
    const std::vector<int>& order = ZEMAFirebaseManager::sharedManager()->adSearchOrder;
    runningAdType = adSearchIndex < order.size() ? adTypeForCode(order[adSearchIndex]) : admobRewardedType;
}

bool VideoAdsManager::isVideoAdsAvailable() {
    GameApplication* app = GameApplication::sharedApplication();
    if (!app || !app->adsStarted) return false;
    switch (runningAdType) {
        case admobRewardedType: return ZEMAFirebase::isAdsAvailable();
        case admobInterstitialType: return ZEMAFirebase::isInterstitialAdsAvailable();
        default: return false;
    }
}

void VideoAdsManager::showVideoAds(VideoAdsDelegate* requester) {
    if (!isVideoAdsAvailable()) return;
    delegate = requester;
    if (engine::SettingsStore* store = engine::Runtime::exists() ? engine::Runtime::current().settings() : nullptr) {
        store->setBool(storeKeys::isAdWatchCompleted, false);
        store->flush();
    }
    switch (runningAdType) {
        case admobRewardedType: ZEMAFirebase::showRewardedAd(); break;
        case admobInterstitialType: ZEMAFirebase::showInterstitialAd(); break;
        default: break;
    }
}
