// The desktop host: its configuration, the simulated ad networks on the engine's clock, remote
// configuration, device queries, unknown calls and the call log.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "host/desktop/DesktopHost.h"

namespace host {
namespace {

using engine::HostArgs;
using engine::HostValue;

// The class names are used both for calls into the host and for the entry points it calls back, so
// one spelling serves both directions. The signature is in JNI form: one string in, nothing
// returned.
constexpr const char* firebase = "FirebaseManager";
constexpr const char* audience = "FBAudienceNetworkManager";
constexpr const char* application = "ApplicationManager";
constexpr const char* oneString = "(Ljava/lang/String;)V";

// A literal is a const char*, so the explicit std::string makes sure the value holds text and not
// another of its kinds.
HostValue text(const char* s) { return std::string(s); }

// A refused configuration comes back as an empty optional, with the reason in error when the
// caller passes one.
std::optional<DesktopHostConfig> parse(const std::string& json, std::string* error = nullptr) {
    return DesktopHostConfig::fromText(json, error);
}

TEST(DesktopHostConfig, EveryKeyIsOptional) {
    auto config = parse("{}");
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->settings.empty());
    EXPECT_EQ(config->device.osVersion, "14");
    EXPECT_EQ(config->device.appVersion, "1.0");
    // The default package name is not pinned to a text here; it only has to be there.
    EXPECT_FALSE(config->device.packageName.empty());
    EXPECT_TRUE(config->device.connected);
    EXPECT_TRUE(config->installed.empty());
    EXPECT_TRUE(config->remoteConfig.empty());
    // No fetch time is an absent value and not 0, which would be a valid time.
    EXPECT_FALSE(config->remoteFetchAfter);
    // With nothing configured, an ad loads successfully after one second and is watched to its end
    // for three.
    for (const AdBehaviour& ad : config->ads) {
        EXPECT_EQ(ad.load, AdBehaviour::Load::Ok);
        EXPECT_DOUBLE_EQ(ad.after, 1);
        EXPECT_DOUBLE_EQ(ad.watch, 3);
        EXPECT_TRUE(ad.complete);
    }
}

// Defaults are kept key by key, not object by object: fbRewarded gives load and after here and
// still has its watch time of 3.
TEST(DesktopHostConfig, ReadsEveryKeyAndKeepsDefaultsOfTheRest) {
    auto config = parse(R"({
        "settings": {"profileName": "tester", "glyphtaleLevelKey": 12, "isSoundOn": false},
        "device": {"osVersion": "8.1", "packageName": "com.example.words", "connected": false},
        "installed": ["com.example.other"],
        "remoteConfig": {"adSearchOrder2": "201,101"},
        "remoteFetchAfter": 2.5,
        "ads": {"fbRewarded": {"load": "fail", "after": 0.5},
                "admobInterstitial": {"load": "never", "watch": 7, "complete": false}}
    })");
    ASSERT_TRUE(config);
    using Setting = DesktopHostConfig::SettingValue;
    EXPECT_EQ(config->settings.at("profileName"), Setting(std::string("tester")));
    // The comparison covers the kind as well as the value, so a 12 stored as text would not equal
    // Setting(12).
    EXPECT_EQ(config->settings.at("glyphtaleLevelKey"), Setting(12));
    EXPECT_EQ(config->settings.at("isSoundOn"), Setting(false));
    EXPECT_EQ(config->device.osVersion, "8.1");
    EXPECT_EQ(config->device.packageName, "com.example.words");
    EXPECT_EQ(config->device.appVersion, "1.0");
    EXPECT_FALSE(config->device.connected);
    EXPECT_EQ(config->installed, std::set<std::string>{"com.example.other"});
    EXPECT_EQ(config->remoteConfig.at("adSearchOrder2"), "201,101");
    EXPECT_EQ(config->remoteFetchAfter, 2.5);

    const AdBehaviour& fb = config->ad(AdKind::FbRewarded);
    EXPECT_EQ(fb.load, AdBehaviour::Load::Fail);
    EXPECT_DOUBLE_EQ(fb.after, 0.5);
    EXPECT_DOUBLE_EQ(fb.watch, 3);
    const AdBehaviour& interstitial = config->ad(AdKind::AdmobInterstitial);
    EXPECT_EQ(interstitial.load, AdBehaviour::Load::Never);
    EXPECT_DOUBLE_EQ(interstitial.after, 1);
    EXPECT_DOUBLE_EQ(interstitial.watch, 7);
    EXPECT_FALSE(interstitial.complete);
    EXPECT_EQ(config->ad(AdKind::AdmobRewarded).load, AdBehaviour::Load::Ok);
}

