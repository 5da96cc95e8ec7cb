// Copying the shipped databases into the writable directory, and the faults it mends: torn
// or empty copies, unreadable copies kept for ever, updates that ship new levels.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "game/GameFixture.h"

namespace {

using gametest::fs::exists;

class Bootstrap : public gametest::GameTest {
protected:
    // Both copy steps must run before initializeDatabase(), which opens the copy in the writable
    // directory and not the shipped asset. Calling start() again in a test plays a later launch
    // over the files that the last one left.
    void start() {
        app.createEditableCopyOfDatabaseIfNeeded();
        app.createEditableCopyOfDatabaseBinaryIfNeeded();
        app.initializeDatabase();
    }
    std::string level() const { return writableDir + "Glyphtale.sqlite"; }
    // Searches the subfolders as well, since copies are also made in BinaryDatabase.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : gametest::fs::recursive_directory_iterator(writableDir))
            if (entry.path().string().find(".tmp") != std::string::npos) found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(Bootstrap, AFirstStartCopiesEverythingAndOpensTheLevels) {
    shipDatabases({{"LAND", "LAND", 0, "", ""}});
    // Domain 3 belongs to group A, so scores-A.sqlite is copied and scores-B.sqlite must be
    // absent.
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
    // Stores the found word in column c1 of the player's copy, which the second start must leave
    // alone.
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
    // The scores copy in the root is made only along with a first copy of the levels. With the
    // levels still there, the deleted file does not come back.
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
    // No databases were shipped in this test, so the asset cannot be read. Nothing may be created
    // in its place, because a later start would take an existing file for a finished copy.
    start();
    EXPECT_FALSE(exists(level())) << "an empty copy would be kept for ever";
    EXPECT_TRUE(capture.mentions("DB asset cannot be read Database/Glyphtale.sqlite"));
    EXPECT_EQ(app.levelDatabase, nullptr);
    // Reading levels without an open database gives an empty list and does not crash.
    EXPECT_TRUE(DBGTLevel::getAllLevelInfo().empty());
}

TEST_F(Bootstrap, AnUnreadableCopyIsMovedAsideAndReplaced) {
    shipDatabases({{"LAND", "LAND", 0, "", ""}});
    gametest::fs::create_directories(writableDir);
    // The file exists, so the copy step leaves it in place, and the fault comes to light only when
    // the database is opened.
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
    // The first two rows are the same as before and the third is new, so exactly 3 - 2 = 1 level
    // is added, while the word found in row 1 stays.
    shipDatabases({{"EXAT", "AXE", 0, "TAX,EAT", ""}, {"LAND", "LAND", 0, "", ""}, {"TOSNE", "STONE", 0, "", ""}});
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(capture.contains("Level database updated: 1 levels added"));
    EXPECT_EQ(gametest::readColumn(level(), 3, "FinalWord"), "STONE");
    EXPECT_EQ(gametest::readColumn(level(), 1, "c1"), "EAT");
}

// Every row of a level database file as "letters final start other words c1", by LevelId.
std::vector<std::string> rowsOf(const std::string& path) {
    // Opens its own read-only connection, so looking at a file cannot change it. If the file can't
    // be opened or queried the list is empty, which is why callers check its size before they
    // index it. In SQL, joining with a NULL gives NULL, so each row needs a value in all five
    // columns.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT Letters || ' ' || FinalWord || ' ' || Start || ' ' || OtherWords || ' ' || c1 "
                           "FROM LevelInfo ORDER BY LevelId",
                           -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // The statement has to go first, as SQLite won't close a connection with an unfinished one.
    // Finalizing a null statement, left by a failed open, does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// A player of the 200-level pack that the game shipped before, with words found on the way,
// gets the shipped pack of today.
TEST_F(Bootstrap, AnUpdateFromTheEarlierPackKeepsEveryFoundWordAndGainsTheNewRows) {
    // Provides the other databases that start() copies. The level file it writes is then replaced
    // by the real pack through ship().
    shipDatabases({});
    auto ship = [&](const char* pack) {
        gametest::fs::copy_file(pack, assets() + "Database/Glyphtale.sqlite",
                                gametest::fs::copy_options::overwrite_existing);
    };
    ship(TELLO_EARLIER_LEVEL_DATABASE);
    start();
    std::map<int, std::string> found;
    // Rows from near the beginning to the very last of the 200, so that a mistake at the border to
    // the new rows would show.
    for (int id : {3, 14, 60, 156, 200}) {
        std::vector<std::string> others =
            GameApplication::componentsSeparatedByString(DBGTLevel::create(id)->otherWords, ",");
        ASSERT_GE(others.size(), 2u) << id;
        DBGTLevel::updateRow(id, others[0]);
        DBGTLevel::updateRow(id, others[1]);
        // Found words are kept in the order they were found, joined by commas.
        found[id] = others[0] + "," + others[1];
    }
    // Taken after the words are stored and before the update, so played is what the first 200 rows
    // must still look like afterwards.
    const std::vector<std::string> played = rowsOf(level()), earlier = rowsOf(TELLO_EARLIER_LEVEL_DATABASE),
                                   shipped = rowsOf(TELLO_LEVEL_DATABASE);
    ASSERT_EQ(played.size(), 200u);
    ASSERT_GE(shipped.size(), 1000u);

    ship(TELLO_LEVEL_DATABASE);
    // Drops the levels read from the earlier pack, so that later reads go to the updated file.
    DBGTLevel::clearCache();
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(capture.contains("Level database updated: " + std::to_string(shipped.size() - 200) + " levels added"));
    EXPECT_EQ(DBGTLevel::getAllLevelInfo().size(), shipped.size());
    for (const auto& [id, words] : found) EXPECT_EQ(gametest::readColumn(level(), id, "c1"), words) << id;
    const std::vector<std::string> updated = rowsOf(level());
    ASSERT_EQ(updated.size(), shipped.size());
    // The player's 200 rows are compared with their state before the update, not with the new
    // pack: an update only appends and never rewrites a row. With 1000 shipped rows, for example,
    // 800 would be added.
    for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(updated[i], played[i]) << "the player's row " << i + 1;
    for (std::size_t i = 200; i < shipped.size(); ++i) EXPECT_EQ(updated[i], shipped[i]) << "the new row " << i + 1;
    // Guards the test itself: if updateRow() had stored nothing, the comparisons above would prove
    // little.
    EXPECT_NE(earlier, played) << "the found words are in the player's copy";

    DBGTLevel::clearCache();
    start();
    EXPECT_EQ(rowsOf(level()), updated) << "a later start adds nothing more";
}

}  // namespace
