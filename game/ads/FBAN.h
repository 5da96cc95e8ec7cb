// FBAN: the calls into the host's Audience Network class, which loads and shows that
// network's rewarded videos and interstitials.
#pragma once

#include <string>

class FBAN {
public:
    static void initRewardedAd();
    static void loadRewardedAd(const std::string& placementId);
    static void showRewardedAd();
    static bool isRewardedAdLoaded();
    // Creates the interstitial of that placement and loads it.
    static void initInterstitialAd(const std::string& placementId);
    static void showInterstitialAd();
    static bool isInterstitialAdLoaded();
};
