// Secrets and outside text: the attribution key and the ad unit ids never reach a log line
// while the game starts and loads its first ads, a refused download logs no URL query, a
// found word holding SQL is stored as it came, and a level database linked to a file outside
// the data folder is set aside, never written through.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/services/HttpClient.h"
#include "game/LevelDatabaseFixture.h"
#include "game/app/Constants.h"
#include "game/puzzle/DBGTLevel.h"
#include "robustness/RobustFixture.h"
#include "support/TemporaryFolder.h"

namespace robust {
namespace {

// The deployment's secrets: the attribution key and every ad unit id.
std::vector<std::string> deploymentSecrets() {
    nlohmann::json deployment =
        nlohmann::json::parse(readFile(std::string(TELLO_ASSET_DIR) + "/Config/deployment.json"));
    std::vector<std::string> secrets;
    for (const auto& [key, value] : deployment.items()) {
        bool secret =
            key == "tenjinApiKey" || key == "adMobAppId" || key == "sparePlacement" || key.rfind("adUnit", 0) == 0;
        if (secret && value.is_string() && !value.get<std::string>().empty())
            secrets.push_back(value.get<std::string>());
    }
    return secrets;
}

class Secrets : public GameRun {};

TEST_F(Secrets, StayOutOfTheLogThroughAStartAndTheFirstAds) {
    const std::vector<std::string> secrets = deploymentSecrets();
    ASSERT_GT(secrets.size(), 10u);
    settings().setBool(storeKeys::initForFirstTime, false);
    engine::LogCapture capture;
    start();
    driver.seconds(20);  // past the first-ad timer: the ad sources are asked for their ads

    bool handedToTheHost = false;
    for (const gametest::HostCall& call : host->calls)
        for (const engine::HostValue& arg : call.args)
            if (const auto* text = std::get_if<std::string>(&arg))
                for (const std::string& secret : secrets) handedToTheHost = handedToTheHost || *text == secret;
    EXPECT_TRUE(handedToTheHost) << "the ids were in play";
    for (const std::string& line : capture.lines())
        for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(Secrets, ARefusedDownloadLogsNoQuery) {
    engine::HttpClient http(runtime.mainQueue());
    engine::LogCapture capture;
    EXPECT_FALSE(http.download("http://127.0.0.1:9/file?udid=device-secret-7", writableDir, "../outside", {}, {}));
    EXPECT_FALSE(http.download("http://127.0.0.1:9/file?udid=device-secret-7", "", "inside", {}, {}));
    ASSERT_EQ(capture.lines().size(), 2u);
    for (const std::string& line : capture.lines()) {
        EXPECT_NE(line.find("refused"), std::string::npos) << line;
        EXPECT_EQ(line.find("device-secret-7"), std::string::npos) << line;
    }
}

TEST_F(Secrets, AFoundWordHoldingSqlIsStoredAsItCame) {
    fs::remove(writableDir + "Glyphtale.sqlite");
    {
        engine::LogCapture quiet;
        app.createEditableCopyOfDatabaseIfNeeded();
        app.initializeDatabase();
    }
    engine::LogCapture quiet;
    const std::size_t levels = DBGTLevel::getAllLevelInfo().size();
    ASSERT_GT(levels, 0u);
    const std::string word = "TAN'); DROP TABLE LevelInfo; --";
    DBGTLevel::updateRow(1, word);
    DBGTLevel::updateRow(1, "A\"B");
    EXPECT_EQ(gametest::readColumn(writableDir + "Glyphtale.sqlite", 1, "c1"), word + ",A\"B");
    DBGTLevel::clearCache();
    EXPECT_EQ(DBGTLevel::getAllLevelInfo().size(), levels) << "the table is all there";
}

TEST_F(GameRun, ALevelDatabaseLinkedOutsideIsSetAsideNotWrittenThrough) {
    engine::testing::TemporaryFolder outside{"tello-outside"};
    const std::string victim = outside.at("their.sqlite");
    writeFile(victim, readFile(std::string(TELLO_ASSET_DIR) + "/Database/Glyphtale.sqlite"));
    fs::create_symlink(victim, writableDir + "Glyphtale.sqlite");
    const std::string before = readFile(victim);
    settings().setBool(storeKeys::initForFirstTime, false);

    engine::LogCapture capture;
    start();
    ASSERT_TRUE(homeScreenShown());
    DBGTLevel::updateRow(1, "TAN");

    EXPECT_EQ(readFile(victim), before) << "written through the link";
    EXPECT_TRUE(capture.mentions("Level database is a link, moved aside to")) << "no log line";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(writableDir + "Glyphtale.sqlite")));
    EXPECT_EQ(gametest::readColumn(writableDir + "Glyphtale.sqlite", 1, "c1"), "TAN");
    const std::vector<std::string> aside = writableFilesStartingWith("Glyphtale.sqlite.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(writableDir + aside[0]))) << "the link itself is kept aside";
}

}  // namespace
}  // namespace robust
