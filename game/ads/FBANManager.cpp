// FBANManager.cpp: the Audience Network's rewarded-video events, forwarded.
#include "game/ads/FBANManager.h"

#include "game/ads/AdMobController.h"

// Translates this network's callbacks into the controller's events, so that videos of both
// networks end in the same handlers; placement ids and error texts are mostly dropped on the way.
FBANManager* FBANManager::sharedManager() {
    static FBANManager* instance = [] {
        auto* manager = new FBANManager();
        manager->init();
        return manager;
    }();
    return instance;
}

void FBANManager::onRewardedAdLoaded(const std::string&) {
    AdMobController::sharedManager()->onRewardedVideoLoaded(true);
}

void FBANManager::onRewardedError(const std::string&, const std::string&) {
    AdMobController::sharedManager()->onRewardedVideoFailedToLoad();
}

// The placement id travels in the controller's reward type parameter.
void FBANManager::onRewardedVideoCompleted(double amount, const std::string& placementId) {
    AdMobController::sharedManager()->onRewardedVideoFinished(amount, placementId);
}

void FBANManager::onRewardedVideoClosed(const std::string&) {
    AdMobController::sharedManager()->onRewardedVideoClosed(true);
}
