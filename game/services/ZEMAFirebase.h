// ZEMAFirebase: the calls into the host's Firebase bridge class (analytics, remote
// configuration, AdMob rewarded and interstitial ads) and its second analytics tracker; their
// names and signatures are rows of the host contract.
#pragma once

#include <string>

class ZEMAFirebase {
public:
    static void initFireAnalytics();
    static void initRemoteConfig();
    static void initAdmob();
    static void initInterstitialAd();
    static void showRewardedAd();
    static void showInterstitialAd();
    static void loadRewardedVideoAd(const std::string& adUnitId);
    static void loadInterstitialAd(const std::string& adUnitId);
    static bool isAdsAvailable();
    static bool isInterstitialAdsAvailable();
    static std::string getRemoteConfigValue(const std::string& key);
    static void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                                   int value);

    static void initGoogleAnalytics();
    static void sendGoogleAnalyticsEvent(const std::string& category, const std::string& action,
                                         const std::string& label, int value);
};
