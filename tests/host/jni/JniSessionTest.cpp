// The JVM-hosted session without a JVM: what happens to host callbacks when no runtime runs or
// the runtime stops before they are due, a runtime that already exists elsewhere, the
// application's life inside the runtime, settings seeded before a start, and the callback filter.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "host/jni/JniSession.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class NullHost final : public engine::HostBridge {
public:
    // Gives the default HostValue whatever result the signature asks for. That is enough here, as
    // these tests look at the session and not at the host's answers.
    engine::HostValue call(const std::string&, const std::string&, const std::string&,
                           const engine::HostArgs&) override {
        return {};
    }
};

// Notes what it saw at launch and whether the runtime was still there when it went.
struct ProbeLife {
    // Stays empty until onLaunched has run, so a test that expects a seeded name also proves that
    // the launch took place.
    std::string deviceNameAtLaunch;
    bool destroyed = false;
    bool runtimeAtDestruction = false;
};

class ProbeApplication final : public engine::Application {
public:
    // The results go into a ProbeLife owned by the test, because the application itself is already
    // gone when the test looks at how it ended.
    explicit ProbeApplication(ProbeLife& life) : life_(life) {}
    ~ProbeApplication() override {
        life_.destroyed = true;
        life_.runtimeAtDestruction = engine::Runtime::exists();
    }
    void onLaunched() override {
        // Read during launch itself, so a setting has to be in the store before the application is
        // launched to show up here.
        life_.deviceNameAtLaunch = engine::Runtime::current().settings()->getString("deviceName");
    }

private:
    ProbeLife& life_;
};

class JniSessionTest : public ::testing::Test {
protected:
    JniSessionTest() {
        // mkdtemp writes the chosen name over the six X characters in place, which is why the
        // pattern is a modifiable string. If it fails, directory_ stays empty and SetUp stops the
        // test, as an ASSERT cannot be used in a constructor.
        std::string pattern = (fs::temp_directory_path() / "tello-jni-session-XXXXXX").string();
        if (::mkdtemp(pattern.data())) directory_ = pattern;
        // The registry is shared by the whole process while this entry captures the fixture, so
        // the destructor has to clear it before the fixture's memory goes.
        engine::NativeEntryPoints::shared().add("FirebaseManager", "onRemoteFetchComplete",
                                                [this](const engine::HostArgs&) { ++calls_; });
    }
    ~JniSessionTest() override {
        engine::NativeEntryPoints::shared().clear();
        std::error_code error;
        if (!directory_.empty()) fs::remove_all(directory_, error);
    }
    void SetUp() override { ASSERT_FALSE(directory_.empty()) << "no temporary directory"; }

    // The launcher sets up what the application needs beside the bridge: here the settings
    // store alone.
    bool start(const JniSession::Launcher& launch = {}) {
        // The launcher captures launch by value, so it does not depend on the argument's lifetime.
        // The settings are installed before launch(runtime) runs, because the application reads
        // them as it launches. With no launch function it returns nullptr: the session then runs a
        // runtime without an application.
        return session_.start(std::make_unique<NullHost>(), [this, launch](engine::Runtime& runtime) {
            runtime.setSettings(engine::SettingsStore::open(directory_ + "/settings.sqlite"));
            return launch ? launch(runtime) : nullptr;
        });
    }
    bool startProbe(ProbeLife& life) {
        return start([&life](engine::Runtime&) { return std::make_unique<ProbeApplication>(life); });
    }
    // The thread is joined before this returns, so the delivery is complete when the test goes on
    // and a following frames(1) finds the callback already posted.
    void deliverFromAnotherThread() {
        std::thread host([this] { session_.deliver("FirebaseManager", "onRemoteFetchComplete", {true}); });
        host.join();
    }

    std::string directory_;
    JniSession session_;
    // A plain int is enough, since the entry point that raises it runs on the main thread even
    // when the callback came from another one.
    int calls_ = 0;
};

// Callbacks delivered from a host thread.
class JniSessionThreads : public JniSessionTest {};

TEST_F(JniSessionTest, CallbacksWithoutARuntimeAreDroppedWithALogLine) {
    engine::LogCapture log;
    session_.deliver("FirebaseManager", "onRemoteFetchComplete", {true});
    EXPECT_EQ(calls_, 0);
    EXPECT_TRUE(log.contains("JniSession: no engine runtime; FirebaseManager.onRemoteFetchComplete dropped"));
}

