// HostContract: what the game asks of its host — every static method of the host's Java
// classes the game calls, and every native entry point the host calls back — by short class
// name, method name and JNI signature. The game's call sites, its entry-point table, the
// desktop host and the JNI bridge all take their names from here, and a new host (another
// platform) is done when it serves every row of both tables.
#pragma once

#include <array>
#include <string_view>

namespace hostcontract {

struct Method {
    std::string_view className;
    std::string_view method;
    std::string_view signature;
};

// The Java package of the host classes, in JNI form; the library's native functions are
// exported under it (Java_com_tellosaur_host_<Class>_<method>).
inline constexpr std::string_view javaPackage = "com/tellosaur/host";

namespace signatures {
inline constexpr std::string_view none = "()V";
inline constexpr std::string_view string = "(Ljava/lang/String;)V";
inline constexpr std::string_view twoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";
inline constexpr std::string_view integer = "(I)V";
inline constexpr std::string_view flag = "(Z)V";
inline constexpr std::string_view returnsString = "()Ljava/lang/String;";
inline constexpr std::string_view returnsBool = "()Z";
inline constexpr std::string_view stringReturnsBool = "(Ljava/lang/String;)Z";
inline constexpr std::string_view stringReturnsString = "(Ljava/lang/String;)Ljava/lang/String;";
inline constexpr std::string_view analyticsEvent = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
}  // namespace signatures

// The Firebase bridge: analytics, remote configuration, AdMob's rewarded videos and interstitials.
namespace firebase {
inline constexpr std::string_view className = "FirebaseManager";
inline constexpr Method initFireAnalytics{className, "initFireAnalytics", signatures::none};
inline constexpr Method initRemoteConfig{className, "initRemoteConfig", signatures::none};
inline constexpr Method initAdmob{className, "initAdmob", signatures::none};
inline constexpr Method initInterstitialAd{className, "initInterstitialAd", signatures::none};
inline constexpr Method showRewardedAd{className, "showRewardedAd", signatures::none};
inline constexpr Method showInterstitialAd{className, "showInterstitialAd", signatures::none};
inline constexpr Method loadRewardedVideoAd{className, "loadRewardedVideoAd", signatures::string};
inline constexpr Method loadInterstitialAd{className, "loadInterstitialAd", signatures::string};
inline constexpr Method isAdsAvailable{className, "isAdsAvailable", signatures::returnsBool};
inline constexpr Method isInterstitialAdsAvailable{className, "isInterstitialAdsAvailable", signatures::returnsBool};
inline constexpr Method getRemoteConfigValue{className, "getRemoteConfigValue", signatures::stringReturnsString};
inline constexpr Method logAnalyticEvent{className, "logAnalyticEvent", signatures::analyticsEvent};

// AdMob's rewarded-video events; "onFireAdMobRewarded" is the one spelt with a capital M.
inline constexpr Method onFireAdmobRewardedVideoAdLoaded{className, "onFireAdmobRewardedVideoAdLoaded",
                                                         signatures::string};
inline constexpr Method onFireAdmobRewardedVideoAdFailedToLoad{className, "onFireAdmobRewardedVideoAdFailedToLoad",
                                                               signatures::string};
inline constexpr Method onFireAdMobRewarded{className, "onFireAdMobRewarded",
                                            "(Ljava/lang/String;Ljava/lang/String;D)V"};
inline constexpr Method onFireAdmobRewardedVideoAdClosed{className, "onFireAdmobRewardedVideoAdClosed",
                                                         signatures::string};
inline constexpr Method onFireAdmobRewardedVideoAdOpened{className, "onFireAdmobRewardedVideoAdOpened",
                                                         signatures::string};
inline constexpr Method onFireAdmobRewardedVideoAdLeftApplication{
    className, "onFireAdmobRewardedVideoAdLeftApplication", signatures::string};
inline constexpr Method onFireAdmobRewardedVideoStarted{className, "onFireAdmobRewardedVideoStarted",
                                                        signatures::string};
inline constexpr Method onFireAdmobRewardedVideoCompleted{className, "onFireAdmobRewardedVideoCompleted",
                                                          signatures::string};
inline constexpr Method onRemoteFetchComplete{className, "onRemoteFetchComplete", signatures::flag};
inline constexpr Method onFirebaseInAppMessagingParamsReceived{className, "onFirebaseInAppMessagingParamsReceived",
                                                               signatures::string};
inline constexpr Method onFirebaseMessagingParamsReceived{className, "onFirebaseMessagingParamsReceived",
                                                          signatures::string};
}  // namespace firebase

// The second analytics tracker.
namespace tracker {
inline constexpr std::string_view className = "ZEMAGoogleAnalytics";
inline constexpr Method initGoogleAnalytics{className, "initGoogleAnalytics", signatures::none};
inline constexpr Method sendGoogleAnalyticsEvent{className, "sendGoogleAnalyticsEvent", signatures::analyticsEvent};
}  // namespace tracker

// The attribution tracker; its API key is a deployment secret.
namespace tenjin {
inline constexpr std::string_view className = "TenjinManager";
inline constexpr Method initTenjin{className, "initTenjin", signatures::string};
inline constexpr Method logAnalyticEvent{className, "logAnalyticEvent", "(Ljava/lang/String;Ljava/lang/String;I)V"};
}  // namespace tenjin

// The Audience Network: its rewarded videos and interstitials.
namespace audience {
inline constexpr std::string_view className = "FBAudienceNetworkManager";
inline constexpr Method initRewardedAd{className, "initRewardedAd", signatures::none};
inline constexpr Method loadRewardedAd{className, "loadRewardedAd", signatures::string};
inline constexpr Method showRewardedAd{className, "showRewardedAd", signatures::none};
inline constexpr Method isRewardedAdLoaded{className, "isRewardedAdLoaded", signatures::returnsBool};
// Creates the interstitial of a placement and loads it.
inline constexpr Method initInterstitialAd{className, "initInterstitialAd", signatures::string};
inline constexpr Method showInterstitialAd{className, "showInterstitialAd", signatures::none};
inline constexpr Method isInterstitialAdLoaded{className, "isInterstitialAdLoaded", signatures::returnsBool};

inline constexpr Method onRewardedAdLoaded{className, "onRewardedAdLoaded", signatures::string};
inline constexpr Method onRewardedError{className, "onRewardedError", signatures::twoStrings};
inline constexpr Method onRewardedVideoCompleted{className, "onRewardedVideoCompleted", "(DLjava/lang/String;)V"};
inline constexpr Method onRewardedVideoClosed{className, "onRewardedVideoClosed", signatures::string};
inline constexpr Method onRewardedAdClicked{className, "onRewardedAdClicked", signatures::string};
inline constexpr Method onRewardedLoggingImpression{className, "onRewardedLoggingImpression", signatures::string};
// The interstitial's events, which change nothing in the game.
inline constexpr Method onInterstitialDisplayed{className, "onInterstitialDisplayed", signatures::none};
inline constexpr Method onInterstitialDismissed{className, "onInterstitialDismissed", signatures::none};
inline constexpr Method onError{className, "onError", signatures::none};
inline constexpr Method onAdLoaded{className, "onAdLoaded", signatures::none};
inline constexpr Method onAdClicked{className, "onAdClicked", signatures::none};
inline constexpr Method onLoggingImpression{className, "onLoggingImpression", signatures::none};
}  // namespace audience

// The application's services: package name, device facts, other installed games, store links.
namespace application {
inline constexpr std::string_view className = "ApplicationManager";
inline constexpr Method getApplicationPackageName{className, "getApplicationPackageName", signatures::returnsString};
inline constexpr Method getDeviceUDID{className, "getDeviceUDID", signatures::returnsString};
inline constexpr Method getDeviceOSVersion{className, "getDeviceOSVersion", signatures::returnsString};
inline constexpr Method getDeviceName{className, "getDeviceName", signatures::returnsString};
inline constexpr Method setUserIdentifier{className, "setUserIdentifier", signatures::string};
inline constexpr Method setUserEmail{className, "setUserEmail", signatures::string};
inline constexpr Method setUserName{className, "setUserName", signatures::string};
inline constexpr Method startInstalledGameWithPackageName{className, "startInstalledGameWithPackageName",
                                                          signatures::string};
inline constexpr Method isGameInstalledWithPackageName{className, "isGameInstalledWithPackageName",
                                                       signatures::stringReturnsBool};
inline constexpr Method isConnectedToInternet{className, "isConnectedToInternet", signatures::returnsBool};
inline constexpr Method setString{className, "setString", signatures::twoStrings};
inline constexpr Method startGameFromPlayStoreWithPackageName{className, "startGameFromPlayStoreWithPackageName",
                                                              signatures::twoStrings};
}  // namespace application

// Haptic pulses.
namespace feedback {
inline constexpr std::string_view className = "FeedbackHelper";
inline constexpr Method generateFeedback{className, "generateFeedback", signatures::integer};
}  // namespace feedback

// The host activity: local notifications and their callbacks.
namespace activity {
inline constexpr std::string_view className = "TellosaurActivity";
// Title, message, delay in seconds, id, picture path, and "true" when the picture is a
// composed file in the writable directory.
inline constexpr Method showLocalNotification{
    className, "showLocalNotification",
    "(Ljava/lang/String;Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;)V"};
inline constexpr Method cancelLocalNotification{className, "cancelLocalNotification", signatures::integer};
inline constexpr Method notificationCheck{className, "notificationCheck", signatures::none};

// The first argument is ignored by the game; the host passes the notification's tag.
inline constexpr Method onNotificationReceived{className, "onNotificationReceived", signatures::twoStrings};
inline constexpr Method onNotificationClicked{className, "onNotificationClicked", signatures::integer};
}  // namespace activity

// Every host method the game calls.
inline constexpr std::array hostMethods{
    firebase::initFireAnalytics,
    firebase::initRemoteConfig,
    firebase::initAdmob,
    firebase::initInterstitialAd,
    firebase::showRewardedAd,
    firebase::showInterstitialAd,
    firebase::loadRewardedVideoAd,
    firebase::loadInterstitialAd,
    firebase::isAdsAvailable,
    firebase::isInterstitialAdsAvailable,
    firebase::getRemoteConfigValue,
    firebase::logAnalyticEvent,
    tracker::initGoogleAnalytics,
    tracker::sendGoogleAnalyticsEvent,
    tenjin::initTenjin,
    tenjin::logAnalyticEvent,
    audience::initRewardedAd,
    audience::loadRewardedAd,
    audience::showRewardedAd,
    audience::isRewardedAdLoaded,
    audience::initInterstitialAd,
    audience::showInterstitialAd,
    audience::isInterstitialAdLoaded,
    application::getApplicationPackageName,
    application::getDeviceUDID,
    application::getDeviceOSVersion,
    application::getDeviceName,
    application::setUserIdentifier,
    application::setUserEmail,
    application::setUserName,
    application::startInstalledGameWithPackageName,
    application::isGameInstalledWithPackageName,
    application::isConnectedToInternet,
    application::setString,
    application::startGameFromPlayStoreWithPackageName,
    feedback::generateFeedback,
    activity::showLocalNotification,
    activity::cancelLocalNotification,
    activity::notificationCheck,
};

// Every native entry point the host calls back. Arguments reach the game's entry point in the
// signature's order, the ignored ones included.
inline constexpr std::array nativeEntryPoints{
    firebase::onFireAdmobRewardedVideoAdLoaded,
    firebase::onFireAdmobRewardedVideoAdFailedToLoad,
    firebase::onFireAdMobRewarded,
    firebase::onFireAdmobRewardedVideoAdClosed,
    firebase::onFireAdmobRewardedVideoAdOpened,
    firebase::onFireAdmobRewardedVideoAdLeftApplication,
    firebase::onFireAdmobRewardedVideoStarted,
    firebase::onFireAdmobRewardedVideoCompleted,
    firebase::onRemoteFetchComplete,
    firebase::onFirebaseInAppMessagingParamsReceived,
    firebase::onFirebaseMessagingParamsReceived,
    audience::onRewardedAdLoaded,
    audience::onRewardedError,
    audience::onRewardedVideoCompleted,
    audience::onRewardedVideoClosed,
    audience::onRewardedAdClicked,
    audience::onRewardedLoggingImpression,
    audience::onInterstitialDisplayed,
    audience::onInterstitialDismissed,
    audience::onError,
    audience::onAdLoaded,
    audience::onAdClicked,
    audience::onLoggingImpression,
    activity::onNotificationReceived,
    activity::onNotificationClicked,
};

}  // namespace hostcontract
