// FBAN.cpp: one host call per operation, with the host's method names and signatures.
#include "game/ads/FBAN.h"

#include "game/services/HostCalls.h"

namespace {
constexpr const char* noArguments = "()V";
constexpr const char* oneString = "(Ljava/lang/String;)V";
constexpr const char* returnsBool = "()Z";
}  // namespace

void FBAN::initRewardedAd() { hostcalls::callVoid(audienceClass, "initRewardedAd", noArguments); }

void FBAN::loadRewardedAd(const std::string& placementId) {
    hostcalls::callVoid(audienceClass, "loadRewardedAd", oneString, {placementId});
}

void FBAN::showRewardedAd() { hostcalls::callVoid(audienceClass, "showRewardedAd", noArguments); }

bool FBAN::isRewardedAdLoaded() { return hostcalls::callBool(audienceClass, "isRewardedAdLoaded", returnsBool); }

void FBAN::initInterstitialAd(const std::string& placementId) {
    hostcalls::callVoid(audienceClass, "initInterstitialAd", oneString, {placementId});
}

void FBAN::showInterstitialAd() { hostcalls::callVoid(audienceClass, "showInterstitialAd", noArguments); }

bool FBAN::isInterstitialAdLoaded() {
    return hostcalls::callBool(audienceClass, "isInterstitialAdLoaded", returnsBool);
}
