// AdMobController.cpp: AdMob calls through the Firebase bridge, and the events of both
// networks handed to the video ad manager in the next frame.
#include "game/ads/AdMobController.h"

#include <functional>

#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "game/ads/VideoAdsManager.h"
#include "game/app/Constants.h"
#include "game/app/StoredCounters.h"
#include "game/services/ZEMAFirebase.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMANetworking.h"

namespace {

// The ad events reach the manager at the start of the next frame, after the host's call
// that reported them has returned (the entry points already run on the main thread).
void nextFrame(std::function<void(VideoAdsManager&)> step) {
    engine::Runtime::current().mainQueue().post([step = std::move(step)] { step(*VideoAdsManager::sharedManager()); });
}

}  // namespace

AdMobController* AdMobController::sharedManager() {
    static AdMobController* instance = [] {
        auto* controller = new AdMobController();
        controller->init();
        return controller;
    }();
    return instance;
}

bool AdMobController::init() {
    storedCounters::add(storeKeys::adCounter, 1);
    ZEMANetworking* reports = ZEMANetworking::getInstance();
    reports->adRequestCount += 1;
    reports->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "init");
    return true;
}

void AdMobController::initAdmob() { ZEMAFirebase::initAdmob(); }

void AdMobController::loadAds(const std::string& adUnitId) {
    ZEMAFirebaseManager::sharedManager()->loadRewardedVideoAd(adUnitId);
}

bool AdMobController::isAdsAvailable() { return ZEMAFirebaseManager::sharedManager()->isAdsAvailable(); }

void AdMobController::showRewardAds() {
    if (!isAdsAvailable()) return;
    ZEMAFirebaseManager::sharedManager()->showRewardedAd();
    VideoAdsManager::sharedManager()->adsClickToShow();
}

void AdMobController::onRewardedVideoLoaded(bool) {
    nextFrame([](VideoAdsManager& ads) { ads.adLoadComplete(); });
}

void AdMobController::onRewardedVideoFailedToLoad() {
    nextFrame([](VideoAdsManager& ads) { ads.adLoadFailed(); });
}

void AdMobController::onRewardedVideoFinished(double, const std::string& rewardType) {
    nextFrame(
        [rewardType](VideoAdsManager& ads) { ads.reward(rewardType, "currency", VideoAdsManager::rewardAmount); });
}

void AdMobController::onRewardedVideoClosed(bool) {
    nextFrame([](VideoAdsManager& ads) { ads.loadRewardAdsComplete(); });
}
