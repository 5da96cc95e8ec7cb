// The video ad manager against the desktop host's simulated ad networks: which source each
// ad code loads and shows, the walk along the search order, the reward and the close with
// their counters, availability before the first-ad timer, and the exact server reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/AdMobController.h"
#include "game/ads/AdsFixture.h"
#include "game/ads/VideoAdsDelegate.h"
#include "game/ads/VideoAdsManager.h"
#include "game/app/Constants.h"
#include "host/desktop/DesktopHost.h"

namespace {

using host::AdBehaviour;
using host::AdKind;

// A requester that keeps what it was told.
struct Requester : VideoAdsDelegate {
    void provideContentForViewAdd(const std::string& text) override { told.push_back(text); }
    std::vector<std::string> told;
};

// Each test gets a fresh fixture, but the manager and the Firebase singleton are shared by the
// whole process, so state left in them by an earlier test is reset in the constructor and in
// start(). A test that calls neither start() nor sets desktopHost must not use calls(),
// loadedUnits() or analytics(), as they all read through that pointer.
class VideoAds : public adstest::AdsTest {
protected:
    VideoAds() {
        // The manager and its controller are made once a process; making them here, with no
        // device id, keeps their first start out of every test's reports.
        app.deviceUuid = "0";
        VideoAdsManager::sharedManager();
        ZEMANetworking::getInstance()->init();
        app.deviceUuid = "device-1";
        capture.setQuiet(true);
    }

    // A desktop host with these ad networks and this remote search order ("" keeps the
    // default), the order fetched, the first-ad timer run and the manager started afresh.
    void start(const std::string& order, const std::map<AdKind, AdBehaviour>& ads = {}) {
        // The order of the steps matters: the host must be in place before the Firebase manager
        // starts, and the fetch must be reported complete before manager->init(), because init()
        // reads the search order and asks for the first ad at once. A test may call start() more
        // than once, and each call gives it a host with an empty history.
        host::DesktopHostConfig hostConfig;
        if (!order.empty()) hostConfig.remoteConfig["adSearchOrder2"] = order;
        for (const auto& [kind, behaviour] : ads) hostConfig.ad(kind) = behaviour;
        // The host runs on the runtime's own clock and settings, so its load and show delays pass
        // with the driver's frames and not with real time.
        auto desktop = std::make_unique<host::DesktopHost>(hostConfig, runtime.clock(), runtime.settings());
        // The plain pointer is taken before the move, since the runtime owns the host from the
        // next line on.
        desktopHost = desktop.get();
        runtime.setHost(std::move(desktop));
        // The lambda captures the fixture and not the host, so after a second start() it ticks the
        // new host.
        driver.setAfterFrame([this] { desktopHost->tick(); });
        ZEMAFirebaseManager::sharedManager()->init();
        ZEMAFirebaseManager::sharedManager()->onRemoteFetchCompleted(true);
        // While this flag is false the manager reports no ad as available and refuses to show one,
        // whatever the host has ready.
        app.adsStarted = true;
        manager = VideoAdsManager::sharedManager();
        manager->init();
    }

    // The calls of a host class's method, in order.
    std::vector<host::HostEvent> calls(const std::string& className, const std::string& method) const {
        std::vector<host::HostEvent> found;
        for (const host::HostEvent& e : desktopHost->callsTo(method))
            if (e.className == className) found.push_back(e);
        return found;
    }
    // The unit ids that every load request of the manager asked for, in order.
    std::vector<std::string> loadedUnits() const {
        // The same method name means two things here. For the Audience Network initInterstitialAd
        // is the load itself, while for FirebaseManager it only creates the ad and
        // loadInterstitialAd follows. Counting it for both would list an AdMob interstitial twice.
        // Callback entries are left out because they travel from the host to the game.
        std::vector<std::string> units;
        for (const host::HostEvent& e : desktopHost->history()) {
            bool load = e.method == "loadRewardedVideoAd" || e.method == "loadInterstitialAd" ||
                        e.method == "loadRewardedAd" ||
                        (e.method == "initInterstitialAd" && e.className == "FBAudienceNetworkManager");
            if (!e.callback && load) units.push_back(std::get<std::string>(e.args.at(0)));
        }
        return units;
    }
    std::vector<engine::HostArgs> analytics() const {
        std::vector<engine::HostArgs> events;
        for (const host::HostEvent& e : calls("FirebaseManager", "logAnalyticEvent")) events.push_back(e.args);
        return events;
    }
    // The flag has to be cleared before the show: a requester is told of its reward only if
    // rewardDelivered is false when the ad closes.
    void show(Requester& requester) {
        manager->rewardDelivered = false;
        manager->showVideoAds(&requester);
    }
    // Expected ids come from the same Config that the manager uses, so the tests name ad codes and
    // don't depend on the ids themselves. A code without an id gives "0".
    static std::string unit(int code) { return Config::sharedManager()->adUnitForCode(code); }

