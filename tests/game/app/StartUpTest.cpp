// Start-up in its order: the analytics start event, identity strings, the user domain, the
// pending reward dropped, the scene with its layers, the first-ad timer; and the device
// scale factors.
#include <gtest/gtest.h>

#include <array>

#include "engine/scene/ColorLayer.h"
#include "engine/services/RecordingAudio.h"
#include "game/GameFixture.h"
#include "game/app/GameHud.h"
#include "game/app/GameNode.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/services/ZEMAFirebaseManager.h"

namespace {

// Covers the screen scale lookup first, then what a start leaves behind, read from the fake host's
// recorded calls, the settings store, the running scene and a recording audio. Tests that depend
// on stored values or on the recorder put them in place before launch(), because the start reads
// them while it runs. Time moves by the driver's frames, so the ad timer is checked to a tenth of
// a second without real waiting. The host method test at the end builds a runtime of its own and
// compares the calls with a table, in order.
TEST(DeviceScale, TheFirstRowWhoseSizesFitGivesTheFactor) {
    struct Case {
        float w, h, scale;
    };
    // Both sides count: 720x1280 gives 1.125, while 800x1280, which is only wider, gives 1.25.
    const Case cases[] = {
        {1125, 2436, 1.75f}, {750, 1334, 1.125f}, {1536, 2048, 2.0f}, {768, 1024, 1.0f},  {1080, 1920, 1.5f},
        {720, 1280, 1.125f}, {1440, 2560, 2.0f},  {300, 500, 0.4f},   {800, 1280, 1.25f}, {480, 720, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GameApplication::deviceScaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

class StartUp : public gametest::GameTest {};

TEST_F(StartUp, SendsTheStartEventToBothTrackers) {
    // Initialised ahead of launch(), so that the manager is ready when the launch logs its event.
    ZEMAFirebaseManager::sharedManager()->init();
    launch();
    auto firebase = host->callsTo("logAnalyticEvent");
    ASSERT_EQ(firebase.size(), 1u);
    // In JNI notation this is three Strings and an int, returning void, the same shape as the four
    // arguments checked next.
    EXPECT_EQ(firebase[0].signature, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V");
    EXPECT_EQ(firebase[0].args, (engine::HostArgs{std::string("GameApplication"), std::string("Start_Game"),
                                                  std::string("label_0"), 10}));
    EXPECT_EQ(host->callsTo("sendGoogleAnalyticsEvent").size(), 1u);
    // Only the first five host calls are held to an order; what the launch calls after them does
    // not affect this comparison.
    std::vector<std::string> order;
    for (const auto& call : host->calls) order.push_back(call.method);
    // Keeps begin() + 5 below inside the list, since a shorter one would be read past its end.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 5),
              (std::vector<std::string>{"initFireAnalytics", "initGoogleAnalytics", "initRemoteConfig", "initAdmob",
                                        "initTenjin"}));
}

TEST_F(StartUp, ReadsIdentityAndDropsAPendingReward) {
    settings().setString("deviceName", "Pixel");
    // A reward of 10 left over from an earlier run; the launch has to clear both the flag and the
    // amount.
    settings().setBool("isAdWatchCompleted", true);
    settings().setInt("watchAdRewardAmountKey", 10);
    launch();
    EXPECT_EQ(app.deviceName, "Pixel");
    // The test stores neither a device id nor a system version, and both come out as the text "0".
    EXPECT_EQ(app.deviceUuid, "0");
    EXPECT_EQ(app.deviceOsVersion, "0");
    // The fallbacks here, true and 5, differ from the expected values, so a key that was merely
    // removed would fail: false and 0 must really be stored.
    EXPECT_FALSE(settings().getBool("isAdWatchCompleted", true));
    EXPECT_EQ(settings().getInt("watchAdRewardAmountKey", 5), 0);
    EXPECT_FLOAT_EQ(app.deviceScale, 1.125f);
    EXPECT_EQ(app.creatureWord, "Dragon");
}

TEST_F(StartUp, StoresAUserDomainOnceAndKeepsIt) {
    launch();
    int domain = settings().getInt("userDomainIdKey");
    // Only the range is checked at first, because the test does not fix which of the four domains
    // is chosen.
    EXPECT_GE(domain, 1);
    EXPECT_LE(domain, 4);
    // A second initialisation over the same store, as at a later start: the value already there
    // must survive it.
    app.initializeOthers();
    EXPECT_EQ(settings().getInt("userDomainIdKey"), domain);
}

TEST_F(StartUp, BuildsTheSceneWithItsLayers) {
    launch();
    engine::Scene* running = runtime.director().runningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_NE(app.gameHud, nullptr);
    ASSERT_NE(app.gameNode, nullptr);
    EXPECT_EQ(app.gameHud->localZOrder(), 1);
    EXPECT_EQ(app.gameNode->localZOrder(), 0);
    // Relies on the backdrop being the first child of the scene's first child. Another kind of
    // node there makes the cast null, and the ASSERT stops the test before it is used.
    auto* backdrop = dynamic_cast<engine::ColorLayer*>(running->children().front()->children().front());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->color(), (engine::Color3{255, 255, 255}));
    EXPECT_EQ(backdrop->localZOrder(), -1);
    // DOUBLE_EQ allows only a few units in the last place of a double, so 1.0 / 60 would not pass
    // for this literal.
    EXPECT_DOUBLE_EQ(runtime.director().frameInterval(), 0.016666668);
}

TEST_F(StartUp, TheFirstAdTimerWaitsForTheRemoteDelayOrTwoSecondsInTestMode) {
    struct Case {
        const char* profile;
        const char* remote;
        double seconds;
    };
    // Without a remote value the delay is 10 s, "25" makes it 25 s, and the test profile wins over
    // the same "25" with 2 s.
    const Case cases[] = {{"", "", 10}, {"", "25", 25}, {"QUENOR-TEST", "25", 2}};
    for (const Case& c : cases) {
        settings().setString("profileName", c.profile);
        host->remote["adShowSchudleTime"] = c.remote;
        // The app is shared by the cases, and the case before has left this flag true.
        app.adsStarted = false;
        // Created after the profile and the remote value are set, so that its timer can take them
        // into account.
        GameNode* node = GameNode::create();
        scene->addChild(node);
        // The two checks bracket the delay: for 10 s the flag is still false at 9.9 s and true at
        // 10.1 s.
        driver.seconds(c.seconds - 0.1);
        EXPECT_FALSE(app.adsStarted) << c.remote << c.profile;
        driver.seconds(0.2);
        EXPECT_TRUE(app.adsStarted) << c.remote << c.profile;
        // Taken out of the scene so that this node's timer cannot set the flag during the next
        // case.
        node->removeFromParent();
    }
}

}  // namespace

namespace {

TEST_F(StartUp, BackgroundStopsTheLoopAndPausesSoundForegroundResumes) {
    engine::RecordingAudio* recorder = recordAudio();
    launch();
    // Started by hand so that music is certainly playing when the background comes to pause it.
    recorder->playMusic("Sound/Glyphtale/music-background.mp3", true);
    runtime.director().enterBackground();
    EXPECT_FALSE(runtime.director().isFrameLoopRunning());
    EXPECT_FALSE(recorder->isMusicPlaying());
    EXPECT_TRUE(recorder->effectsPaused());
    runtime.director().enterForeground();
    EXPECT_TRUE(runtime.director().isFrameLoopRunning());
    EXPECT_TRUE(recorder->isMusicPlaying());
    EXPECT_FALSE(recorder->effectsPaused());
}

// The player's music and sound choices hold from the start on: the effects volume is set
// before anything plays, the home screen's music waits paused while music is off, and a
// return from the background resumes only what is on.
struct Choices {
    bool music, sound;
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of Choices; failures
// then name the choices instead of printing raw bytes.
void PrintTo(const Choices& c, std::ostream* out) { *out << "music " << c.music << " sound " << c.sound; }

class StoredChoices : public StartUp, public ::testing::WithParamInterface<Choices> {};

TEST_P(StoredChoices, HoldFromTheStart) {
    const Choices c = GetParam();
    // With the first-launch flag off, the start stays on the home screen instead of handing over
    // to the puzzle.
    settings().setBool("initForFirstTimeKey", false);
    settings().setBool("musicEnableKey", c.music);
    settings().setBool("soundEnableKey", c.sound);
    engine::RecordingAudio* recorder = recordAudio();
    launch();
    EXPECT_EQ(recorder->effectsVolume(), c.sound ? 1.0f : 0.0f) << "before the first frame";
    // The home screen opens a frame after the router starts, so its music is not there until some
    // frames have run.
    driver.frames(3);
    // Holds with music off too: the track is set but paused. The ASSERT also protects the
    // dereference on the next line.
    ASSERT_TRUE(recorder->music()) << "the home screen's music is set";
    EXPECT_EQ(recorder->music()->path, "Sound/Glyphtale/music-background.mp3");
    EXPECT_EQ(recorder->isMusicPlaying(), c.music);
    runtime.director().enterBackground();
    runtime.director().enterForeground();
    EXPECT_EQ(recorder->isMusicPlaying(), c.music) << "after the background";
    // The two choices are judged apart: with music on and sound off, the music plays again after
    // the return while the effects stay paused.
    EXPECT_EQ(recorder->effectsPaused(), !c.sound);
}

// The two mixed pairs would show the settings being swapped, which equal values cannot.
INSTANTIATE_TEST_SUITE_P(MusicAndSound, StoredChoices,
                         ::testing::Values(Choices{false, false}, Choices{false, true}, Choices{true, false},
                                           Choices{true, true}));

TEST(ApplicationWrapper, EveryHostMethodWithItsClassAndSignature) {
    engine::Runtime runtime(engine::testing::headlessOptions());
    auto fake = std::make_unique<gametest::FakeHost>();
    // The runtime takes ownership of the host below; this plain pointer stays usable for as long
    // as the runtime lives.
    gametest::FakeHost* host = fake.get();
    runtime.setHost(std::move(fake));
    ZEMAApplicationWrapper* wrapper = ZEMAApplicationWrapper::sharedManager();
    wrapper->getBundleId();
    wrapper->getDeviceUDID();
    wrapper->getDeviceOSVersion();
    wrapper->getDeviceName();
    wrapper->setUserIdentifier("id");
    wrapper->setUserEmail("e");
    wrapper->setUserName("n");
    wrapper->startInstalledGameWithPackageName("com.example.a");
    wrapper->isGameInstalledWithPackageName("com.example.a");
    wrapper->isConnectedToInternet();
    wrapper->setString("k", "v");
    wrapper->startGameFromPlayStoreWithPackageName("com.example.a", "link");
    wrapper->checkNotification();
    FeedbackHelper::giveHapticFeedback(3);
    // One row for each call above, in the same order: class, method, JNI signature. The host's
    // name can differ from the wrapper's, as getBundleId does.
    const std::vector<std::array<std::string, 3>> expected = {
        {"ApplicationManager", "getApplicationPackageName", "()Ljava/lang/String;"},
        {"ApplicationManager", "getDeviceUDID", "()Ljava/lang/String;"},
        {"ApplicationManager", "getDeviceOSVersion", "()Ljava/lang/String;"},
        {"ApplicationManager", "getDeviceName", "()Ljava/lang/String;"},
        {"ApplicationManager", "setUserIdentifier", "(Ljava/lang/String;)V"},
        {"ApplicationManager", "setUserEmail", "(Ljava/lang/String;)V"},
        {"ApplicationManager", "setUserName", "(Ljava/lang/String;)V"},
        {"ApplicationManager", "startInstalledGameWithPackageName", "(Ljava/lang/String;)V"},
        {"ApplicationManager", "isGameInstalledWithPackageName", "(Ljava/lang/String;)Z"},
        {"ApplicationManager", "isConnectedToInternet", "()Z"},
        {"ApplicationManager", "setString", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"ApplicationManager", "startGameFromPlayStoreWithPackageName", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"TellosaurActivity", "notificationCheck", "()V"},
        {"FeedbackHelper", "generateFeedback", "(I)V"},
    };
    // Equal sizes keep the loop inside both lists, and also show that each call reached the host
    // once with nothing in between.
    ASSERT_EQ(host->calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host->calls[i].className, expected[i][0]);
        EXPECT_EQ(host->calls[i].method, expected[i][1]);
        EXPECT_EQ(host->calls[i].signature, expected[i][2]);
    }
    // The haptic strength is the last call's argument and must arrive unchanged.
    EXPECT_EQ(host->calls.back().args, engine::HostArgs{3});
}

}  // namespace
