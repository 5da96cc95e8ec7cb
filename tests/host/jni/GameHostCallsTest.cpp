// The game's bridge operations against the host contract's table of host methods: each call
// they make is a listed (class, method, signature), and each listed method is one they call,
// so the table holds no row that nothing uses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/runtime/Runtime.h"
#include "game/ads/FBAN.h"
#include "game/services/HostContract.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/services/ZEMAFirebase.h"
#include "game/services/ZEMALocalNotifications.h"
#include "game/services/ZEMATenjin.h"
#include "host/jni/RecordingHostBridge.h"

namespace host {
namespace {

// Answers like a device new enough to schedule notifications; everything else empty.
class DeviceHost final : public engine::HostBridge {
public:
    // The class name and the arguments are ignored. An answer depends on the method name first,
    // then on the result kind in the signature.
    engine::HostValue call(const std::string&, const std::string& method, const std::string& signature,
                           const engine::HostArgs&) override {
        // This must come before the signature is looked at, since the generic answer for a String
        // result is an empty string and would not pass for a version number.
        if (method == "getDeviceOSVersion") return std::string("14");
        // The signature alone picks the empty value: one ending in `)Z` gives false, one ending in
        // `)V` the default HostValue. One that cannot be parsed also gets the default value, so
        // the empty optional is not dereferenced.
        auto parsed = engine::HostSignature::parse(signature);
        return parsed ? engine::emptyHostValue(parsed->result) : engine::HostValue{};
    }
};

// Every operation of the game that calls the host, once each.
void callEveryBridgeOperation() {
    // Results are dropped here, because only the calls reaching the recorder matter. A new row in
    // the host table needs an operation here that makes the call, or the test reports the row as
    // listed but never called.
    ZEMAFirebase::initFireAnalytics();
    ZEMAFirebase::initRemoteConfig();
    ZEMAFirebase::initAdmob();
    ZEMAFirebase::initInterstitialAd();
    ZEMAFirebase::showRewardedAd();
    ZEMAFirebase::showInterstitialAd();
    ZEMAFirebase::loadRewardedVideoAd("unit");
    ZEMAFirebase::loadInterstitialAd("unit");
    ZEMAFirebase::isAdsAvailable();
    ZEMAFirebase::isInterstitialAdsAvailable();
    ZEMAFirebase::getRemoteConfigValue("AnalyticsService");
    ZEMAFirebase::sendAnalyticsEvent("category", "action", "label", 1);
    ZEMAFirebase::initGoogleAnalytics();
    ZEMAFirebase::sendGoogleAnalyticsEvent("category", "action", "label", 1);
    ZEMATenjin::initTenjin("KEY");
    ZEMATenjin::sendAnalyticsEvent("name", "value", 1);
    FBAN::initRewardedAd();
    FBAN::loadRewardedAd("placement");
    FBAN::showRewardedAd();
    FBAN::isRewardedAdLoaded();
    FBAN::initInterstitialAd("placement");
    FBAN::showInterstitialAd();
    FBAN::isInterstitialAdLoaded();
    ZEMAApplicationWrapper* app = ZEMAApplicationWrapper::sharedManager();
    app->getBundleId();
    app->getDeviceUDID();
    app->getDeviceOSVersion();
    app->getDeviceName();
    app->setUserIdentifier("id");
    app->setUserEmail("mail");
    app->setUserName("name");
    app->startInstalledGameWithPackageName("com.example.game");
    app->isGameInstalledWithPackageName("com.example.game");
    app->isConnectedToInternet();
    app->setString("key", "value");
    app->startGameFromPlayStoreWithPackageName("com.example.game", "link");
    app->checkNotification();
    FeedbackHelper::giveHapticFeedback(2);
    ZEMALocalNotifications::sharedManager()->showLocalNotification("title", "message", 60, 7,
                                                                   "NotoficationImage/7.png");
    ZEMALocalNotifications::sharedManager()->cancelLocalNotification(7);
}

TEST(GameHostCalls, AreExactlyTheListedHostMethods) {
    engine::Runtime runtime;
    auto recording = std::make_unique<RecordingHostBridge>(std::make_unique<DeviceHost>());
    // Taken before the move below. Moving the unique_ptr hands over ownership but leaves the
    // object where it is, so the reference stays good while the runtime keeps this host.
    RecordingHostBridge& calls = *recording;
    runtime.setHost(std::move(recording));
    callEveryBridgeOperation();

    std::set<std::string> listed;
    // Each row becomes one string of the form `Class.method (I)V`, which has to match the
    // recorder's own format. With the signature in it, two overloads count as two entries, while a
    // row listed twice collapses into one.
    for (const hostcontract::Method& row : hostcontract::hostMethods)
        listed.insert(std::string(row.className) + "." + std::string(row.method) + " " + std::string(row.signature));
    const std::set<std::string> called = calls.called();
    // Two one-way checks instead of one set comparison, so a failure names the exact entry and
    // says which side lacks it.
    for (const std::string& call : called) EXPECT_TRUE(listed.count(call)) << "called but not listed: " << call;
    for (const std::string& row : listed) EXPECT_TRUE(called.count(row)) << "listed but never called: " << row;
}

}  // namespace
}  // namespace host