    engine::LogCapture capture;
    // Not owned. It is valid from start() until the next start() replaces the runtime's host.
    host::DesktopHost* desktopHost = nullptr;
    VideoAdsManager* manager = nullptr;
};

// The waits in the tests rest on these numbers: a load answers after 1 s, so they wait 1.1 s for
// it, and a show ends after 3 s, so they wait 3.1 s. The last value lets the ad run to its reward.
const AdBehaviour loads{AdBehaviour::Load::Ok, 1, 3, true};
const AdBehaviour fails{AdBehaviour::Load::Fail, 1, 3, true};

// No behaviour is given for the networks, so this test runs on the host's defaults, which load
// within the 1.1 s wait.
TEST_F(VideoAds, EachKindOfSourceLoadsAsksAndShowsThroughItsOwnNetwork) {
    struct Case {
        const char* order;  // "" is the default order, 401 then 301
        int code;
        int type;
        const char* hostClass;
        const char* load;
        const char* available;
        const char* show;
    };
    const Case cases[] = {
        {"", 401, 5, "FirebaseManager", "loadInterstitialAd", "isInterstitialAdsAvailable", "showInterstitialAd"},
        {"301", 301, 4, "FBAudienceNetworkManager", "initInterstitialAd", "isInterstitialAdLoaded",
         "showInterstitialAd"},
        {"103", 103, 3, "FBAudienceNetworkManager", "loadRewardedAd", "isRewardedAdLoaded", "showRewardedAd"},
        {"207", 207, 1, "FirebaseManager", "loadRewardedVideoAd", "isAdsAvailable", "showRewardedAd"},
    };
    // Each round calls start(), whose new host has no history, so the counts of one hold for every
    // case and not just for the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        start(c.order);
        EXPECT_EQ(manager->runningAdType, c.type);
        EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->reportFlag, c.code);
        // ASSERT and not EXPECT, because the next line reads the first element.
        auto loadsOfKind = calls(c.hostClass, c.load);
        ASSERT_EQ(loadsOfKind.size(), 1u);
        EXPECT_EQ(loadsOfKind[0].args, (engine::HostArgs{unit(c.code)}));
        EXPECT_EQ(loadedUnits().size(), 1u);

        driver.seconds(1.1);
        EXPECT_TRUE(manager->isVideoAdsAvailable());
        // The availability question must be the host's latest event, so these two checks have to
        // follow isVideoAdsAvailable() directly, before anything else reaches the host.
        EXPECT_EQ(desktopHost->history().back().className, c.hostClass);
        EXPECT_EQ(desktopHost->history().back().method, c.available);
        Requester requester;
        show(requester);
        EXPECT_EQ(calls(c.hostClass, c.show).size(), 1u);
    }
}

TEST_F(VideoAds, AnAdMobInterstitialIsCreatedBeforeItLoads) {
    start("");
    std::vector<std::string> order;
    for (const host::HostEvent& e : desktopHost->history())
        if (e.className == "FirebaseManager") order.push_back(e.method);
    // Without this guard, end() - 2 below would point before the start of a shorter list.
    ASSERT_GE(order.size(), 2u);
    // Only the last two calls are compared, as the Firebase manager makes others while it starts.
    EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()),
              (std::vector<std::string>{"initInterstitialAd", "loadInterstitialAd"}));
}

TEST_F(VideoAds, ALoadedFirstSourceKeepsTheIndexAtTheStart) {
    // The first source loads after 1 s, so none of the other four codes is tried and the index
    // stays 0.
    start("201,202,203,204,205", {{AdKind::AdmobRewarded, loads}});
    driver.seconds(1.1);
    EXPECT_EQ(manager->adSearchIndex, 0u);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{unit(201)}));
    EXPECT_EQ(analytics().back(),
              (engine::HostArgs{std::string("gaeRewardVideo"), std::string("AdsReceived"), std::string("0"), 0}));
}