// calls_ stays 0 through the stop, the restart and a frame of the second runtime, then reaches 1
// after a fresh delivery. That last step shows the entry point still works, so the earlier zero
// means the old callback was discarded.
TEST_F(JniSessionThreads, PostedCallbacksDieWithTheRuntimeThatStops) {
    ASSERT_TRUE(start());
    deliverFromAnotherThread();
    EXPECT_EQ(calls_, 0) << "posted, not run on the host's thread";
    ASSERT_TRUE(session_.stop());
    ASSERT_TRUE(start());
    ASSERT_TRUE(session_.frames(1));
    EXPECT_EQ(calls_, 0) << "a callback posted to a stopped runtime ran in the next one";
    deliverFromAnotherThread();
    ASSERT_TRUE(session_.frames(1));
    EXPECT_EQ(calls_, 1);
    EXPECT_TRUE(session_.stop());
}

TEST_F(JniSessionTest, DoesNotStartBesideAnotherRuntime) {
    engine::Runtime other;
    EXPECT_FALSE(start());
    EXPECT_FALSE(session_.running());
    // A refused start must leave the other runtime as it was: its host is still unset, so the
    // NullHost was not installed there.
    EXPECT_EQ(other.host(), nullptr);
}

TEST_F(JniSessionTest, SettingsSeededWhileStoppedAreThereWhenTheApplicationLaunches) {
    session_.seedSettings({{"deviceName", "Pixel 7"}});
    ProbeLife first;
    ASSERT_TRUE(startProbe(first));
    EXPECT_EQ(first.deviceNameAtLaunch, "Pixel 7");
    ASSERT_TRUE(session_.stop());

    // Both starts open the same settings file, which holds "Pixel 7" by now. Reading "Tablet"
    // therefore shows that a seed replaces a stored value and does more than fill a gap.
    session_.seedSettings({{"deviceName", "Tablet"}});
    ProbeLife second;
    ASSERT_TRUE(startProbe(second));
    EXPECT_EQ(second.deviceNameAtLaunch, "Tablet") << "held for the next start, written over the stored value";
    EXPECT_TRUE(session_.stop());
}

TEST_F(JniSessionTest, StopDestroysTheApplicationWhileItsRuntimeStillExists) {
    ProbeLife life;
    ASSERT_TRUE(startProbe(life));
    ASSERT_TRUE(session_.frames(2));
    EXPECT_FALSE(life.destroyed);
    ASSERT_TRUE(session_.stop());
    EXPECT_TRUE(life.destroyed);
    // The application's destructor may still use Runtime::current(), so stop() has to destroy the
    // application first and the runtime after it.
    EXPECT_TRUE(life.runtimeAtDestruction);
    EXPECT_FALSE(engine::Runtime::exists());
}

TEST_F(JniSessionTest, FramesAreRefusedOnceTheApplicationHasEnded) {
    ProbeLife life;
    ASSERT_TRUE(startProbe(life));
    ASSERT_TRUE(session_.frames(1));
    // Ending the director makes the next frame report false, yet the session still counts as
    // started and has to be stopped as usual.
    session_.runtime()->director().end();
    EXPECT_FALSE(session_.frames(1));
    EXPECT_TRUE(session_.stop());
}

TEST_F(JniSessionThreads, TheCallbackFilterSeesCallbacksBeforeTheirEntryPoints) {
    ASSERT_TRUE(start());
    std::vector<std::string> seen;
    bool consume = true;
    // The filter returns true to consume a callback and false to let it through. It reads consume
    // by reference, so the test can change the answer without installing another filter.
    session_.setCallbackFilter([&](const std::string& className, const std::string& method, const engine::HostArgs&) {
        seen.push_back(className + "." + method);
        return consume;
    });
    session_.deliver("FirebaseManager", "onRemoteFetchComplete", {true});
    EXPECT_EQ(calls_, 0) << "a consumed callback reached its entry point";
    consume = false;
    deliverFromAnotherThread();
    ASSERT_TRUE(session_.frames(1));
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"FirebaseManager.onRemoteFetchComplete",
                                              "FirebaseManager.onRemoteFetchComplete"}));

    // Without a filter, the delivery from the main thread reaches the entry point at once, with no
    // frame needed: calls_ goes from 1 to 2 while seen stays at 2.
    session_.setCallbackFilter(nullptr);
    session_.deliver("FirebaseManager", "onRemoteFetchComplete", {true});
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(session_.stop());
}

}  // namespace
}  // namespace host