// The error has to begin with the full dotted path of the key, so that a typing mistake in a
// nested object can be found. A misspelt key is refused too, and not silently ignored.
TEST(DesktopHostConfig, RefusesWrongKindsAndUnknownKeysNamingTheKey) {
    struct Case {
        const char* json;
        const char* key;
    };
    // Settings take whole numbers, booleans and texts, so 0.5 is refused. 3000000000 is whole but
    // above 2147483647, the largest 32-bit int. Negative times are refused like wrong kinds.
    const Case cases[] = {
        {R"({"settings": {"volume": 0.5}})", "settings.volume"},
        {R"({"settings": {"big": 3000000000}})", "settings.big"},
        {R"({"settings": ["a"]})", "settings"},
        {R"({"device": {"connected": "yes"}})", "device.connected"},
        {R"({"device": {"osVersion": 14}})", "device.osVersion"},
        {R"({"device": {"model": "x"}})", "device.model"},
        {R"({"installed": "com.example.other"})", "installed"},
        {R"({"installed": [1]})", "installed"},
        {R"({"remoteConfig": {"adShowSchudleTime": 25}})", "remoteConfig.adShowSchudleTime"},
        {R"({"remoteFetchAfter": "5"})", "remoteFetchAfter"},
        {R"({"remoteFetchAfter": -1})", "remoteFetchAfter"},
        {R"({"remoteFetchAftr": 5})", "remoteFetchAftr"},
        {R"({"ads": {"unityRewarded": {}}})", "ads.unityRewarded"},
        {R"({"ads": {"fbRewarded": {"load": "maybe"}}})", "ads.fbRewarded.load"},
        {R"({"ads": {"admobRewarded": {"after": -0.5}}})", "ads.admobRewarded.after"},
        {R"({"ads": {"fbInterstitial": {"watch": "long"}}})", "ads.fbInterstitial.watch"},
        {R"({"ads": {"admobInterstitial": {"complete": 1}}})", "ads.admobInterstitial.complete"},
        {R"([])", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.json, &error)) << c.json;
        // Finding the text at position 0 means the error starts with it. For the top-level array
        // the key is empty, so that message starts with ": ".
        EXPECT_EQ(error.rfind(std::string(c.key) + ": ", 0), 0u) << c.json << " gave: " << error;
    }
    std::string error;
    // Text that breaks off cannot be parsed at all, so there is no key to name and the message
    // stands alone.
    EXPECT_FALSE(parse("{\"settings\": ", &error));
    EXPECT_EQ(error, "not JSON");
}

TEST(DesktopHostConfig, LoadsAFileAndNamesItInErrors) {
    std::string path = ::testing::TempDir() + "desktop-host-config.json";
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // load() reads it. A named stream could still hold the text in its buffer.
    std::ofstream(path) << R"({"device": {"appVersion": "1.2.3"}})";
    auto config = DesktopHostConfig::load(path);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->device.appVersion, "1.2.3");

    // Opening the same path again truncates it, so this text replaces the first. The number 1.2
    // where a text belongs makes the parser fail, and the file's path goes in front of the
    // parser's own message.
    std::ofstream(path) << R"({"device": {"appVersion": 1.2}})";
    std::string error;
    EXPECT_FALSE(DesktopHostConfig::load(path, &error));
    EXPECT_EQ(error, path + ": device.appVersion: expected a text");
    std::remove(path.c_str());

    EXPECT_FALSE(DesktopHostConfig::load(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
}

// Keeps which typed setter each key went through, and the flushes.
class RecordingSettings : public engine::SettingsStore {
public:
    // The getters hand back the fallback, so a value written earlier cannot be read back through
    // this store.
    int getInt(const std::string&, int fallback) const override { return fallback; }
    bool getBool(const std::string&, bool fallback) const override { return fallback; }
    float getFloat(const std::string&, float fallback) const override { return fallback; }
    double getDouble(const std::string&, double fallback) const override { return fallback; }
    std::string getString(const std::string&, const std::string& fallback) const override { return fallback; }
    // The kind is written in front of the value, which keeps the number 12 ("int 12") apart from
    // the text "12" ("text 12").
    void setInt(const std::string& key, int value) override { written[key] = "int " + std::to_string(value); }
    void setBool(const std::string& key, bool value) override { written[key] = value ? "bool true" : "bool false"; }
    void setFloat(const std::string& key, float) override { written[key] = "float"; }
    void setDouble(const std::string& key, double) override { written[key] = "double"; }
    void setString(const std::string& key, const std::string& value) override { written[key] = "text " + value; }
    // The number of keys at the moment of the flush is kept, so a flush that came before the last
    // new key would show a smaller count.
    bool flush() override {
        flushedWith = written.size();
        return true;
    }
    engine::ValueMap snapshot() const override { return {}; }

    std::map<std::string, std::string> written;
    // Stays empty until the first flush, which tells "never flushed" from "flushed with nothing
    // written".
    std::optional<std::size_t> flushedWith;
};

// As the real host does at each session start, the session's start time goes into the
// settings (seconds since the Unix epoch); a configured value of the key wins.
TEST(DesktopHostSettings, AreWrittenWithTheirKindsAndTheSessionStartAndFlushedAtConstruction) {
    auto config = parse(R"({"settings": {"profileName": "tester", "glyphtaleLevelKey": 12, "isSoundOn": false,
                                         "levelText": "12"}})");
    ASSERT_TRUE(config);
    engine::VirtualClock clock{1'700'000'000};
    // The clock now stands at 1700000042.5; the setting is an int, and the half second is dropped,
    // giving 1700000042.
    clock.advance(42.5);
    engine::NativeEntryPoints entries;
    RecordingSettings settings;
    DesktopHost host(*config, clock, &settings, entries);
    EXPECT_EQ(settings.written, (std::map<std::string, std::string>{{"profileName", "text tester"},
                                                                    {"glyphtaleLevelKey", "int 12"},
                                                                    {"isSoundOn", "bool false"},
                                                                    {"levelText", "text 12"},
                                                                    {"sessionStartTimeStamp", "int 1700000042"}}));
    // Four configured settings and the session start make five, so the flush came after the last
    // of them.
    EXPECT_EQ(settings.flushedWith, 5u);

    // The clock would give 1700000042 here as well, but the configured 1600000000 is what remains
    // under the key.
    auto pinned = parse(R"({"settings": {"sessionStartTimeStamp": 1600000000}})");
    ASSERT_TRUE(pinned);
    RecordingSettings pinnedSettings;
    DesktopHost pinnedHost(*pinned, clock, &pinnedSettings, entries);
    EXPECT_EQ(pinnedSettings.written,
              (std::map<std::string, std::string>{{"sessionStartTimeStamp", "int 1600000000"}}));
}

