// FBAudienceNetworkManager: the harness's stand-in for the host's Audience Network ads, and
// that network's callbacks into the library.
package com.tellosaur.host;

public final class FBAudienceNetworkManager {
    private static final String NAME = "FBAudienceNetworkManager";

    private FBAudienceNetworkManager() {}

    public static void initRewardedAd() { HostRecorder.call(null, NAME, "initRewardedAd"); }

    public static void loadRewardedAd(String placementId) {
        HostRecorder.call(null, NAME, "loadRewardedAd", placementId);
    }

    public static void showRewardedAd() { HostRecorder.call(null, NAME, "showRewardedAd"); }
    public static boolean isRewardedAdLoaded() { return HostRecorder.call(false, NAME, "isRewardedAdLoaded"); }

    public static void initInterstitialAd(String placementId) {
        HostRecorder.call(null, NAME, "initInterstitialAd", placementId);
    }

    public static void showInterstitialAd() { HostRecorder.call(null, NAME, "showInterstitialAd"); }

    public static boolean isInterstitialAdLoaded() {
        return HostRecorder.call(false, NAME, "isInterstitialAdLoaded");
    }

    public static native void onRewardedAdLoaded(String placementId);
    public static native void onRewardedError(String placementId, String error);
    public static native void onRewardedVideoCompleted(double amount, String placementId);
    public static native void onRewardedVideoClosed(String placementId);
    public static native void onRewardedAdClicked(String placementId);
    public static native void onRewardedLoggingImpression(String placementId);
    public static native void onInterstitialDisplayed();
    public static native void onInterstitialDismissed();
    public static native void onError();
    public static native void onAdLoaded();
    public static native void onAdClicked();
    public static native void onLoggingImpression();
}
