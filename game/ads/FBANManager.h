// FBANManager: receives the Audience Network class's callbacks; its rewarded-video events
// go on to the ad controller, its other events change nothing.
#pragma once

#include <string>

#include "engine/scene/Node.h"

class FBANManager : public engine::Node {
public:
    static FBANManager* sharedManager();

    void onRewardedAdLoaded(const std::string& placementId);
    void onRewardedError(const std::string& placementId, const std::string& error);
    void onRewardedVideoCompleted(double amount, const std::string& placementId);
    void onRewardedVideoClosed(const std::string& placementId);

    void onRewardedAdClicked(const std::string&) {}
    void onRewardedLoggingImpression(const std::string&) {}
    void onInterstitialDisplayed() {}
    void onInterstitialDismissed() {}
    void onError() {}
    void onAdLoaded() {}
    void onAdClicked() {}
    void onLoggingImpression() {}
};
