// VideoAdsManager.cpp: the walk along the ad search order, availability and showing by kind,
// the reward and the close, with their counters, analytics events and server reports.
#include "game/ads/VideoAdsManager.h"

#include <array>
#include <cstdint>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "game/ads/AdMobController.h"
#include "game/ads/FBAN.h"
#include "game/ads/VideoAdsDelegate.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/StoredCounters.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/services/ZEMAFirebase.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMANetworking.h"

namespace {

// The flags of an ad status report, in their order; every report sets exactly one.
enum class AdFlag { RequestSent, LoadComplete, LoadFailed, Shown, Cross, Click, ShowComplete };

// The enumerator's value is both the index of the 1 in the array and the position of an argument
// of sendUserAdStatus, so the order of AdFlag and the array size must change together with that
// call. LoadFailed is 2, which sends 0, 0, 1, 0, 0, 0, 0.
void report(AdFlag flag, const std::string& source) {
    std::array<int, 7> f{};
    f[static_cast<std::size_t>(flag)] = 1;
    ZEMANetworking::getInstance()->sendUserAdStatus(f[0], f[1], f[2], f[3], f[4], f[5], f[6], source);
}

void event(const std::string& name, const std::string& parameter, const std::string& value) {
    ZEMAFirebaseManager::sharedManager()->sendAnalyticsEvent(name, parameter, value, 0);
}

// May be null. The helpers below then read 0 or false and drop their writes, so callers need no
// test of their own.
engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

int storedInt(const char* key) {
    engine::SettingsStore* settings = store();
    return settings ? settings->getInt(key) : 0;
}

void storeInt(const char* key, int value) {
    if (engine::SettingsStore* settings = store()) {
        settings->setInt(key, value);
        settings->flush();
    }
}

void storeBool(const char* key, bool value) {
    if (engine::SettingsStore* settings = store()) {
        settings->setBool(key, value);
        settings->flush();
    }
}

bool storedBool(const char* key) {
    engine::SettingsStore* settings = store();
    return settings && settings->getBool(key);
}

// Seconds since the session began, as decimal text.
std::string sessionSeconds() {
    // The widening to 64 bits comes before the subtraction, so the difference is not limited to
    // the range of int. A time of 1000090 and a start of 1000000 give "90"; with no stored start
    // the whole clock value is returned.
    return std::to_string(std::int64_t{GameApplication::getTime()} - storedInt(storeKeys::sessionStartTimeStamp));
}

std::string adStatusTag() {
    GameApplication* app = GameApplication::sharedApplication();
    return app ? app->adStatusTag : std::string("0");
}

// A reference to the manager's own list, not a copy. Its length is not fixed here, so
// adSearchIndex has to be compared with size() before it is used as an index.
const std::vector<int>& searchOrder() { return ZEMAFirebaseManager::sharedManager()->adSearchOrder; }

}  // namespace