TEST_F(VideoAds, FailuresWalkOnAndALoadAtTheFifthStartsTheNextLoadAtTheSecond) {
    // Four failures and one success take 1 s each: 101 fails at 1 s, 102 at 2 s, 103 at 3 s, 104
    // at 4 s, and 201 loads at 5 s, just inside the 5.1 s wait.
    start("101,102,103,104,201", {{AdKind::FbRewarded, fails}, {AdKind::AdmobRewarded, loads}});
    driver.seconds(5.1);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{unit(101), unit(102), unit(103), unit(104), unit(201)}));
    // Index 1 is the place of 102 in the order. It is where the next load begins, not where the
    // loaded ad was found, which is index 4.
    EXPECT_EQ(manager->adSearchIndex, 1u);
    EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->reportFlag, 201) << "the loaded ad's code";

    Requester requester;
    show(requester);
    // The show ends after 3 s and its close asks for 102 at once. That load would fail 1 s later
    // and move on to 103, so a wait of 4.1 s or more would break the check on the last unit.
    driver.seconds(3.1);
    ASSERT_EQ(requester.told.size(), 1u);
    EXPECT_EQ(loadedUnits().back(), unit(102));
    EXPECT_EQ(manager->runningAdType, VideoAdsManager::audienceRewardedType);
}

TEST_F(VideoAds, WhenEverySourceFailsLoadingStopsForTheRun) {
    start("101,201", {{AdKind::FbRewarded, fails}, {AdKind::AdmobRewarded, fails}});
    // Two failures of 1 s each bring the walk to the end of the order.
    driver.seconds(2.1);
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{unit(101), unit(201)}));
    EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->reportFlag, 0);
    // With no callback pending, nothing in the host can wake the manager again.
    EXPECT_EQ(desktopHost->pendingCallbacks(), 0u);
    // The long wait would show a retry set on a timer, and the direct loadAds() after it shows
    // that the walk does not begin anew on request either.
    driver.seconds(20);
    manager->loadAds();
    EXPECT_EQ(loadedUnits().size(), 2u) << "no timed retry, and later loads find nothing to try";
    EXPECT_FALSE(manager->isVideoAdsAvailable());
}

TEST_F(VideoAds, CodesWithoutAnIdAreSkippedWithoutAskingTheHost) {
    // The first three codes have no id and are passed over inside init(), so the request for 201
    // is checked without letting time run. The index counts from 0, which makes 201 number 3.
    start("107,209,303,201", {{AdKind::AdmobRewarded, loads}});
    EXPECT_EQ(loadedUnits(), (std::vector<std::string>{unit(201)}));
    EXPECT_EQ(manager->adSearchIndex, 3u);
    EXPECT_EQ(ZEMAFirebaseManager::sharedManager()->reportFlag, 201);
}

TEST_F(VideoAds, ARewardThenACloseTellsTheRequesterOnceAndCountsEachClose) {
    start("201", {{AdKind::AdmobRewarded, loads}});
    driver.seconds(1.1);
    Requester requester;
    show(requester);
    // The default is true, so a false result proves that the show stored the value. A missing key
    // would read as true and fail.
    EXPECT_FALSE(settings().getBool(storeKeys::isAdWatchCompleted, true));
    // The reward and the close both fall within this wait. The reward stores the amount and the
    // watched flag, and the close then tells the requester, raises the two counters and loads the
    // next ad.
    driver.seconds(3.1);
    EXPECT_EQ(requester.told, (std::vector<std::string>{"rewarded Add"}));
    EXPECT_TRUE(settings().getBool(storeKeys::isAdWatchCompleted));
    EXPECT_EQ(settings().getInt(storeKeys::watchAdRewardAmount), 10);
    EXPECT_EQ(settings().getInt(storeKeys::videoAdsImpression), 1);
    EXPECT_EQ(app.videoAdsShownCount, 1);
    EXPECT_TRUE(manager->rewardDelivered);
    EXPECT_EQ(loadedUnits().size(), 2u) << "the close loads the next ad";

    // A second close without a new showing.
    ASSERT_TRUE(engine::NativeEntryPoints::shared().invoke("FirebaseManager", "onFireAdmobRewardedVideoAdClosed",
                                                           {std::string("unit")}));
    // Host events are queued for the main thread, so the close takes effect only when a frame
    // runs.
    driver.frames(1);
    // The watched flag is still set from the first reward, so this close counts and loads again:
    // impressions go from 1 to 2 and loads from 2 to 3. The requester stays at one message because
    // rewardDelivered is already true.
    EXPECT_EQ(requester.told.size(), 1u);
    EXPECT_EQ(settings().getInt(storeKeys::videoAdsImpression), 2);
    EXPECT_EQ(app.videoAdsShownCount, 2);
    EXPECT_EQ(loadedUnits().size(), 3u);
}

