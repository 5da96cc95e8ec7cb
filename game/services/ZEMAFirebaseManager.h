// ZEMAFirebaseManager: the one object the game talks to for analytics and remote
// configuration. It routes every analytics event to one or both trackers as the remote
// configuration says, keeps the ad search order, and receives the host's Firebase callbacks.
#pragma once

#include <string>
#include <vector>

class ZEMAFirebaseManager {
public:
    static ZEMAFirebaseManager* sharedManager();
    virtual bool init();
    virtual ~ZEMAFirebaseManager() = default;

    // "AnalyticsService": 0 both trackers, 1 Firebase only, 2 the second tracker only, else none.
    void sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value);
    std::string getRemoteConfigValue(const std::string& key);
    // Takes the remote search order (the success flag is not looked at).
    void onRemoteFetchCompleted(bool success);
    void onFirebaseInAppMessagingParamsReceived(const std::string&) {}
    void onFirebaseMessagingParamsReceived(const std::string&) {}
    void onFirebaseMessagingRewardCollected() {}

    void loadRewardedVideoAd(const std::string& adUnitId);
    void showRewardedAd();
    bool isAdsAvailable();
    void loadInterstitialAd(const std::string& adUnitId);
    void showInterstitialAd();
    bool isInterstitialAdsAvailable();

    // The order in which the video ad manager tries ad sources, as ad codes.
    std::vector<int> adSearchOrder;
    // Sent as "c1" in the ad reports: the code being loaded, 0 when none is left.
    int reportFlag = 0;
};
