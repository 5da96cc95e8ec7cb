// LevelDatabaseFixture: a small level database in a temporary file, opened as the
// application's level database, and the databases an asset pack ships.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/app/GameApplication.h"
#include "game/puzzle/DBGTLevel.h"

namespace gametest {

struct LevelRow {
    std::string letters, finalWord;
    int start;
    std::string otherWords, c1;
};

// Writes a level table of 14 columns with the rows given (LevelId 1, 2, …).
inline void writeLevelDatabase(const std::string& path, const std::vector<LevelRow>& rows) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE LevelInfo (LevelId INTEGER PRIMARY KEY, Letters TEXT, FinalWord TEXT, "
                           "Start INTEGER, OtherWords TEXT, c1 TEXT, s1 TEXT, s2 TEXT, s3 TEXT, s4 TEXT, s5 TEXT, "
                           "s6 TEXT, s7 TEXT, s8 TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO LevelInfo VALUES (?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '')", -1,
                       &insert, nullptr);
    int id = 1;
    for (const LevelRow& row : rows) {
        sqlite3_bind_int(insert, 1, id++);
        sqlite3_bind_text(insert, 2, row.letters.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, row.finalWord.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, row.start);
        sqlite3_bind_text(insert, 5, row.otherWords.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, row.c1.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// The databases an asset pack ships, in its folder `assets`: the level database with the rows
// given and the (empty) habitat files.
inline void shipDatabases(const std::filesystem::path& assets, const std::vector<LevelRow>& rows) {
    const std::filesystem::path folder = assets / "Database";
    std::filesystem::create_directories(folder);
    writeLevelDatabase((folder / "Glyphtale.sqlite").string(), rows);
    for (const char* name : {"scores.sqlite", "scores-A.sqlite", "scores-B.sqlite"}) std::ofstream(folder / name);
}

// Reads one text column of one row straight from the file.
inline std::string readColumn(const std::string& path, int levelId, const char* column) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string sql = std::string("SELECT ") + column + " FROM LevelInfo WHERE LevelId=?";
    sqlite3_stmt* statement = nullptr;
    std::string value = "<no row>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(statement, 1, levelId);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

}  // namespace gametest