// An interstitial is no rewarded video: watched to its end on either network, it pays its
// requester nothing, and the manager, which hears nothing of its end, loads nothing after it.
TEST_F(VideoAds, AnInterstitialWatchedToItsEndPaysNothing) {
    for (const char* order : {"401", "301"}) {
        SCOPED_TRACE(order);
        start(order);
        driver.seconds(1.1);
        ASSERT_TRUE(manager->isVideoAdsAvailable());
        Requester requester;
        show(requester);
        ASSERT_TRUE(desktopHost->isAdShowing());
        // Longer than the interstitial's showing, as the check on isAdShowing() confirms, so the
        // ad has ended and not merely started.
        driver.seconds(4);
        EXPECT_FALSE(desktopHost->isAdShowing());
        EXPECT_TRUE(requester.told.empty());
        EXPECT_FALSE(settings().getBool(storeKeys::isAdWatchCompleted, true));
        EXPECT_EQ(settings().getInt(storeKeys::videoAdsImpression), 0);
        // One load is the one made by start(). A reload after the ad would make it two.
        EXPECT_EQ(loadedUnits().size(), 1u);
    }
}

// The counters are read back through a second connection right after each step that stores
// them, with nothing else written in between.
TEST_F(VideoAds, ItsCountersAreOnDiskAtOnce) {
    // Values that differ from what the steps below store: the show must turn the flag to false and
    // the reward must turn 7 into 8, so a step that wrote nothing to disk cannot pass.
    settings().setInt(storeKeys::adCounter, 7);
    settings().setBool(storeKeys::isAdWatchCompleted, true);
    // Puts the starting values on disk, so that what is read later as changed was written by the
    // show and the events themselves.
    settings().flush();
    start("201", {{AdKind::AdmobRewarded, loads}});
    driver.seconds(1.1);
    Requester requester;
    show(requester);
    EXPECT_FALSE(settingsOnDisk()->getBool(storeKeys::isAdWatchCompleted, true)) << "a show clears the pending reward";

    // The reward is sent by hand instead of waiting out the 3 s show, so the disk can be read
    // after this one step, before any close has stored something.
    ASSERT_TRUE(engine::NativeEntryPoints::shared().invoke("FirebaseManager", "onFireAdMobRewarded",
                                                           {std::string("unit"), std::string("coins"), 1.0}));
    driver.frames(1);
    auto rewarded = settingsOnDisk();
    EXPECT_TRUE(rewarded->getBool(storeKeys::isAdWatchCompleted));
    EXPECT_EQ(rewarded->getInt(storeKeys::watchAdRewardAmount), 10);
    EXPECT_EQ(rewarded->getInt(storeKeys::adCounter), 8);

    // The close is also sent by hand and read after a single frame, well before the simulated ad
    // would end by itself.
    ASSERT_TRUE(engine::NativeEntryPoints::shared().invoke("FirebaseManager", "onFireAdmobRewardedVideoAdClosed",
                                                           {std::string("unit")}));
    driver.frames(1);
    EXPECT_EQ(settingsOnDisk()->getInt(storeKeys::videoAdsImpression), 1);
}

TEST_F(VideoAds, TheRewardIsWorthTenWhateverTheNetworkSays) {
    start("101", {{AdKind::FbRewarded, loads}});
    // The network reports 55, yet the stored amount must be 10. The first read below comes before
    // any frame has run and so still finds 0.
    ASSERT_TRUE(engine::NativeEntryPoints::shared().invoke("FBAudienceNetworkManager", "onRewardedVideoCompleted",
                                                           {55.0, std::string("placement")}));
    EXPECT_EQ(settings().getInt(storeKeys::watchAdRewardAmount), 0) << "the event waits for the main thread";
    driver.frames(1);
    EXPECT_EQ(settings().getInt(storeKeys::watchAdRewardAmount), 10);
    EXPECT_TRUE(settings().getBool(storeKeys::isAdWatchCompleted));
}

TEST_F(VideoAds, ARequesterThatLeavesRewardDeliveredSetIsNotTold) {
    start("201", {{AdKind::AdmobRewarded, loads}});
    driver.seconds(1.1);
    Requester requester;
    // Called directly and not through show(), which would clear rewardDelivered; here the flag has
    // to stay set.
    manager->showVideoAds(&requester);
    driver.seconds(3.1);
    EXPECT_TRUE(requester.told.empty());
    EXPECT_EQ(settings().getInt(storeKeys::videoAdsImpression), 1) << "the completed ad still counts";
}

