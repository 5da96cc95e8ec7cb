// Copying the shipped databases into the writable directory, and the faults it mends: torn
// or empty copies, unreadable copies kept for ever, updates that ship new levels.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/GameFixture.h"

namespace {

using gametest::fs::exists;

class Bootstrap : public gametest::GameTest {
protected:
    void start() {
        app.createEditableCopyOfDatabaseIfNeeded();
        app.createEditableCopyOfDatabaseBinaryIfNeeded();
        app.initializeDatabase();
    }
    std::string level() const { return writableDir + "Glyphtale.sqlite"; }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : gametest::fs::recursive_directory_iterator(writableDir))
            if (entry.path().string().find(".tmp") != std::string::npos) found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(Bootstrap, AFirstStartCopiesEverythingAndOpensTheLevels) {
    shipDatabases({{"LAND", "LAND", 0, "", ""}});
    settings().setInt("userDomainIdKey", 3);
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(capture.contains("DB already not in documents Glyphtale.sqlite"));
    EXPECT_TRUE(capture.contains("DB already not in documents scores.sqlite"));
    EXPECT_TRUE(exists(level()));
    EXPECT_TRUE(exists(writableDir + "scores.sqlite"));
    EXPECT_TRUE(exists(writableDir + "BinaryDatabase/scores-A.sqlite"));
    EXPECT_TRUE(exists(writableDir + "BinaryDatabase/scores.sqlite"));
    EXPECT_FALSE(exists(writableDir + "BinaryDatabase/scores-B.sqlite"));
    EXPECT_TRUE(leftovers().empty());
    ASSERT_NE(app.levelDatabase, nullptr);
    EXPECT_EQ(DBGTLevel::create(1)->finalWord, "LAND");
}

TEST_F(Bootstrap, LaterStartsKeepTheFoundWords) {
    shipDatabases({{"EXAT", "AXE", 0, "TAX,EAT", ""}});
    start();
    DBGTLevel::updateRow(1, "TAX");
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(capture.contains("DB already in documents Glyphtale.sqlite"));
    EXPECT_EQ(gametest::readColumn(level(), 1, "c1"), "TAX");

    gametest::fs::remove(level());
    start();
    EXPECT_EQ(gametest::readColumn(level(), 1, "c1"), "") << "a deleted copy comes back as shipped";
}

TEST_F(Bootstrap, NoRootHabitatCopyWhenTheLevelsAreAlreadyThere) {
    shipDatabases({{"LAND", "LAND", 0, "", ""}});
    start();
    gametest::fs::remove(writableDir + "scores.sqlite");
    start();
    EXPECT_FALSE(exists(writableDir + "scores.sqlite"));
}

TEST_F(Bootstrap, UserDomainsMapToTheirGroupLetter) {
    const std::pair<int, const char*> cases[] = {{1, "A"}, {3, "A"}, {2, "B"}, {4, "B"}};
    for (auto [domain, letter] : cases) {
        settings().setInt("userDomainIdKey", domain);
        EXPECT_EQ(app.getUserDomain(), letter) << domain;
    }
}

TEST_F(Bootstrap, AnUnreadableAssetMakesNoCopy) {
    engine::LogCapture capture;
    start();
    EXPECT_FALSE(exists(level())) << "an empty copy would be kept for ever";
    EXPECT_TRUE(capture.mentions("DB asset cannot be read Database/Glyphtale.sqlite"));
    EXPECT_EQ(app.levelDatabase, nullptr);
    EXPECT_TRUE(DBGTLevel::getAllLevelInfo().empty());
}

TEST_F(Bootstrap, AnUnreadableCopyIsMovedAsideAndReplaced) {
    shipDatabases({{"LAND", "LAND", 0, "", ""}});
    gametest::fs::create_directories(writableDir);
    std::ofstream(level(), std::ios::binary) << "this is not a database, but the player's file";
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(capture.mentions("Level database cannot be read, moved aside"));
    EXPECT_EQ(DBGTLevel::create(1)->finalWord, "LAND");
    bool keptAside = false;
    for (const auto& entry : gametest::fs::directory_iterator(writableDir))
        keptAside = keptAside || entry.path().filename().string().rfind("Glyphtale.sqlite.broken-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

TEST_F(Bootstrap, AnUpdateAppendsNewLevelsAndKeepsFoundWords) {
    shipDatabases({{"EXAT", "AXE", 0, "TAX,EAT", ""}, {"LAND", "LAND", 0, "", ""}});
    start();
    DBGTLevel::updateRow(1, "EAT");
    shipDatabases({{"EXAT", "AXE", 0, "TAX,EAT", ""}, {"LAND", "LAND", 0, "", ""}, {"TOSNE", "STONE", 0, "", ""}});
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(capture.contains("Level database updated: 1 levels added"));
    EXPECT_EQ(gametest::readColumn(level(), 3, "FinalWord"), "STONE");
    EXPECT_EQ(gametest::readColumn(level(), 1, "c1"), "EAT");
}

}  // namespace
