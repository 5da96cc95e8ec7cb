// VideoAdsManager: the one place through which the game shows full-screen ads, and through
// which a watched ad is turned into a reward for the panel that asked for it. It walks the
// ad search order of the remote configuration: a failed load tries the next source, a
// successful one moves the start of the next load three sources back.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/ScrollView.h"

class VideoAdsDelegate;

class VideoAdsManager : public engine::Node {
public:
    // Kinds of ad source, chosen by the ad code at the search index.
    static constexpr int admobRewardedType = 1;
    static constexpr int audienceRewardedType = 3;
    static constexpr int audienceInterstitialType = 4;
    static constexpr int admobInterstitialType = 5;
    // What a requester is told when its ad was watched to the end.
    static constexpr const char* rewardedText = "rewarded Add";
    // What a watched ad is worth, whatever the network reports.
    static constexpr double rewardAmount = 10.0;

    // Created, with its ads started and the first load under way, on the first call.
    static VideoAdsManager* sharedManager();
    bool init() override;

    // The kind of source an ad code selects: 101-200 → 3, 201-300 → 1, 301-400 → 4,
    // 401-500 → 5, anything else → 1.
    static int adTypeForCode(int code);
    // The kind of the source at the search index (1 when the index is past the order).
    void setRunningAdType();
    // The configured id of the source at the search index; "0" past the order or for a code
    // without one.
    std::string getAdsUnitId();
    // Starts the controllers of both networks.
    void initializeAds();
    // Loads the source at the search index; a source without an id counts as a failed load.
    void loadAds();

    // False until the first-ad timer has started the ads; then whether the host holds a
    // loaded ad of the current kind.
    bool isVideoAdsAvailable();
    // Shows the current ad for `requester` (not owned); nothing when none is available.
    // A requester first sets its own pending-reward flags and clears `rewardDelivered`.
    void showVideoAds(VideoAdsDelegate* requester);

    // The source being loaded has loaded, or failed to.
    void adLoadComplete();
    void adLoadFailed();
    // The host reports a watched ad; both texts are ignored.
    void reward(const std::string& rewardType, const std::string& currency, double amount);
    // The ad was closed: after a reward, the requester is told, the puzzle's pending
    // rewards run and the next ad loads; without one nothing happens.
    void loadRewardAdsComplete();
    void videoAdsShowCompleted();
    // Analytics and the report of an AdMob rewarded video starting to show.
    void adsClickToShow();

    int runningAdType = admobRewardedType;
    // False while the requester of the ad on show is owed its "rewarded Add" call.
    bool rewardDelivered = true;
    // The requester of the ad on show; reads as null once a requester that is a node is gone.
    engine::InterfaceRef<VideoAdsDelegate> delegate;
    unsigned adSearchIndex = 0;
};