VideoAdsManager* VideoAdsManager::sharedManager() {
    // The manager is built once and never deleted. Because init runs inside this initialiser,
    // nothing it calls directly may call sharedManager again: re-entering the initialisation of a
    // local static is undefined behaviour.
    static VideoAdsManager* instance = [] {
        auto* manager = new VideoAdsManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool VideoAdsManager::init() {
    delegate.reset(nullptr);
    // Must be set before initializeAds and loadAds, which both pick their source by this index.
    adSearchIndex = 0;
    rewardDelivered = true;
    initializeAds();
    loadAds();
    return true;
}

int VideoAdsManager::adTypeForCode(int code) {
    // Each range includes the hundred that ends it: 200 still gives 3, while 201 gives 1.
    if (code >= 101 && code <= 200) return audienceRewardedType;
    if (code >= 201 && code <= 300) return admobRewardedType;
    if (code >= 301 && code <= 400) return audienceInterstitialType;
    if (code >= 401 && code <= 500) return admobInterstitialType;
    return admobRewardedType;
}

void VideoAdsManager::setRunningAdType() {
    const std::vector<int>& order = searchOrder();
    // The bound test also covers an empty order, where even index 0 is past the end.
    runningAdType = adSearchIndex < order.size() ? adTypeForCode(order[adSearchIndex]) : admobRewardedType;
}

std::string VideoAdsManager::getAdsUnitId() {
    const std::vector<int>& order = searchOrder();
    Config* config = Config::sharedManager();
    if (adSearchIndex >= order.size() || !config) return "0";
    return config->adUnitForCode(order[adSearchIndex]);
}

void VideoAdsManager::initializeAds() {
    setRunningAdType();
    AdMobController* admob = AdMobController::sharedManager();
    admob->initAdmob();
    FBAN::initRewardedAd();
    ZEMAFirebase::initInterstitialAd();
}

void VideoAdsManager::loadAds() {
    const std::vector<int>& order = searchOrder();
    if (adSearchIndex >= order.size()) return;
    // Worked out again for each load, since adLoadFailed and adLoadComplete move the index without
    // touching the kind.
    setRunningAdType();
    ZEMAFirebaseManager::sharedManager()->reportFlag = order[adSearchIndex];
    std::string id = getAdsUnitId();
    if (id == "0") {
        // This recurses: adLoadFailed moves the index on and calls loadAds again, one level for
        // each source without an id, so the depth is bounded by the length of the order. With the
        // order 201, 101 and no id for 201, the index becomes 1 and 101 is loaded as kind 3.
        adLoadFailed();
        return;
    }
    switch (runningAdType) {
        case admobRewardedType:
            AdMobController::sharedManager()->loadAds(id);
            break;
        case audienceRewardedType:
            FBAN::loadRewardedAd(id);
            break;
        case audienceInterstitialType:
            FBAN::initInterstitialAd(id);
            break;
        case admobInterstitialType:
            ZEMAFirebase::initInterstitialAd();
            ZEMAFirebaseManager::sharedManager()->loadInterstitialAd(id);
            break;
        default:
            break;
    }
}

void VideoAdsManager::adLoadComplete() {
    // The index is unsigned, so it is clamped rather than allowed to wrap: 5 becomes 2, and 2
    // becomes 0. runningAdType is deliberately left alone, as it still names the kind that has
    // just loaded, which isVideoAdsAvailable and showVideoAds go by until the next loadAds.
    adSearchIndex = adSearchIndex >= 3 ? adSearchIndex - 3 : 0;
    event("gaeRewardVideo", "AdsReceived", "0");
    report(AdFlag::LoadComplete, "0");
}

void VideoAdsManager::adLoadFailed() {
    adSearchIndex += 1;
    // Failures before the end of the order start the next load and are then reported. The one that
    // exhausts the order only clears reportFlag: with three sources, the first two failures send a
    // LoadFailed report and the third does not.
    if (adSearchIndex < searchOrder().size()) {
        loadAds();
        report(AdFlag::LoadFailed, "0");
    } else {
        ZEMAFirebaseManager::sharedManager()->reportFlag = 0;
    }
}

bool VideoAdsManager::isVideoAdsAvailable() {
    GameApplication* app = GameApplication::sharedApplication();
    if (!app || !app->adsStarted) return false;
    switch (runningAdType) {
        case admobRewardedType:
            return AdMobController::sharedManager()->isAdsAvailable();
        case audienceRewardedType:
            return FBAN::isRewardedAdLoaded();
        case audienceInterstitialType:
            return FBAN::isInterstitialAdLoaded();
        case admobInterstitialType:
            return ZEMAFirebaseManager::sharedManager()->isInterstitialAdsAvailable();
        default:
            return false;
    }
}

void VideoAdsManager::showVideoAds(VideoAdsDelegate* requester) {
    // Tested before anything is changed, so a refused request leaves the previous requester and
    // the stored watch flag as they were.
    if (!isVideoAdsAvailable()) return;
    delegate.reset(requester);
    // Cleared before the ad opens, so that closing it early finds false in loadRewardAdsComplete
    // and pays nothing. Only reward sets it again.
    storeBool(storeKeys::isAdWatchCompleted, false);
    switch (runningAdType) {
        case admobRewardedType:
            AdMobController::sharedManager()->showRewardAds();
            break;
        case audienceRewardedType:
            FBAN::showRewardedAd();
            // This kind is counted here, under an event name of its own; for AdMob rewarded videos
            // the matching event and report are in adsClickToShow.
            event("gaeAdsClicked_FBAN", "0", sessionSeconds());
            report(AdFlag::Shown, adStatusTag());
            break;
        case audienceInterstitialType:
            FBAN::showInterstitialAd();
            break;
        case admobInterstitialType:
            ZEMAFirebaseManager::sharedManager()->showInterstitialAd();
            break;
        default:
            break;
    }
}

void VideoAdsManager::adsClickToShow() {
    event("gaeAdsClicked", "0", sessionSeconds());
    report(AdFlag::Shown, adStatusTag());
}

// Only records that the ad was watched; the requester and the puzzle get their rewards at the
// close, when loadRewardAdsComplete reads the flag stored here.
void VideoAdsManager::reward(const std::string&, const std::string&, double amount) {
    storeBool(storeKeys::isAdWatchCompleted, true);
    // The cast drops the fraction, so 10.0 is stored as 10 and 2.9 would be stored as 2.
    storeInt(storeKeys::watchAdRewardAmount, static_cast<int>(amount));
    event("gaeRewardVideo", "AdsShowCompleted", adStatusTag());
    event("gaeAdsShowCompleted", "0", sessionSeconds());
    report(AdFlag::ShowComplete, adStatusTag());
    storedCounters::add(storeKeys::adCounter, 1);
    ZEMANetworking::getInstance()->adRequestCount += 1;
    report(AdFlag::RequestSent, adStatusTag());
}

void VideoAdsManager::loadRewardAdsComplete() {
    if (!storedBool(storeKeys::isAdWatchCompleted)) return;
    if (!rewardDelivered) {
        // A requester that has gone is skipped, yet the counters, the puzzle's rewards and the
        // next load below still go ahead.
        if (VideoAdsDelegate* requester = delegate.get()) requester->provideContentForViewAdd(rewardedText);
        delegate.reset(nullptr);
    }
    videoAdsShowCompleted();
    // Comes after the rewards and may change runningAdType, as it starts from the index that
    // adLoadComplete moved back.
    loadAds();
    rewardDelivered = true;
}

void VideoAdsManager::videoAdsShowCompleted() {
    if (GameApplication* app = GameApplication::sharedApplication()) app->videoAdsShownCount += 1;
    storedCounters::add(storeKeys::videoAdsImpression, 1);
    GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
    if (panel && panel->hintVideoPending) {
        // Cleared before the reward runs, so a nested call cannot pay the same hint twice; the
        // coin flag below follows the same rule.
        panel->hintVideoPending = false;
        panel->loadVideoReward();
    }
    // Fetched again because loadVideoReward has run in between, and the pointer taken earlier need
    // not still be the current panel. Both rewards can be paid in one call.
    panel = GlyphtalePanel::sharedManager();
    if (panel && panel->coinVideoPending) {
        panel->coinVideoPending = false;
        panel->loadCoinVideoReward();
    }
}
