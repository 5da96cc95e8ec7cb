// The level record: reading rows by id, the defaults, the cached list, recording found words.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "game/LevelDatabaseFixture.h"

namespace {

// Runs the level record against a real SQLite file with three rows, written anew for each test.
// Records are read through the connection held by the game application, either one by one by id or
// as a list that is cached after its first reading. That cache and the prepared row query are
// shared beyond a single record, so the tests clear or release them whenever they change the file
// or the connection.
class LevelStore : public engine::testing::HeadlessTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from writing to the same
        // file.
        path = ::testing::TempDir() + "levels-" + std::to_string(::getpid()) + ".sqlite";
        gametest::writeLevelDatabase(
            path,
            {{"LAND", "LAND", 0, "", ""}, {"HITNK", "THINK", 1, "", ""}, {"EXAT", "AXE", 0, "TAX,EAT,TEA,ATE", ""}});
        ASSERT_EQ(sqlite3_open(path.c_str(), &app.levelDatabase), SQLITE_OK);
        // The cached list is static and would otherwise still hold the rows of an earlier test.
        DBGTLevel::clearCache();
    }
    void TearDown() override {
        DBGTLevel::clearCache();
        std::remove(path.c_str());
    }
    // The record functions are given no connection; they read from whichever one this object's
    // levelDatabase holds, so a test switches files by assigning that member.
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

// Neither 0 nor 99 is an id in the file. The record then falls back to a playable level, and its
// levelId of 0 tells it from a stored row; c1 is "0" here, while a stored row without found words
// has an empty c1.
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

// The first word is written without a comma and later ones are joined with one, so the column can
// be split again at the commas.
TEST_F(LevelStore, FoundWordsAreAppendedToC1InTheFile) {
    DBGTLevel::updateRow(3, "TAX");
    EXPECT_EQ(gametest::readColumn(path, 3, "c1"), "TAX");
    DBGTLevel::updateRow(3, "EAT");
    EXPECT_EQ(gametest::readColumn(path, 3, "c1"), "TAX,EAT");
    EXPECT_EQ(gametest::readColumn(path, 2, "c1"), "") << "other rows untouched";
}

// The row query stays prepared between reads; it must follow the connection the game reads
// from, and let that connection close.
TEST_F(LevelStore, RowsAreReadFromTheConnectionOfTheMomentAndItStillCloses) {
    // This first read leaves the row query prepared, which the rest of the test depends on.
    EXPECT_EQ(DBGTLevel::create(3)->letters, "EXAT");
    DBGTLevel::updateRow(3, "TAX");
    EXPECT_EQ(DBGTLevel::create(3)->c1, "TAX") << "a write between two reads is seen by the second";

    const std::string otherPath = path + ".other";
    gametest::writeLevelDatabase(otherPath, {{"OUYB", "YOU", 0, "BUY", ""}, {"LAND", "LAND", 0, "", ""}});
    // The old handle is kept so that it can be closed after the game has moved on to the new one.
    sqlite3* first = app.levelDatabase;
    ASSERT_EQ(sqlite3_open(otherPath.c_str(), &app.levelDatabase), SQLITE_OK);
    EXPECT_EQ(DBGTLevel::create(1)->letters, "OUYB") << "read from the connection the game holds now";
    // sqlite3_close answers SQLITE_BUSY while a statement is still prepared on the connection, so
    // SQLITE_OK proves that the query was finalized when the read moved to the other file.
    EXPECT_EQ(sqlite3_close(first), SQLITE_OK) << "nothing left prepared on the connection no longer read";

    DBGTLevel::releaseStatements();
    // Given a null statement, sqlite3_next_stmt returns the connection's first prepared one; null
    // means that none is left.
    EXPECT_EQ(sqlite3_next_stmt(app.levelDatabase, nullptr), nullptr);
    EXPECT_EQ(sqlite3_close(app.levelDatabase), SQLITE_OK);
    // The handle is closed by now, so the application must not keep pointing to it.
    app.levelDatabase = nullptr;
    std::remove(otherPath.c_str());
}

TEST_F(LevelStore, TheListIsReadOnceInTableOrder) {
    engine::LogCapture capture;
    auto& levels = DBGTLevel::getAllLevelInfo();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1]->finalWord, "THINK");
    EXPECT_EQ(levels[1]->start, 1);
    EXPECT_TRUE(capture.contains("Database level opening"));
    DBGTLevel::updateRow(1, "AND");
    // The same address means that the list was not built a second time.
    EXPECT_EQ(&DBGTLevel::getAllLevelInfo(), &levels);
    // The file now holds AND for this row, but only a list read after clearCache would show it.
    EXPECT_EQ(DBGTLevel::getAllLevelInfo()[0]->c1, "") << "cached records keep the values read at first";
}