TEST_F(VideoAds, ACloseWithoutARewardChangesNothing) {
    // A copy of the loading behaviour whose show ends early: the host sends the close but no
    // reward.
    AdBehaviour skipped = loads;
    skipped.complete = false;
    start("201", {{AdKind::AdmobRewarded, skipped}});
    driver.seconds(1.1);
    Requester requester;
    show(requester);
    driver.seconds(3.1);
    EXPECT_TRUE(requester.told.empty());
    EXPECT_FALSE(manager->rewardDelivered);
    // The close counts nothing by itself. Impressions, the shown count and the reload all depend
    // on a reward having come first.
    EXPECT_EQ(settings().getInt(storeKeys::videoAdsImpression), 0);
    EXPECT_EQ(app.videoAdsShownCount, 0);
    EXPECT_EQ(loadedUnits().size(), 1u) << "no reload after a close without reward";
}

TEST_F(VideoAds, NoAdIsAvailableBeforeTheFirstAdTimer) {
    start("201", {{AdKind::AdmobRewarded, loads}});
    // Set after start(), which turns the flag on. The load itself still goes ahead without it.
    app.adsStarted = false;
    driver.seconds(1.1);
    // Shows that the refusal below comes from the timer flag and not from a missing ad.
    ASSERT_TRUE(desktopHost->isAdReady(AdKind::AdmobRewarded));
    // A show that goes ahead sets this to false, so finding it still true afterwards means that
    // the refused one stopped before its first write.
    settings().setBool(storeKeys::isAdWatchCompleted, true);
    EXPECT_FALSE(manager->isVideoAdsAvailable());
    Requester requester;
    show(requester);
    EXPECT_TRUE(calls("FirebaseManager", "showRewardedAd").empty());
    EXPECT_TRUE(settings().getBool(storeKeys::isAdWatchCompleted)) << "a refused show changes nothing";
    // A refused show must not keep the requester, or a later close could call back someone who
    // never saw an ad.
    EXPECT_EQ(manager->delegate.get(), nullptr);
}

TEST_F(VideoAds, ARequesterThatIsGoneIsNotCalled) {
    start("201", {{AdKind::AdmobRewarded, loads}});
    driver.seconds(1.1);
    // A requester that is a node, released before its ad closes.
    struct NodeRequester : engine::Node, VideoAdsDelegate {
        void provideContentForViewAdd(const std::string&) override {
            ADD_FAILURE() << "a destroyed requester was called";
        }
    };
    // The test holds the only reference, so release() destroys the node while its ad is still on
    // screen. The manager must notice this by itself, as nobody tells it to forget the requester.
    auto* gone = new NodeRequester();
    manager->rewardDelivered = false;
    manager->showVideoAds(gone);
    gone->release();
    driver.seconds(3.1);
    // The close is counted even though there is no one left to tell.
    EXPECT_EQ(settings().getInt(storeKeys::videoAdsImpression), 1);
}

