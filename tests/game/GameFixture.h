// GameFixture: a headless runtime with the game set up as every host sets it up (over a
// temporary asset folder and writable directory, with a recording fake host and audio that
// records what plays) and the application object — the base of the game's tests. It has no
// HTTP client unless a test asks for one: nothing leaves a unit test without a server to go to.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/HeadlessFixture.h"
#include "engine/core/Color.h"
#include "engine/services/FileSystem.h"
#include "engine/services/Image.h"
#include "engine/services/RecordingAudio.h"
#include "engine/services/SettingsStore.h"
#include "game/FakeHost.h"
#include "game/LevelDatabaseFixture.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/app/GameLaunch.h"
#include "game/puzzle/DBGTLevel.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

namespace gametest {

namespace fs = std::filesystem;

// HTTP with short timeouts, for the tests that talk to a loopback server.
inline engine::HttpOptions quickHttp(double seconds) {
    engine::HttpOptions options;
    options.connectTimeout = seconds;
    options.totalTimeout = seconds;
    return options;
}

class GameTest : public engine::testing::HeadlessTest {
protected:
    // `options` sets the runtime up (the frame size, for one).
    explicit GameTest(std::optional<engine::HttpOptions> http = std::nullopt,
                      const engine::RuntimeOptions& options = engine::testing::headlessOptions())
        : HeadlessTest(options) {
        fs::create_directories(assets() + "Database");
        writableDir = (root / "data").string() + "/";
        GameSetup setup;
        setup.assetRoots = {assets()};
        setup.dataDirectory = writableDir;
        setup.host = [this](engine::Runtime&) {
            auto fake = std::make_unique<FakeHost>();
            host = fake.get();
            return fake;
        };
        setup.http = http;
        GameLaunch::install(runtime, setup);
    }
    ~GameTest() override {
        runtime.director().setApplication(nullptr);
        DBGTLevel::clearCache();
    }

    // Launches the application as the engine does: start-up, then the one scene.
    void launch() { GameLaunch::launch(runtime, app); }

    // Puts the router layer on the scene, without the hand-over to the home screen it starts.
    GameHud* addRouter() {
        GameHud* hud = GameHud::create();
        hud->stopAllActions();
        scene->addChild(hud, 1);
        return hud;
    }

    // Puts in an audio backend that records what is played, and returns it.
    engine::RecordingAudio* recordAudio() {
        auto recorder = std::make_unique<engine::RecordingAudio>(runtime.clock());
        engine::RecordingAudio* kept = recorder.get();
        runtime.setAudio(std::move(recorder));
        return kept;
    }
    std::string assets() const { return (root / "assets").string() + "/"; }
    engine::SettingsStore& settings() { return *runtime.settings(); }
    // A second connection to the settings file: what the game would read back if it were
    // killed now (only flushed writes are there).
    std::unique_ptr<engine::SettingsStore> settingsOnDisk() const {
        return engine::SettingsStore::open(writableDir + "settings.sqlite");
    }
    void writeAsset(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(assets() + path).parent_path());
        std::ofstream(assets() + path, std::ios::binary) << bytes;
    }
    // A width × height PNG file of one colour: a picture with a real size to lay out and tap.
    static std::string png(int width, int height, engine::Color4 color = {200, 200, 200, 200}) {
        engine::Bytes bytes = engine::encodePng(engine::testing::filledImage(width, height, color));
        return std::string(bytes.begin(), bytes.end());
    }
    // The shipped databases: the level rows given and the habitat files.
    void shipDatabases(const std::vector<LevelRow>& rows) { gametest::shipDatabases(root / "assets", rows); }

    engine::testing::TemporaryFolder folder{"tello-game"};
    fs::path root = folder.path();
    std::string writableDir;
    FakeHost* host = nullptr;
    GameApplication app;
};

}  // namespace gametest
