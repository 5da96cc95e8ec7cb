// DBGTLevel.cpp: reading and updating level rows, all with bound parameters.
#include "game/puzzle/DBGTLevel.h"

#include "engine/core/Log.h"
#include "game/app/GameApplication.h"

namespace {

// The list hands out plain pointers; this owner frees the records when the cache is cleared
// and when the process ends.
struct Cache {
    std::vector<DBGTLevel*> levels;
    ~Cache() {
        for (DBGTLevel* level : levels) delete level;
    }
};

std::vector<DBGTLevel*>& cache() {
    static Cache owner;
    return owner.levels;
}

std::string textColumn(sqlite3_stmt* statement, int column) {
    return GameApplication::convertCharToString(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

}  // namespace

sqlite3* DBGTLevel::database() {
    GameApplication* app = GameApplication::sharedApplication();
    return app ? app->levelDatabase : nullptr;
}

std::unique_ptr<DBGTLevel> DBGTLevel::create() {
    auto record = std::make_unique<DBGTLevel>();
    record->init();
    return record;
}

std::unique_ptr<DBGTLevel> DBGTLevel::create(int levelId) {
    auto record = std::make_unique<DBGTLevel>();
    record->init(levelId);
    return record;
}

bool DBGTLevel::init() {
    setDefaultValue();
    return true;
}

bool DBGTLevel::init(int id) {
    sqlite3_stmt* statement = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(database(), "SELECT * FROM LevelInfo WHERE LevelId=?", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int(statement, 1, id);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            getDataFromStatement(statement);
            found = true;
        }
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    if (!found) setDefaultValue();
    return true;
}

void DBGTLevel::getDataFromStatement(sqlite3_stmt* statement) {
    levelId = sqlite3_column_int(statement, 0);
    letters = textColumn(statement, 1);
    finalWord = textColumn(statement, 2);
    start = sqlite3_column_int(statement, 3);
    otherWords = textColumn(statement, 4);
    c1 = textColumn(statement, 5);
    int columns = sqlite3_column_count(statement);
    for (int i = 0; i < 8; ++i) spare[i] = 6 + i < columns ? textColumn(statement, 6 + i) : std::string{};
    engine::log("Level: %d letters: %s final: %s start: %d other: %s\n", levelId, letters.c_str(), finalWord.c_str(),
                start, otherWords.c_str());
}

void DBGTLevel::setDefaultValue() {
    levelId = 0;
    letters = "SEONT";
    finalWord = "STONE";
    start = 0;
    otherWords.clear();
    c1 = "0";
    for (std::string& s : spare) s = "0";
}

std::vector<DBGTLevel*>& DBGTLevel::getAllLevelInfo() {
    std::vector<DBGTLevel*>& levels = cache();
    if (!levels.empty()) return levels;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database(), "select LevelId from LevelInfo", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        engine::log("Database level error");
        return levels;
    }
    engine::log("Database level opening");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        levels.push_back(create(sqlite3_column_int(statement, 0)).release());
        engine::log("Database level info is got");
    }
    sqlite3_reset(statement);
    sqlite3_finalize(statement);
    return levels;
}

void DBGTLevel::updateRow(int id, const std::string& word) {
    auto record = create(id);
    std::string value = record->c1.empty() ? word : record->c1 + "," + word;
    engine::log("Update value %s\n", word.c_str());
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database(), "UPDATE LevelInfo SET c1=? WHERE LevelId=?", -1, &statement, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(statement, 1, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, id);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

void DBGTLevel::clearCache() {
    for (DBGTLevel* level : cache()) delete level;
    cache().clear();
}
