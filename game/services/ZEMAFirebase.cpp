// ZEMAFirebase.cpp: one host call per operation, by its row of the host contract.
#include "game/services/ZEMAFirebase.h"

#include "game/services/HostCalls.h"

namespace firebase = hostcontract::firebase;
namespace tracker = hostcontract::tracker;

// Gives each analytics, remote configuration and ad operation its own static method that makes a
// single host call and holds no state. Ads and remote values use the firebase rows, while the
// second analytics service uses the tracker rows. Deciding which tracker gets an event is left to
// ZEMAFirebaseManager.
void ZEMAFirebase::initFireAnalytics() { hostcalls::callVoid(firebase::initFireAnalytics); }
void ZEMAFirebase::initRemoteConfig() { hostcalls::callVoid(firebase::initRemoteConfig); }
void ZEMAFirebase::initAdmob() { hostcalls::callVoid(firebase::initAdmob); }
void ZEMAFirebase::initInterstitialAd() { hostcalls::callVoid(firebase::initInterstitialAd); }
void ZEMAFirebase::showRewardedAd() { hostcalls::callVoid(firebase::showRewardedAd); }
void ZEMAFirebase::showInterstitialAd() { hostcalls::callVoid(firebase::showInterstitialAd); }

void ZEMAFirebase::loadRewardedVideoAd(const std::string& adUnitId) {
    hostcalls::callVoid(firebase::loadRewardedVideoAd, {adUnitId});
}

void ZEMAFirebase::loadInterstitialAd(const std::string& adUnitId) {
    hostcalls::callVoid(firebase::loadInterstitialAd, {adUnitId});
}

bool ZEMAFirebase::isAdsAvailable() { return hostcalls::callBool(firebase::isAdsAvailable); }
bool ZEMAFirebase::isInterstitialAdsAvailable() { return hostcalls::callBool(firebase::isInterstitialAdsAvailable); }

// Returns the host's text uninterpreted; TagManager does the parsing and supplies the defaults.
std::string ZEMAFirebase::getRemoteConfigValue(const std::string& key) {
    return hostcalls::callString(firebase::getRemoteConfigValue, {key});
}

// Three of the four arguments are strings, so a changed order would compile and put values in the
// wrong fields.
void ZEMAFirebase::sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                                      int value) {
    hostcalls::callVoid(firebase::logAnalyticEvent, {category, action, label, value});
}

void ZEMAFirebase::initGoogleAnalytics() { hostcalls::callVoid(tracker::initGoogleAnalytics); }

// Takes the same four values as sendAnalyticsEvent, which lets a caller send one event to either
// tracker or to both.
void ZEMAFirebase::sendGoogleAnalyticsEvent(const std::string& category, const std::string& action,
                                            const std::string& label, int value) {
    hostcalls::callVoid(tracker::sendGoogleAnalyticsEvent, {category, action, label, value});
}
