// AdMobController: AdMob's side of the video ads — loading and showing rewarded videos
// through the Firebase bridge — and the rewarded-video events of both networks, which it
// hands to the video ad manager through the main-thread queue, in the next frame.
#pragma once

#include <string>

#include "engine/scene/Node.h"

class AdMobController : public engine::Node {
public:
    static AdMobController* sharedManager();
    // Counts one more ad request (stored and for this run) and reports it as "init".
    bool init() override;

    void initAdmob();
    void loadAds(const std::string& adUnitId);
    bool isAdsAvailable();
    // Shows the loaded rewarded video, if the bridge still holds one, and reports the show.
    void showRewardAds();

    // Events; `fromAudienceNetwork` says which network sent them and changes nothing.
    void onRewardedVideoLoaded(bool fromAudienceNetwork);
    void onRewardedVideoFailedToLoad();
    // The amount the host reports is not used: a watched video is always worth the same.
    void onRewardedVideoFinished(double amount, const std::string& rewardType);
    void onRewardedVideoClosed(bool fromAudienceNetwork);
};