// A test calls start() with a configuration, makes calls through call(), lets time pass with
// frames() or seconds(), and then looks at heard for what came back. Time moves only through those
// two helpers, so a callback can be pinned to a single frame.
class DesktopHostTest : public ::testing::Test {
protected:
    // One callback as it arrived: class and method joined by a dot, its arguments, and the host's
    // elapsed seconds at that moment.
    struct Heard {
        std::string name;
        HostArgs args;
        double t;
    };

    // The recorders are registered before there is a host. That works because they look at host
    // only when a callback runs, which cannot happen before start().
    DesktopHostTest() {
        for (const char* method : {"onFireAdmobRewardedVideoAdLoaded", "onFireAdmobRewardedVideoAdFailedToLoad",
                                   "onFireAdMobRewarded", "onFireAdmobRewardedVideoAdClosed", "onRemoteFetchComplete"})
            listen(firebase, method);
        for (const char* method :
             {"onRewardedAdLoaded", "onRewardedError", "onRewardedVideoCompleted", "onRewardedVideoClosed",
              "onInterstitialDisplayed", "onInterstitialDismissed", "onAdLoaded", "onError"})
            listen(audience, method);
    }

    // A bad configuration is reported with its reason and answered with false, so that ASSERT_TRUE
    // in the test stops it before a null host is used. Calling it again replaces the host, which
    // drops loaded ads and starts elapsed() from zero, while the entry points and heard stay.
    bool start(const std::string& json = "{}") {
        std::string error;
        auto config = parse(json, &error);
        if (!config) {
            ADD_FAILURE() << error;
            return false;
        }
        host = std::make_unique<DesktopHost>(*config, clock, nullptr, entries);
        return true;
    }

    void listen(const std::string& className, const std::string& method) {
        // The joined name is a copy owned by the lambda, since className and method are references
        // that may be gone by the time a callback runs.
        entries.add(className, method, [this, name = className + "." + method](const HostArgs& args) {
            heard.push_back({name, args, host->elapsed()});
        });
    }

    // Frames of 1/60 s with the host ticked after each, as the runner does it.
    void frames(int count) {
        // The clock moves before the tick, so a time that is reached in this frame is answered in
        // this frame.
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0 / 60.0);
            host->tick();
        }
    }
    // Rounding to the nearest frame matters because a product can land just below a whole number,
    // and plain truncation would then lose a frame. 0.25 s gives 15 frames.
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }

    HostValue call(const char* className, const char* method, const char* signature, const HostArgs& args = {}) {
        return host->call(className, method, signature, args);
    }
    std::vector<std::string> heardNames() const {
        std::vector<std::string> names;
        for (const Heard& h : heard) names.push_back(h.name);
        return names;
    }

    // The entry points run inside a runtime; the host keeps its own clock.
    engine::Runtime runtime;
    engine::VirtualClock clock{1'700'000'000};
    engine::NativeEntryPoints entries;
    engine::LogCapture logs;
    // Declared after the clock and the entry points it was built with, and so destroyed before
    // them.
    std::unique_ptr<DesktopHost> host;
    std::vector<Heard> heard;
};

