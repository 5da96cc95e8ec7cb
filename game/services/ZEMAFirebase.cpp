// ZEMAFirebase.cpp: one host call per operation, with the host's method names and signatures.
#include "game/services/ZEMAFirebase.h"

#include "game/services/HostCalls.h"

namespace {
constexpr const char* noArguments = "()V";
constexpr const char* oneString = "(Ljava/lang/String;)V";
constexpr const char* event = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
}  // namespace

void ZEMAFirebase::initFireAnalytics() { hostcalls::callVoid(firebaseClass, "initFireAnalytics", noArguments); }
void ZEMAFirebase::initRemoteConfig() { hostcalls::callVoid(firebaseClass, "initRemoteConfig", noArguments); }
void ZEMAFirebase::initAdmob() { hostcalls::callVoid(firebaseClass, "initAdmob", noArguments); }
void ZEMAFirebase::initInterstitialAd() { hostcalls::callVoid(firebaseClass, "initInterstitialAd", noArguments); }
void ZEMAFirebase::showRewardedAd() { hostcalls::callVoid(firebaseClass, "showRewardedAd", noArguments); }
void ZEMAFirebase::showInterstitialAd() { hostcalls::callVoid(firebaseClass, "showInterstitialAd", noArguments); }

void ZEMAFirebase::loadRewardedVideoAd(const std::string& adUnitId) {
    hostcalls::callVoid(firebaseClass, "loadRewardedVideoAd", oneString, {adUnitId});
}

void ZEMAFirebase::loadInterstitialAd(const std::string& adUnitId) {
    hostcalls::callVoid(firebaseClass, "loadInterstitialAd", oneString, {adUnitId});
}

bool ZEMAFirebase::isAdsAvailable() { return hostcalls::callBool(firebaseClass, "isAdsAvailable", "()Z"); }

bool ZEMAFirebase::isInterstitialAdsAvailable() {
    return hostcalls::callBool(firebaseClass, "isInterstitialAdsAvailable", "()Z");
}

std::string ZEMAFirebase::getRemoteConfigValue(const std::string& key) {
    return hostcalls::callString(firebaseClass, "getRemoteConfigValue", "(Ljava/lang/String;)Ljava/lang/String;",
                                 {key});
}

void ZEMAFirebase::sendAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                                      int value) {
    hostcalls::callVoid(firebaseClass, "logAnalyticEvent", event, {category, action, label, value});
}

void ZEMAFirebase::initGoogleAnalytics() { hostcalls::callVoid(trackerClass, "initGoogleAnalytics", noArguments); }

void ZEMAFirebase::sendGoogleAnalyticsEvent(const std::string& category, const std::string& action,
                                            const std::string& label, int value) {
    hostcalls::callVoid(trackerClass, "sendGoogleAnalyticsEvent", event, {category, action, label, value});
}
