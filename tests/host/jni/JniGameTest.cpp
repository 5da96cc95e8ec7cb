// The game as nativeStart launches it, without a JVM: started on the build's asset pack
// through the game's one start-up path (so with an HTTP client), run past its first-ad timer
// with the quit panel open, stopped and started again. Under the
// sanitizers this run keeps leak detection, which the JVM run cannot have.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/app/Config.h"
#include "game/app/GameApplication.h"
#include "host/jni/JniGame.h"
#include "host/jni/JniSession.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class SilentHost final : public engine::HostBridge {
public:
    engine::HostValue call(const std::string&, const std::string&, const std::string& signature,
                           const engine::HostArgs&) override {
        auto parsed = engine::HostSignature::parse(signature);
        return parsed ? engine::emptyHostValue(parsed->result) : engine::HostValue{};
    }
};

TEST(JniGame, StartsRunsAndStopsTwiceInOneProcess) {
    std::string pattern = (fs::temp_directory_path() / "tello-jni-game-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string data = pattern + "/data";
    // The game's servers on a loopback port where nothing listens: its requests fail at once.
    const std::string deployment = pattern + "/deployment.json";
    std::ofstream(deployment) << R"({"reportingBaseUrl": "http://127.0.0.1:9/reports/",)"
                              << R"( "catalogueBaseUrl": "http://127.0.0.1:9/plist/"})";
    Config::setOverrideFile(deployment);
    engine::LogCapture log;
    log.setQuiet(true);
    JniSession session;
    auto launch = [&](engine::Runtime& runtime) { return launchGame(runtime, TELLO_ASSET_DIR, data); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("start " + std::to_string(round + 1));
        ASSERT_TRUE(session.start(std::make_unique<SilentHost>(), launch));
        EXPECT_NE(engine::Runtime::current().http(), nullptr) << "reports and downloads have no HTTP client";
        GameApplication* app = GameApplication::sharedApplication();
        ASSERT_NE(app, nullptr);
        EXPECT_NE(app->levelDatabase, nullptr) << "the level database was not opened from the asset pack";
        // The first-ad timer fires after 10 s unless the remote configuration says otherwise.
        ASSERT_TRUE(session.frames(11 * 60));
        EXPECT_TRUE(app->adsStarted);
        ASSERT_TRUE(session.keyReleased(engine::keys::back));
        ASSERT_TRUE(session.frames(1));
        EXPECT_NE(QuitPromoPanel::sharedManager(), nullptr);
        ASSERT_TRUE(session.stop());
        EXPECT_EQ(GameApplication::sharedApplication(), nullptr);
        EXPECT_EQ(QuitPromoPanel::sharedManager(), nullptr) << "the open quit panel outlived the game";
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

}  // namespace
}  // namespace host
