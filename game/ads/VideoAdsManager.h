// VideoAdsManager: the one place through which the game shows full-screen ads, and through
// which a watched ad is turned into a reward for the panel that asked for it.
#pragma once

class VideoAdsDelegate;

class VideoAdsManager {
public:
    // Kinds of ad source, chosen by the ad code at the search index.
    static constexpr int admobRewardedType = 1;
    static constexpr int audienceRewardedType = 3;
    static constexpr int audienceInterstitialType = 4;
    static constexpr int admobInterstitialType = 5;

    static VideoAdsManager* sharedManager();
    virtual bool init();
    virtual ~VideoAdsManager() = default;

    // The kind of source an ad code selects: 101-200 → 3, 201-300 → 1, 301-400 → 4,
    // 401-500 → 5, anything else → 1.
    static int adTypeForCode(int code);
    // The kind of the source at the search index (1 when the index is past the order).
    void setRunningAdType();

    // False until the first-ad timer has started the ads; then whether the host holds a
    // loaded ad of the current kind.
    bool isVideoAdsAvailable();
    // Shows the current ad for `requester` (not owned); nothing when none is available.
    // A requester first sets its own pending-reward flags and clears `rewardDelivered`.
    void showVideoAds(VideoAdsDelegate* requester);

    int runningAdType = admobRewardedType;
    // False while the requester of the ad on show is owed its "rewarded Add" call.
    bool rewardDelivered = true;
    VideoAdsDelegate* delegate = nullptr;
    unsigned adSearchIndex = 0;
};
