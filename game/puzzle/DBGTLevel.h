// DBGTLevel: one row of the level table "LevelInfo" — letters, final word, start letters,
// other words and the words found so far ("c1") — and the cached list of all levels.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

class DBGTLevel {
public:
    // A record with the default values.
    static std::unique_ptr<DBGTLevel> create();
    // The record of a level id, or the default values when there is no such row.
    static std::unique_ptr<DBGTLevel> create(int levelId);
    virtual ~DBGTLevel() = default;
    virtual bool init();
    virtual bool init(int levelId);

    // Copies the row's columns. A row beyond what a level can show (see rules::rowProblem) is
    // refused with a log line: its texts stay empty and `playable` is false.
    void getDataFromStatement(sqlite3_stmt* statement);
    void setDefaultValue();

    // Every level in table order, read once and kept for the rest of the run.
    static std::vector<DBGTLevel*>& getAllLevelInfo();
    // Appends a found word to the row's "c1".
    static void updateRow(int levelId, const std::string& word);
    // The connection the records read from (the application's level database).
    static sqlite3* database();
    // Forgets the cached list (tests, and a database that was replaced).
    static void clearCache();
    // Finalises the row query kept prepared on the level database; called before that
    // connection closes (a connection with a statement left open does not close).
    static void releaseStatements();

    int levelId = 0;
    std::string letters = "SEONT";
    std::string finalWord = "STONE";
    int start = 0;
    std::string otherWords;
    std::string c1 = "0";
    std::string spare[8] = {"0", "0", "0", "0", "0", "0", "0", "0"};
    bool playable = true;
};
