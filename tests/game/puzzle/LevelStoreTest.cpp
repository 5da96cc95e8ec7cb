// The level record: reading rows by id, the defaults, the cached list, recording found words.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "game/LevelDatabaseFixture.h"

namespace {

class LevelStore : public engine::testing::HeadlessTest {
protected:
    void SetUp() override {
        path = ::testing::TempDir() + "levels-" + std::to_string(::getpid()) + ".sqlite";
        gametest::writeLevelDatabase(path, {{"LAND", "LAND", 0, "", ""},
                                            {"HITNK", "THINK", 1, "", ""},
                                            {"EXAT", "AXE", 0, "TAX,EAT,TEA,ATE", ""}});
        ASSERT_EQ(sqlite3_open(path.c_str(), &app.levelDatabase), SQLITE_OK);
        DBGTLevel::clearCache();
    }
    void TearDown() override {
        DBGTLevel::clearCache();
        std::remove(path.c_str());
    }
    GameApplication app;
    std::string path;
};

TEST_F(LevelStore, ReadsARowByIdAndLogsIt) {
    engine::LogCapture capture;
    auto level = DBGTLevel::create(3);
    EXPECT_EQ(level->levelId, 3);
    EXPECT_EQ(level->letters, "EXAT");
    EXPECT_EQ(level->finalWord, "AXE");
    EXPECT_EQ(level->otherWords, "TAX,EAT,TEA,ATE");
    EXPECT_EQ(level->c1, "");
    EXPECT_TRUE(capture.contains("Level: 3 letters: EXAT final: AXE start: 0 other: TAX,EAT,TEA,ATE"));
}

TEST_F(LevelStore, AMissingRowGivesTheDefaults) {
    for (int id : {0, 99}) {
        auto level = DBGTLevel::create(id);
        EXPECT_EQ(level->levelId, 0);
        EXPECT_EQ(level->letters, "SEONT");
        EXPECT_EQ(level->finalWord, "STONE");
        EXPECT_EQ(level->start, 0);
        EXPECT_EQ(level->otherWords, "");
        EXPECT_EQ(level->c1, "0");
    }
}

TEST_F(LevelStore, FoundWordsAreAppendedToC1InTheFile) {
    DBGTLevel::updateRow(3, "TAX");
    EXPECT_EQ(gametest::readColumn(path, 3, "c1"), "TAX");
    DBGTLevel::updateRow(3, "EAT");
    EXPECT_EQ(gametest::readColumn(path, 3, "c1"), "TAX,EAT");
    EXPECT_EQ(gametest::readColumn(path, 2, "c1"), "") << "other rows untouched";
}

TEST_F(LevelStore, TheListIsReadOnceInTableOrder) {
    engine::LogCapture capture;
    auto& levels = DBGTLevel::getAllLevelInfo();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1]->finalWord, "THINK");
    EXPECT_EQ(levels[1]->start, 1);
    EXPECT_TRUE(capture.contains("Database level opening"));
    DBGTLevel::updateRow(1, "AND");
    EXPECT_EQ(&DBGTLevel::getAllLevelInfo(), &levels);
    EXPECT_EQ(DBGTLevel::getAllLevelInfo()[0]->c1, "") << "cached records keep the values read at first";
}

TEST_F(LevelStore, AFailingQueryGivesAnEmptyListAndALogLine) {
    sqlite3_close(app.levelDatabase);
    app.levelDatabase = nullptr;
    engine::LogCapture capture;
    EXPECT_TRUE(DBGTLevel::getAllLevelInfo().empty());
    EXPECT_TRUE(capture.contains("Database level error"));
}

}  // namespace
