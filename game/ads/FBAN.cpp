// FBAN.cpp: one host call per operation, by its row of the host contract.
#include "game/ads/FBAN.h"

#include "game/services/HostCalls.h"

namespace audience = hostcontract::audience;

// Forwards each operation to the host as a single call and keeps no state here, so any order
// between initialising, loading and showing is up to the caller.
void FBAN::initRewardedAd() { hostcalls::callVoid(audience::initRewardedAd); }
void FBAN::loadRewardedAd(const std::string& placementId) {
    hostcalls::callVoid(audience::loadRewardedAd, {placementId});
}
void FBAN::showRewardedAd() { hostcalls::callVoid(audience::showRewardedAd); }
// Asked of the host on every call; no answer is remembered between calls.
bool FBAN::isRewardedAdLoaded() { return hostcalls::callBool(audience::isRewardedAdLoaded); }

void FBAN::initInterstitialAd(const std::string& placementId) {
    hostcalls::callVoid(audience::initInterstitialAd, {placementId});
}

void FBAN::showInterstitialAd() { hostcalls::callVoid(audience::showInterstitialAd); }
bool FBAN::isInterstitialAdLoaded() { return hostcalls::callBool(audience::isInterstitialAdLoaded); }
