// HostMethods: every static Java method the library calls, and every native entry point the
// host calls back, each by short class name, method name and JNI signature. The JVM harness
// checks both lists against the Java classes.
#pragma once

#include <array>
#include <string_view>

namespace host {

// Two compile-time tables describe the boundary between the library and Java: hostMethods for
// calls going out, nativeEntryPoints for calls coming in. Both use the same three-part row, so one
// checker can walk either, and the shared signature strings keep rows of the same shape identical.
// The rows hold only text and make no lookup or call, so the compiler can't notice one that
// disagrees with Java. A callback's name or arguments therefore have to change together in its
// row, its exported C++ function and its Java declaration.
struct HostMethod {
    // Short name without the package. Joined to hostPackage with a slash it gives the form JNI's
    // FindClass takes, such as com/tellosaur/host/FirebaseManager.
    std::string_view className;
    // Not unique by itself: showRewardedAd, initInterstitialAd and logAnalyticEvent each appear
    // under two classes, so a row is identified by class and method together. Matching is
    // case-sensitive, and onFireAdMobRewarded has a capital M that its onFireAdmob neighbours
    // lack.
    std::string_view method;
    // JNI descriptor: the parameter types in parentheses with nothing between them, then the
    // return type. The return type is part of the match, so a lookup fails if only that differs
    // from the Java method.
    std::string_view signature;
};

// The Java package the host classes live in, in JNI form; the native entry points are
// exported under it (Java_com_tellosaur_host_<Class>_<method>).
constexpr std::string_view hostPackage = "com/tellosaur/host";

namespace signatures {
// V after the parentheses means the method returns void.
constexpr std::string_view none = "()V";
// A class type is written as L, its slashed name and a semicolon. The semicolon belongs to the
// type, so leaving it out makes the descriptor malformed.
constexpr std::string_view string = "(Ljava/lang/String;)V";
// The two types simply follow each other; a comma or space would break the descriptor.
constexpr std::string_view twoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr std::string_view returnsString = "()Ljava/lang/String;";
// Z is JNI's code for boolean, because B already stands for byte.
constexpr std::string_view returnsBool = "()Z";
constexpr std::string_view stringReturnsBool = "(Ljava/lang/String;)Z";
// Four arguments, three strings and then a Java int (I). TenjinManager's logAnalyticEvent takes
// one string fewer, so its row spells out its own descriptor instead of using this one.
constexpr std::string_view analyticsEvent = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
}  // namespace signatures

// The array's element type and length are deduced from the rows, so adding one needs no count to
// be updated, but each row must name HostMethod because bare braces would give deduction nothing
// to work with. Unusual signatures are written in place: showLocalNotification's reads as two
// strings, two ints and two strings, six arguments in all. The same method name can carry
// different signatures, as initInterstitialAd does: no argument for FirebaseManager, one string
// for FBAudienceNetworkManager.
inline constexpr std::array hostMethods{
    HostMethod{"FirebaseManager", "initFireAnalytics", signatures::none},
    HostMethod{"FirebaseManager", "initRemoteConfig", signatures::none},
    HostMethod{"FirebaseManager", "initAdmob", signatures::none},
    HostMethod{"FirebaseManager", "initInterstitialAd", signatures::none},
    HostMethod{"FirebaseManager", "showRewardedAd", signatures::none},
    HostMethod{"FirebaseManager", "showInterstitialAd", signatures::none},
    HostMethod{"FirebaseManager", "loadRewardedVideoAd", signatures::string},
    HostMethod{"FirebaseManager", "loadInterstitialAd", signatures::string},
    HostMethod{"FirebaseManager", "isAdsAvailable", signatures::returnsBool},
    HostMethod{"FirebaseManager", "isInterstitialAdsAvailable", signatures::returnsBool},
    HostMethod{"FirebaseManager", "getRemoteConfigValue", "(Ljava/lang/String;)Ljava/lang/String;"},
    HostMethod{"FirebaseManager", "logAnalyticEvent", signatures::analyticsEvent},
    HostMethod{"ZEMAGoogleAnalytics", "initGoogleAnalytics", signatures::none},
    HostMethod{"ZEMAGoogleAnalytics", "sendGoogleAnalyticsEvent", signatures::analyticsEvent},
    HostMethod{"TenjinManager", "initTenjin", signatures::string},
    HostMethod{"TenjinManager", "logAnalyticEvent", "(Ljava/lang/String;Ljava/lang/String;I)V"},
    HostMethod{"FBAudienceNetworkManager", "initRewardedAd", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "loadRewardedAd", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "showRewardedAd", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "isRewardedAdLoaded", signatures::returnsBool},
    HostMethod{"FBAudienceNetworkManager", "initInterstitialAd", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "showInterstitialAd", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "isInterstitialAdLoaded", signatures::returnsBool},
    HostMethod{"ApplicationManager", "getApplicationPackageName", signatures::returnsString},
    HostMethod{"ApplicationManager", "getDeviceUDID", signatures::returnsString},
    HostMethod{"ApplicationManager", "getDeviceOSVersion", signatures::returnsString},
    HostMethod{"ApplicationManager", "getDeviceName", signatures::returnsString},
    HostMethod{"ApplicationManager", "setUserIdentifier", signatures::string},
    HostMethod{"ApplicationManager", "setUserEmail", signatures::string},
    HostMethod{"ApplicationManager", "setUserName", signatures::string},
    HostMethod{"ApplicationManager", "startInstalledGameWithPackageName", signatures::string},
    HostMethod{"ApplicationManager", "isGameInstalledWithPackageName", signatures::stringReturnsBool},
    HostMethod{"ApplicationManager", "isConnectedToInternet", signatures::returnsBool},
    HostMethod{"ApplicationManager", "setString", signatures::twoStrings},
    HostMethod{"ApplicationManager", "startGameFromPlayStoreWithPackageName", signatures::twoStrings},
    HostMethod{"FeedbackHelper", "generateFeedback", "(I)V"},
    HostMethod{"TellosaurActivity", "showLocalNotification",
               "(Ljava/lang/String;Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;)V"},
    HostMethod{"TellosaurActivity", "cancelLocalNotification", "(I)V"},
    HostMethod{"TellosaurActivity", "notificationCheck", signatures::none},
};

// The host's callbacks, as the exported functions receive them. Arguments reach the
// registered entry point in this order, the ignored ones included.
inline constexpr std::array nativeEntryPoints{
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoAdLoaded", signatures::string},
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoAdFailedToLoad", signatures::string},
    HostMethod{"FirebaseManager", "onFireAdMobRewarded", "(Ljava/lang/String;Ljava/lang/String;D)V"},
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoAdClosed", signatures::string},
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoAdOpened", signatures::string},
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoAdLeftApplication", signatures::string},
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoStarted", signatures::string},
    HostMethod{"FirebaseManager", "onFireAdmobRewardedVideoCompleted", signatures::string},
    HostMethod{"FirebaseManager", "onRemoteFetchComplete", "(Z)V"},
    HostMethod{"FirebaseManager", "onFirebaseInAppMessagingParamsReceived", signatures::string},
    HostMethod{"FirebaseManager", "onFirebaseMessagingParamsReceived", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "onRewardedAdLoaded", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "onRewardedError", signatures::twoStrings},
    HostMethod{"FBAudienceNetworkManager", "onRewardedVideoCompleted", "(DLjava/lang/String;)V"},
    HostMethod{"FBAudienceNetworkManager", "onRewardedVideoClosed", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "onRewardedAdClicked", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "onRewardedLoggingImpression", signatures::string},
    HostMethod{"FBAudienceNetworkManager", "onInterstitialDisplayed", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "onInterstitialDismissed", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "onError", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "onAdLoaded", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "onAdClicked", signatures::none},
    HostMethod{"FBAudienceNetworkManager", "onLoggingImpression", signatures::none},
    // The first argument is ignored by the library; the host passes the notification's tag.
    HostMethod{"TellosaurActivity", "onNotificationReceived", signatures::twoStrings},
    HostMethod{"TellosaurActivity", "onNotificationClicked", "(I)V"},
};

}  // namespace host
