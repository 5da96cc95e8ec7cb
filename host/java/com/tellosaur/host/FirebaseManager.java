// FirebaseManager: the harness's stand-in for the host's Firebase bridge — analytics, remote
// configuration and AdMob ads — and the AdMob and Firebase callbacks into the library.
package com.tellosaur.host;

public final class FirebaseManager {
    private static final String NAME = "FirebaseManager";

    private FirebaseManager() {}

    public static void initFireAnalytics() { HostRecorder.call(null, NAME, "initFireAnalytics"); }
    public static void initRemoteConfig() { HostRecorder.call(null, NAME, "initRemoteConfig"); }
    public static void initAdmob() { HostRecorder.call(null, NAME, "initAdmob"); }
    public static void initInterstitialAd() { HostRecorder.call(null, NAME, "initInterstitialAd"); }
    public static void showRewardedAd() { HostRecorder.call(null, NAME, "showRewardedAd"); }
    public static void showInterstitialAd() { HostRecorder.call(null, NAME, "showInterstitialAd"); }

    public static void loadRewardedVideoAd(String adUnitId) {
        HostRecorder.call(null, NAME, "loadRewardedVideoAd", adUnitId);
    }

    public static void loadInterstitialAd(String adUnitId) {
        HostRecorder.call(null, NAME, "loadInterstitialAd", adUnitId);
    }

    public static boolean isAdsAvailable() { return HostRecorder.call(false, NAME, "isAdsAvailable"); }

    public static boolean isInterstitialAdsAvailable() {
        return HostRecorder.call(false, NAME, "isInterstitialAdsAvailable");
    }

    public static String getRemoteConfigValue(String key) {
        return HostRecorder.call("", NAME, "getRemoteConfigValue", key);
    }

    public static void logAnalyticEvent(String category, String action, String label, int value) {
        HostRecorder.call(null, NAME, "logAnalyticEvent", category, action, label, value);
    }

    public static native void onFireAdmobRewardedVideoAdLoaded(String adUnitId);
    public static native void onFireAdmobRewardedVideoAdFailedToLoad(String error);
    public static native void onFireAdMobRewarded(String type, String currency, double amount);
    public static native void onFireAdmobRewardedVideoAdClosed(String adUnitId);
    public static native void onFireAdmobRewardedVideoAdOpened(String adUnitId);
    public static native void onFireAdmobRewardedVideoAdLeftApplication(String adUnitId);
    public static native void onFireAdmobRewardedVideoStarted(String adUnitId);
    public static native void onFireAdmobRewardedVideoCompleted(String adUnitId);
    public static native void onRemoteFetchComplete(boolean success);
    public static native void onFirebaseInAppMessagingParamsReceived(String params);
    public static native void onFirebaseMessagingParamsReceived(String params);
}