TEST_F(DesktopHostTest, AdmobRewardedLoadAnswersAfterItsSecondsOfFrames) {
    ASSERT_TRUE(start(R"({"ads": {"admobRewarded": {"after": 2}}})"));
    // Half a second passes before the load is asked for. The answer is then due at 2.5 s, which
    // shows that the delay runs from the call and not from the host's start.
    frames(30);
    call(firebase, "loadRewardedVideoAd", oneString, {text("ca-app-pub-1/2")});
    // Two seconds are 120 frames; after 119 there must be no answer and no ad available.
    frames(119);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(call(firebase, "isAdsAvailable", "()Z"), HostValue(false));

    frames(1);
    ASSERT_EQ(heardNames(), std::vector<std::string>{"FirebaseManager.onFireAdmobRewardedVideoAdLoaded"});
    EXPECT_EQ(heard[0].args, HostArgs{text("ca-app-pub-1/2")});
    // The time is a sum of 150 steps of 1/60, which binary fractions cannot hold exactly, hence
    // the small tolerance.
    EXPECT_NEAR(heard[0].t, 2.5, 1e-9);
    EXPECT_EQ(call(firebase, "isAdsAvailable", "()Z"), HostValue(true));
    // A load is answered once; further time brings no second callback.
    seconds(10);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(DesktopHostTest, FailedAndNeverAnsweringLoads) {
    struct Case {
        const char* config;
        const char* className;
        const char* loadMethod;
        const char* availability;
        std::vector<std::string> heard;
        HostArgs args;
    };
    // A failed load differs between the networks: AdMob's passes the unit alone, the Audience
    // Network's rewarded one adds a reason, and its interstitial passes no arguments.
    const Case cases[] = {
        {R"({"ads": {"admobRewarded": {"load": "fail"}}})",
         firebase,
         "loadRewardedVideoAd",
         "isAdsAvailable",
         {"FirebaseManager.onFireAdmobRewardedVideoAdFailedToLoad"},
         {text("unit")}},
        {R"({"ads": {"admobRewarded": {"load": "never"}}})", firebase, "loadRewardedVideoAd", "isAdsAvailable", {}, {}},
        {R"({})",
         audience,
         "loadRewardedAd",
         "isRewardedAdLoaded",
         {"FBAudienceNetworkManager.onRewardedAdLoaded"},
         {text("unit")}},
        {R"({"ads": {"fbRewarded": {"load": "fail"}}})",
         audience,
         "loadRewardedAd",
         "isRewardedAdLoaded",
         {"FBAudienceNetworkManager.onRewardedError"},
         {text("unit"), text("No fill")}},
        {R"({"ads": {"fbRewarded": {"load": "never"}}})", audience, "loadRewardedAd", "isRewardedAdLoaded", {}, {}},
        // The Audience Network's interstitial answers through its own callbacks, never the rewarded ones.
        {R"({})",
         audience,
         "initInterstitialAd",
         "isInterstitialAdLoaded",
         {"FBAudienceNetworkManager.onAdLoaded"},
         {}},
        {R"({"ads": {"fbInterstitial": {"load": "fail"}}})",
         audience,
         "initInterstitialAd",
         "isInterstitialAdLoaded",
         {"FBAudienceNetworkManager.onError"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // The cases share one fixture, so what the previous one heard has to go before the new
        // host starts.
        heard.clear();
        ASSERT_TRUE(start(c.config));
        call(c.className, c.loadMethod, oneString, {text("unit")});
        // A minute is far beyond the default delay of one second, so silence here means no answer
        // and not a late one.
        seconds(60);
        EXPECT_EQ(heardNames(), c.heard);
        if (!heard.empty()) {
            EXPECT_EQ(heard[0].args, c.args);
        }
        // Whether the ad should be available follows from the expected callback. "FailedToLoad"
        // does not contain "Loaded", so a failure counts as not loaded, and so does an empty list.
        bool loaded = c.heard.size() == 1 && c.heard[0].find("Loaded") != std::string::npos;
        EXPECT_EQ(call(c.className, c.availability, "()Z"), HostValue(loaded));
        // A load that is never answered leaves nothing waiting either.
        EXPECT_EQ(host->pendingCallbacks(), 0u);
    }
}

// A rewarded ad reports its reward (when watched to the end) and its close after its watch
// time. An interstitial never reports a reward: AdMob's has no callbacks at all, the Audience
// Network's reports its display and its dismissal through its own callbacks.
TEST_F(DesktopHostTest, AShowEndsAfterItsWatchTimeAndOnlyARewardedAdRewards) {
    struct Case {
        const char* config;
        const char* className;
        const char* load;
        const char* show;
        std::vector<std::string> shown;
        std::vector<std::string> ending;
    };
    const Case cases[] = {
        {R"({"ads": {"admobRewarded": {"watch": 4}}})",
         firebase,
         "loadRewardedVideoAd",
         "showRewardedAd",
         {},
         {"FirebaseManager.onFireAdMobRewarded", "FirebaseManager.onFireAdmobRewardedVideoAdClosed"}},
        {R"({"ads": {"admobRewarded": {"watch": 4, "complete": false}}})",
         firebase,
         "loadRewardedVideoAd",
         "showRewardedAd",
         {},
         {"FirebaseManager.onFireAdmobRewardedVideoAdClosed"}},
        {R"({"ads": {"fbRewarded": {"watch": 4}}})",
         audience,
         "loadRewardedAd",
         "showRewardedAd",
         {},
         {"FBAudienceNetworkManager.onRewardedVideoCompleted", "FBAudienceNetworkManager.onRewardedVideoClosed"}},
        {R"({"ads": {"fbRewarded": {"watch": 4, "complete": false}}})",
         audience,
         "loadRewardedAd",
         "showRewardedAd",
         {},
         {"FBAudienceNetworkManager.onRewardedVideoClosed"}},
        {R"({"ads": {"admobInterstitial": {"watch": 4}}})",
         firebase,
         "loadInterstitialAd",
         "showInterstitialAd",
         {},
         {}},
        {R"({"ads": {"fbInterstitial": {"watch": 4}}})",
         audience,
         "initInterstitialAd",
         "showInterstitialAd",
         {"FBAudienceNetworkManager.onInterstitialDisplayed"},
         {"FBAudienceNetworkManager.onInterstitialDismissed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        ASSERT_TRUE(start(c.config));
        call(c.className, c.load, oneString, {text("unit-7")});
        // The default load delay of one second passes, so an ad is ready; the load's own callback
        // is then cleared away so that only the show is examined.
        seconds(1);
        heard.clear();
        call(c.className, c.show, "()V");
        // No frame has passed since the call, so a callback expected here has to come from inside
        // the show call itself.
        EXPECT_EQ(heardNames(), c.shown);
        heard.clear();
        // One frame short of the four seconds the ad is still showing and nothing has ended.
        frames(4 * 60 - 1);
        EXPECT_TRUE(heard.empty());
        EXPECT_TRUE(host->isAdShowing());
        frames(1);
        EXPECT_EQ(heardNames(), c.ending);
        EXPECT_FALSE(host->isAdShowing());
        // The show began at 1 s and lasts 4 s, so the reward and the close both come at 5 s, in
        // the same frame.
        for (const Heard& h : heard) EXPECT_NEAR(h.t, 5, 1e-9) << h.name;
        // The number of callbacks stays as it was, so an ending is not reported twice.
        seconds(10);
        EXPECT_EQ(heard.size(), c.ending.size());
    }
}

TEST_F(DesktopHostTest, RewardAndCloseCarryTheUnitAndAmount) {
    ASSERT_TRUE(start());
    call(firebase, "loadRewardedVideoAd", oneString, {text("unit-a")});
    call(audience, "loadRewardedAd", oneString, {text("unit-b")});
    seconds(1);
    heard.clear();
    // Both networks show at the same moment and for the same three seconds. The endings come in
    // the order of the shows, with the reward before the close for each ad.
    call(firebase, "showRewardedAd", "()V");
    call(audience, "showRewardedAd", "()V");
    seconds(3);
    ASSERT_EQ(heard.size(), 4u);
    // AdMob passes unit, currency and amount, while the Audience Network passes the amount first
    // and then the unit. The amount is the double 10.0, not an int, and the comparison tells the
    // two apart.
    EXPECT_EQ(heard[0].args, (HostArgs{text("unit-a"), text("coins"), 10.0}));
    EXPECT_EQ(heard[1].args, HostArgs{text("unit-a")});
    EXPECT_EQ(heard[2].args, (HostArgs{10.0, text("unit-b")}));
    EXPECT_EQ(heard[3].args, HostArgs{text("unit-b")});
}

TEST_F(DesktopHostTest, AShownAdIsUsedUpAndAShowWithoutOneDoesNothing) {
    ASSERT_TRUE(start());
    call(firebase, "showRewardedAd", "()V");  // nothing loaded
    call(firebase, "loadInterstitialAd", oneString, {text("unit")});
    seconds(1);
    EXPECT_EQ(call(firebase, "isInterstitialAdsAvailable", "()Z"), HostValue(true));
    EXPECT_TRUE(heard.empty());  // the interstitial class has no load callback

    // The ad is used up when it is shown, not when it closes: availability is already false right
    // after this call.
    call(firebase, "showInterstitialAd", "()V");
    EXPECT_EQ(call(firebase, "isInterstitialAdsAvailable", "()Z"), HostValue(false));
    // With no ad left this second show is ignored; the final checks find no callback and no ad
    // still on screen.
    call(firebase, "showInterstitialAd", "()V");  // already shown
    seconds(10);
    EXPECT_TRUE(heard.empty()) << "an AdMob interstitial reports neither a reward nor its close";
    EXPECT_FALSE(host->isAdShowing());
}

// A callback that asks for the next load at once is answered on the next tick, never in the
// same one, so a game that retries on failure cannot spin inside one frame.
TEST_F(DesktopHostTest, LoadsAskedForInsideACallbackWaitForTheNextTick) {
    // A delay of 0 is the hardest case, since a retry is already due at the moment it is asked
    // for.
    ASSERT_TRUE(start(R"({"ads": {"admobRewarded": {"load": "fail", "after": 0}}})"));
    // Adding under the same class and method replaces the fixture's recorder. If both ran, the
    // first frame would leave two entries in heard and not one.
    entries.add(firebase, "onFireAdmobRewardedVideoAdFailedToLoad", [this](const HostArgs&) {
        heard.push_back({"failed", {}, host->elapsed()});
        host->call(firebase, "loadRewardedVideoAd", oneString, {text("again")});
    });
    call(firebase, "loadRewardedVideoAd", oneString, {text("first")});
    frames(1);
    EXPECT_EQ(heard.size(), 1u);
    // Each frame answers one load and asks for the next, so three more frames bring the count from
    // 1 to 4.
    frames(3);
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(DesktopHostTest, RemoteConfigAnswersAndTheTimedFetch) {
    ASSERT_TRUE(start(R"({"remoteConfig": {"adSearchOrder2": "301,401,101"}, "remoteFetchAfter": 3})"));
    const char* signature = "(Ljava/lang/String;)Ljava/lang/String;";
    EXPECT_EQ(call(firebase, "getRemoteConfigValue", signature, {text("adSearchOrder2")}), text("301,401,101"));
    // A key that is not configured answers with empty text, in the same kind as a configured one.
    EXPECT_EQ(call(firebase, "getRemoteConfigValue", signature, {text("AnalyticsService")}), text(""));

    // The fetch needs no call to begin: its three seconds run from the host's start, and one frame
    // before them nothing is heard.
    frames(3 * 60 - 1);
    EXPECT_TRUE(heard.empty());
    frames(1);
    ASSERT_EQ(heardNames(), std::vector<std::string>{"FirebaseManager.onRemoteFetchComplete"});
    EXPECT_EQ(heard[0].args, HostArgs{true});
    // The fetch completes once and is not repeated every three seconds.
    seconds(30);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(DesktopHostTest, WithoutAFetchTimeTheFetchNeverCompletes) {
    ASSERT_TRUE(start());
    // Two minutes without a callback, and nothing waiting afterwards, show that the fetch was
    // never scheduled and is not merely late.
    seconds(120);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(host->pendingCallbacks(), 0u);
}

TEST_F(DesktopHostTest, DeviceQueriesAnswerFromTheConfiguration) {
    ASSERT_TRUE(start(R"({"device": {"osVersion": "8.1", "packageName": "com.example.words", "connected": false},
                          "installed": ["com.example.other"]})"));
    struct Case {
        const char* method;
        const char* signature;
        HostArgs args;
        HostValue answer;
    };
    // Only names in the installed list count as installed, so even the game's own package name
    // answers false. A method that returns nothing answers with an empty HostValue.
    const Case cases[] = {
        {"getDeviceOSVersion", "()Ljava/lang/String;", {}, text("8.1")},
        {"getApplicationPackageName", "()Ljava/lang/String;", {}, text("com.example.words")},
        {"isConnectedToInternet", "()Z", {}, false},
        {"isGameInstalledWithPackageName", "(Ljava/lang/String;)Z", {text("com.example.other")}, true},
        {"isGameInstalledWithPackageName", "(Ljava/lang/String;)Z", {text("com.example.words")}, false},
        {"startGameFromPlayStoreWithPackageName",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         {text("com.example.other"), text("referrer")},
         HostValue{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host->call(application, c.method, c.signature, c.args), c.answer) << c.method;
    }
    // The device name has no setting in this configuration, but it must still be text: std::get
    // throws if the value holds another kind.
    EXPECT_NE(std::get<std::string>(call(application, "getDeviceName", "()Ljava/lang/String;")), "");
    // Known calls pass without a word from the host in the log, so a line there points to a call
    // it could not serve.
    EXPECT_FALSE(logs.mentions("DesktopHost"));

    // Calls without an answer are recorded with their arguments.
    call("FeedbackHelper", "generateFeedback", "(I)V", {3});
    auto haptics = host->callsTo("generateFeedback");
    ASSERT_EQ(haptics.size(), 1u);
    EXPECT_EQ(haptics[0].className, "FeedbackHelper");
    EXPECT_EQ(haptics[0].args, HostArgs{3});
    EXPECT_EQ(host->callsTo("startGameFromPlayStoreWithPackageName")[0].args,
              (HostArgs{text("com.example.other"), text("referrer")}));
}

TEST_F(DesktopHostTest, UnknownCallsAreLoggedAndAnswerTheEmptyValueOfTheirResult) {
    ASSERT_TRUE(start(R"({"device": {"osVersion": "8.1"}, "installed": ["com.example.other"]})"));
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
        HostArgs args;
        HostValue answer;
        const char* line;
    };
    // The return type at the end of the signature picks the empty answer: false for Z, 0 for I,
    // empty text for a String, and an empty HostValue for another object.
    const Case cases[] = {
        {"UnityAds", "isReady", "()Z", {}, false, "DesktopHost: no host method UnityAds.isReady ()Z"},
        {application,
         "getDeviceModel",
         "()Ljava/lang/String;",
         {},
         text(""),
         "DesktopHost: no host method ApplicationManager.getDeviceModel ()Ljava/lang/String;"},
        // A known method under another signature is another method.
        {application,
         "getDeviceOSVersion",
         "()I",
         {},
         0,
         "DesktopHost: no host method ApplicationManager.getDeviceOSVersion ()I"},
        {application,
         "getDeviceOSVersion",
         "()Ljava/lang/Object;",
         {},
         HostValue{},
         "DesktopHost: no host method ApplicationManager.getDeviceOSVersion ()Ljava/lang/Object;"},
        // Arguments that do not fit are refused before the method looks at them.
        {application,
         "isGameInstalledWithPackageName",
         "(Ljava/lang/String;)Z",
         {7},
         false,
         "DesktopHost: arguments do not fit ApplicationManager.isGameInstalledWithPackageName (Ljava/lang/String;)Z"},
        {application,
         "isGameInstalledWithPackageName",
         "(Ljava/lang/String;)Z",
         {},
         false,
         "DesktopHost: arguments do not fit ApplicationManager.isGameInstalledWithPackageName (Ljava/lang/String;)Z"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below demands exactly one line and not just the
        // presence of the right one.
        logs.clear();
        EXPECT_EQ(host->call(c.className, c.method, c.signature, c.args), c.answer) << c.method;
        EXPECT_EQ(logs.lines(), std::vector<std::string>{c.line});
        // A refused call is still recorded, together with the answer it was given. The check comes
        // first because back() on an empty history is undefined.
        ASSERT_FALSE(host->history().empty());
        EXPECT_EQ(host->history().back().method, c.method);
        EXPECT_EQ(host->history().back().ret, c.answer);
    }
}

TEST_F(DesktopHostTest, TheCallLogHasOneJsonObjectALine) {
    ASSERT_TRUE(start(R"({"remoteConfig": {"ExitType": "1"}, "ads": {"admobRewarded": {"after": 0.5}}})"));
    // Without an entry point the callback is still written to the log, with false as its result.
    entries.clear();  // the fetch callback below finds no entry point
    std::ostringstream log;
    call(firebase, "initAdmob", "()V");  // before the log is asked for
    // Calls are written only while a stream is set. The initAdmob before this line and the one
    // after the stream is taken away are both absent, which leaves five lines: four calls and one
    // callback.
    host->setCallLog(&log);
    seconds(0.25);
    call(firebase, "getRemoteConfigValue", "(Ljava/lang/String;)Ljava/lang/String;", {text("ExitType")});
    call(firebase, "logAnalyticEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
         {text("gaeRewardVideo"), text("AdsReceived"), text("\xff"), 0});
    call(firebase, "loadRewardedVideoAd", oneString, {text("unit")});
    seconds(0.5);
    call("Nowhere", "nothing", "(D)V", {1.5});
    host->setCallLog(nullptr);
    call(firebase, "initAdmob", "()V");

    // The ordered kind of JSON object keeps the keys as they were written; the plain one sorts
    // them, and the check of the key order below would mean nothing.
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(lines.size(), 5u);

    std::vector<std::string> keys;
    for (const auto& [key, value] : lines[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"t", "dir", "class", "method", "sig", "args", "ret"}));
    EXPECT_EQ(lines[0], nlohmann::ordered_json::parse(
                            R"({"t": 0.25, "dir": "call", "class": "FirebaseManager", "method": "getRemoteConfigValue",
                                "sig": "(Ljava/lang/String;)Ljava/lang/String;", "args": ["ExitType"], "ret": "1"})"));
    // The byte 0xFF cannot occur in UTF-8. It arrives as U+FFFD, the replacement character, whose
    // UTF-8 form is these three bytes.
    EXPECT_EQ(lines[1]["args"][2], "\xEF\xBF\xBD");  // text that is not UTF-8 is replaced, not fatal
    // A method that returns nothing is logged with null, so the key is still there.
    EXPECT_EQ(lines[1]["ret"], nullptr);
    EXPECT_EQ(lines[3], nlohmann::ordered_json::parse(
                            R"({"t": 0.75, "dir": "callback", "class": "FirebaseManager",
                                "method": "onFireAdmobRewardedVideoAdLoaded", "sig": "(Ljava/lang/String;)V",
                                "args": ["<ad unit>"], "ret": false})"))
        << "ad unit ids are not written to the log";
    EXPECT_EQ(lines[4]["class"], "Nowhere");
    EXPECT_EQ(lines[4]["args"], nlohmann::ordered_json::parse("[1.5]"));
}

// The ad unit ids and the attribution key are deployment secrets; everything else the host
// and the game pass shows as it is ("coins", "No fill", amounts).
TEST_F(DesktopHostTest, TheCallLogHidesOnlyAdUnitIdsAndTheAttributionKey) {
    // With one network failing and the other succeeding, the log gets both an error and a full
    // rewarded show, so the unit is checked in calls, in successes and beside a failure reason.
    ASSERT_TRUE(start(R"({"ads": {"fbRewarded": {"load": "fail"}}})"));
    std::ostringstream log;
    host->setCallLog(&log);
    call("TenjinManager", "initTenjin", oneString, {text("SECRETKEY")});
    call(firebase, "loadRewardedVideoAd", oneString, {text("ca-app-pub-1/2")});
    call(audience, "loadRewardedAd", oneString, {text("111_222")});
    // Both loads are due after one second and are answered in the order they were asked for:
    // AdMob's success, then the Audience Network's failure.
    seconds(1);
    call(firebase, "showRewardedAd", "()V");
    seconds(3);
    host->setCallLog(nullptr);

    std::vector<std::string> lines;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);) {
        auto json = nlohmann::json::parse(line);
        lines.push_back(json["method"].get<std::string>() + " " + json["args"].dump());
    }
    // The list is exact, so it fails both when a secret shows and when too much is hidden: the
    // reason, the currency and the amount have to stay readable.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(initTenjin ["<secret>"])",
                         R"(loadRewardedVideoAd ["<ad unit>"])",
                         R"(loadRewardedAd ["<ad unit>"])",
                         R"(onFireAdmobRewardedVideoAdLoaded ["<ad unit>"])",
                         R"(onRewardedError ["<ad unit>","No fill"])",
                         R"(showRewardedAd [])",
                         R"(onFireAdMobRewarded ["<ad unit>","coins",10.0])",
                         R"(onFireAdmobRewardedVideoAdClosed ["<ad unit>"])",
                     }));
    // The raw text is searched as well, because the list above looks only at the method and args
    // of a line and a secret could stand under another key.
    EXPECT_EQ(log.str().find("SECRETKEY"), std::string::npos);
    EXPECT_EQ(log.str().find("ca-app-pub"), std::string::npos);
    EXPECT_EQ(log.str().find("111_222"), std::string::npos);
}

TEST_F(DesktopHostTest, ACallbackIsLoggedBeforeTheCallsItsEntryPointMakes) {
    ASSERT_TRUE(start());
    std::ostringstream log;
    host->setCallLog(&log);
    // As the runner keeps it: the log alone, nothing held in memory.
    host->setKeepsHistory(false);
    // The entry point calls back into the host while the host is still delivering the callback, so
    // the host must allow calls from inside its own tick.
    entries.add(firebase, "onFireAdmobRewardedVideoAdLoaded",
                [this](const HostArgs&) { host->call(firebase, "showRewardedAd", "()V", {}); });
    call(firebase, "loadRewardedVideoAd", oneString, {text("unit")});
    seconds(1);
    std::vector<std::string> order;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);) {
        auto json = nlohmann::json::parse(line);
        order.push_back(json["dir"].get<std::string>() + " " + json["method"].get<std::string>());
        if (json["dir"] == "callback") {
            // The entry point was found this time, so the result is true.
            EXPECT_EQ(json["ret"], true);
        }
    }
    // The callback's line comes before that of the call made inside it, so the log reads as cause
    // and then effect.
    EXPECT_EQ(order, (std::vector<std::string>{"call loadRewardedVideoAd", "callback onFireAdmobRewardedVideoAdLoaded",
                                               "call showRewardedAd"}));
    // With history switched off, three events went to the stream and none stayed in memory, so a
    // long run does not grow the list.
    EXPECT_TRUE(host->history().empty());
}

}  // namespace
}  // namespace host