// The list holds, in table order, each id's record as `create` (id) reads it, with its log
// lines; also where an id is not the table's key (a repeated id reads as its first row).
TEST_F(LevelStore, TheListHoldsEachIdsRecordWithItsLogLines) {
    struct Layout {
        const char* name;
        const char* schema;
        // In the second layout the id 3 belongs to rows 1 and 3. Looking it up finds EXAT both
        // times, so the last entry of the list is EXAT although its own row says OUYB.
        std::vector<int> ids;
    };
    const std::vector<Layout> layouts{
        {"id as the key", "LevelId INTEGER PRIMARY KEY", {1, 2, 3}},
        {"id as a plain column, repeated", "LevelId INTEGER", {1, 3, 2, 3}},
    };
    const char* rows[][3] = {
        {"LAND", "LAND", ""}, {"EXAT", "AXE", "TAX,EAT"}, {"HITNK", "THINK", ""}, {"OUYB", "YOU", "BUY"}};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // The statements go before the connection, because sqlite3_close refuses to close while
        // one is prepared.
        DBGTLevel::releaseStatements();
        sqlite3_close(app.levelDatabase);
        // Without removing the old file, CREATE TABLE would fail on the table that is already
        // there.
        std::remove(path.c_str());
        ASSERT_EQ(sqlite3_open(path.c_str(), &app.levelDatabase), SQLITE_OK);
        const std::string create = std::string("CREATE TABLE LevelInfo (") + layout.schema +
                                   ", Letters TEXT, FinalWord TEXT, Start INTEGER, OtherWords TEXT, c1 TEXT, s1 TEXT, "
                                   "s2 TEXT, s3 TEXT, s4 TEXT, s5 TEXT, s6 TEXT, s7 TEXT, s8 TEXT)";
        ASSERT_EQ(sqlite3_exec(app.levelDatabase, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        for (std::size_t i = 0; i < layout.ids.size(); ++i) {
            const std::string insert = "INSERT INTO LevelInfo VALUES (" + std::to_string(layout.ids[i]) + ", '" +
                                       rows[i][0] + "', '" + rows[i][1] + "', 0, '" + rows[i][2] +
                                       "', '', '', '', '', '', '', '', '', '')";
            ASSERT_EQ(sqlite3_exec(app.levelDatabase, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Otherwise the second layout would be compared with the list cached for the first.
        DBGTLevel::clearCache();

        engine::LogCapture capture;
        const auto& levels = DBGTLevel::getAllLevelInfo();
        ASSERT_EQ(levels.size(), layout.ids.size());
        // One opening line is followed by two lines for each row, which makes 7 lines for three
        // rows and 9 for four.
        std::vector<std::string> expectedLines{"Database level opening"};
        for (std::size_t i = 0; i < levels.size(); ++i) {
            // These reads write log lines too, but after those of the list, so they fall behind
            // the part compared below.
            auto byId = DBGTLevel::create(layout.ids[i]);
            EXPECT_EQ(levels[i]->levelId, layout.ids[i]);
            EXPECT_EQ(levels[i]->letters, byId->letters) << "row " << i;
            EXPECT_EQ(levels[i]->finalWord, byId->finalWord) << "row " << i;
            EXPECT_EQ(levels[i]->otherWords, byId->otherWords) << "row " << i;
            expectedLines.push_back("Level: " + std::to_string(byId->levelId) + " letters: " + byId->letters +
                                    " final: " + byId->finalWord + " start: 0 other: " + byId->otherWords);
            expectedLines.push_back("Database level info is got");
        }
        // Only as many lines as expected are taken; the minimum keeps the range inside the log
        // when fewer were written, and the comparison then fails without reading past the end.
        std::vector<std::string> lines(capture.lines().begin(),
                                       capture.lines().begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                     capture.lines().size(), expectedLines.size())));
        EXPECT_EQ(lines, expectedLines);
    }
    // The cache still holds the second layout here, where index 3 is the repeated id.
    EXPECT_EQ(DBGTLevel::getAllLevelInfo()[3]->letters, "EXAT") << "the repeated id reads as its first row";
}

TEST_F(LevelStore, AFailingQueryGivesAnEmptyListAndALogLine) {
    // The query is released and the connection closed before the pointer is set to null, so the
    // list is requested with no database at all. The result has to be an empty list and a log
    // line, which lets a caller go on without levels.
    DBGTLevel::releaseStatements();
    sqlite3_close(app.levelDatabase);
    app.levelDatabase = nullptr;
    engine::LogCapture capture;
    EXPECT_TRUE(DBGTLevel::getAllLevelInfo().empty());
    EXPECT_TRUE(capture.contains("Database level error"));
}

}  // namespace