// The reports of one load, one show and one reward, as they reach the server.
TEST_F(VideoAds, TheLoadShowAndRewardReportsReachTheServerExactly) {
    settings().setInt(storeKeys::numberOfSessionPlayed, 3);
    settings().setInt(storeKeys::adCounter, 7);
    start("201", {{AdKind::AdmobRewarded, loads}});
    // Over what the host wrote at its start: a session that began 40 s ago.
    settings().setInt(storeKeys::sessionStartTimeStamp, GameApplication::getTime() - 40);
    driver.seconds(1.1);
    Requester requester;
    show(requester);
    driver.seconds(3.1);
    settle();

    // Builds a whole report target, so that order and spelling of every field are checked. Only
    // the ad id, the request count, the flags, the source pair and the time vary; the session
    // count of 3 comes from the setting above, and c1 is the code of the loaded ad.
    auto report = [](int adid, int requests, const std::string& flags, const std::string& source,
                     const std::string& time) {
        return "/reports/rewarded_ad_status?udid=device-1&adid=" + std::to_string(adid) +
               "&total_session=3&total_ad_show=" + std::to_string(requests) + "&" + flags + "&country=0&" + source +
               "&os_version=1&appversion=1&user_bucks=0&user_coins=0&user_foods=0&user_level=0&" + time + "&c1=201";
    };
    const std::string none = "request_sent=0&adload_complete=0&adload_failed=0&ad_show=0&ad_cross=0&ad_click=0";
    // The first three reports belong to ad 7 with no request counted. The close then loads the
    // next ad, whose request report carries ad 8 and a count of 1.
    EXPECT_EQ(targetsUnder("/reports/"),
              (std::vector<std::string>{
                  report(7, 0,
                         "request_sent=0&adload_complete=1&adload_failed=0&ad_show=0&ad_cross=0&ad_click=0&"
                         "adshow_complete=0",
                         "0=0", "adload_complete_timestamp=41"),
                  report(7, 0,
                         "request_sent=0&adload_complete=0&adload_failed=0&ad_show=1&ad_cross=0&ad_click=0&"
                         "adshow_complete=0",
                         "adshow_source=0", "ad_show_timestamp=41"),
                  report(7, 0, none + "&adshow_complete=1", "0=0", "adshow_complete_timestamp=44"),
                  report(8, 1,
                         "request_sent=1&adload_complete=0&adload_failed=0&ad_show=0&ad_cross=0&ad_click=0&"
                         "adshow_complete=0",
                         "adrequest_source=0", "request_sent_timestamp=44"),
              }));
    // Makes the string explicitly, because a HostValue can also hold a bool or a number and a bare
    // literal should not be left to choose among them.
    auto text = [](const char* s) { return engine::HostValue(std::string(s)); };
    EXPECT_EQ(analytics(), (std::vector<engine::HostArgs>{
                               {text("gaeRewardVideo"), text("AdsReceived"), text("0"), 0},
                               {text("gaeAdsClicked"), text("0"), text("41"), 0},
                               {text("gaeRewardVideo"), text("AdsShowCompleted"), text("0"), 0},
                               {text("gaeAdsShowCompleted"), text("0"), text("44"), 0},
                           }));
}

TEST_F(VideoAds, AnAudienceNetworkShowReportsItsOwnClickEvent) {
    start("101", {{AdKind::FbRewarded, loads}});
    driver.seconds(1.1);
    Requester requester;
    show(requester);
    // Settled before the ad ends, so that the show is still the last event and the last report.
    // The completion would add its own after them.
    settle();
    // The host wrote the session's start when it started, a second before the show.
    EXPECT_EQ(analytics().back(),
              (engine::HostArgs{std::string("gaeAdsClicked_FBAN"), std::string("0"), std::string("1"), 0}));
    auto shows = targetsUnder("/reports/rewarded_ad_status");
    ASSERT_FALSE(shows.empty());
    EXPECT_NE(shows.back().find("&ad_show=1&"), std::string::npos) << shows.back();
    driver.seconds(3.1);
    EXPECT_EQ(requester.told, (std::vector<std::string>{"rewarded Add"}));
}

TEST_F(VideoAds, FailedLoadsAreReportedWhileAnotherSourceIsLeft) {
    // 107 and 209 have no id, and each fails with another code still behind it, which gives two
    // reports. Time is not advanced, so the load of 201 has not answered and adds none.
    start("107,209,201", {{AdKind::AdmobRewarded, loads}});
    settle();
    auto sent = targetsUnder("/reports/rewarded_ad_status");
    ASSERT_EQ(sent.size(), 2u);
    for (const std::string& target : sent) {
        EXPECT_NE(target.find("&adload_failed=1&"), std::string::npos) << target;
        EXPECT_NE(target.find("&0=0&"), std::string::npos) << target;
    }
}

TEST_F(VideoAds, TheControllersStartCountsARequestAndReportsIt) {
    settings().setInt(storeKeys::adCounter, 4);
    // Both counters start at known values: init() raises them first and reports afterwards, so the
    // target carries adid=5 (4 + 1) and total_ad_show=3 (2 + 1).
    ZEMANetworking::getInstance()->adRequestCount = 2;
    // No start() here: the controller already exists and only its init() is run again, now under
    // device-1, so its report is the only one sent.
    AdMobController::sharedManager()->init();
    settle();
    EXPECT_EQ(settingsOnDisk()->getInt(storeKeys::adCounter), 5);
    EXPECT_EQ(ZEMANetworking::getInstance()->adRequestCount, 3);
    auto sent = targetsUnder("/reports/rewarded_ad_status");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("?udid=device-1&adid=5&total_session=0&total_ad_show=3&request_sent=1&"), std::string::npos)
        << sent[0];
    EXPECT_NE(sent[0].find("&adrequest_source=init&"), std::string::npos) << sent[0];
}

}  // namespace
