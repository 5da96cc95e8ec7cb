// The JVM-hosted session without a JVM: what happens to host callbacks when no runtime runs or
// the runtime stops before they are due, and a runtime that already exists elsewhere.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "host/jni/JniSession.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class NullHost final : public engine::HostBridge {
public:
    engine::HostValue call(const std::string&, const std::string&, const std::string&, const engine::HostArgs&) override {
        return {};
    }
};

class JniSessionTest : public ::testing::Test {
protected:
    JniSessionTest() {
        std::string pattern = (fs::temp_directory_path() / "tello-jni-session-XXXXXX").string();
        if (::mkdtemp(pattern.data())) directory_ = pattern;
        engine::NativeEntryPoints::shared().add("FirebaseManager", "onRemoteFetchComplete",
                                                [this](const engine::HostArgs&) { ++calls_; });
    }
    ~JniSessionTest() override {
        engine::NativeEntryPoints::shared().clear();
        std::error_code error;
        if (!directory_.empty()) fs::remove_all(directory_, error);
    }
    void SetUp() override { ASSERT_FALSE(directory_.empty()) << "no temporary directory"; }

    bool start() { return session_.start(directory_, directory_ + "/data", std::make_unique<NullHost>()); }
    void deliverFromAnotherThread() {
        std::thread host([this] { session_.deliver("FirebaseManager", "onRemoteFetchComplete", {true}); });
        host.join();
    }

    std::string directory_;
    JniSession session_;
    int calls_ = 0;
};

TEST_F(JniSessionTest, CallbacksWithoutARuntimeAreDroppedWithALogLine) {
    engine::LogCapture log;
    session_.deliver("FirebaseManager", "onRemoteFetchComplete", {true});
    EXPECT_EQ(calls_, 0);
    EXPECT_TRUE(log.contains("JniSession: no engine runtime; FirebaseManager.onRemoteFetchComplete dropped"));
}

TEST_F(JniSessionTest, PostedCallbacksDieWithTheRuntimeThatStops) {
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
    EXPECT_EQ(other.host(), nullptr);
}

}  // namespace
}  // namespace host
