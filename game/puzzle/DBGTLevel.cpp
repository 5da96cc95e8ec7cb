// DBGTLevel.cpp: reading and updating level rows, all with bound parameters.
#include "game/puzzle/DBGTLevel.h"

#include <string_view>

#include "engine/core/Log.h"
#include "game/app/GameApplication.h"
#include "game/puzzle/Rules.h"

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

constexpr const char* rowQuery = "SELECT * FROM LevelInfo WHERE LevelId=?";

// The row query stays prepared on the connection it was prepared on: preparing it costs about
// ten times reading the row, and a formed word is judged against its stored row in the frame
// it is formed in. Main thread only, like the level database.
struct PreparedRowQuery {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
};

PreparedRowQuery& preparedRowQuery() {
    static PreparedRowQuery prepared;
    return prepared;
}

// The row query on `db`, prepared at its first use there; nothing when it cannot be prepared.
sqlite3_stmt* rowStatement(sqlite3* db) {
    PreparedRowQuery& prepared = preparedRowQuery();
    if (prepared.statement && prepared.db == db) return prepared.statement;
    DBGTLevel::releaseStatements();
    if (db && sqlite3_prepare_v2(db, rowQuery, -1, &prepared.statement, nullptr) == SQLITE_OK) {
        prepared.db = db;
    } else {
        sqlite3_finalize(prepared.statement);
        prepared.statement = nullptr;
    }
    return prepared.statement;
}

std::string textColumn(sqlite3_stmt* statement, int column) {
    return GameApplication::convertCharToString(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// A text column as it lies in the statement, not copied (NULL reads as empty).
std::string_view columnView(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view{};
}

// Whether one scan of the table reads every record as `create` (id) would: LevelId alone is
// the table's INTEGER primary key and the table has no index, so the id list and the scan walk
// one b-tree in one order and every id names its own row. Otherwise each id is looked up.
bool scanReadsRecordsById(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int keyColumns = 0;
    bool idIsKey = false;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('LevelInfo')", -1, &statement, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_int(statement, 2) == 0) continue;
            ++keyColumns;
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            idIsKey = name && type && sqlite3_stricmp(name, "LevelId") == 0 && sqlite3_stricmp(type, "INTEGER") == 0;
        }
    }
    sqlite3_finalize(statement);
    if (keyColumns != 1 || !idIsKey) return false;
    int indexes = -1;
    statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_index_list('LevelInfo')", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        indexes = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return indexes == 0;
}

// Reads the row of `id` through the prepared row query into `record` (the defaults when
// there is no such row), leaving the statement reset for the next id.
void readRow(DBGTLevel& record, sqlite3_stmt* byId, int id) {
    bool found = false;
    if (byId) {
        sqlite3_bind_int(byId, 1, id);
        if (sqlite3_step(byId) == SQLITE_ROW) {
            record.getDataFromStatement(byId);
            found = true;
        }
        sqlite3_reset(byId);
    }
    if (!found) record.setDefaultValue();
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
    readRow(*this, rowStatement(database()), id);
    return true;
}

void DBGTLevel::getDataFromStatement(sqlite3_stmt* statement) {
    levelId = sqlite3_column_int(statement, 0);
    start = sqlite3_column_int(statement, 3);
    const std::string problem = rules::rowProblem(columnView(statement, 1), columnView(statement, 2),
                                                  columnView(statement, 4), columnView(statement, 5));
    playable = problem.empty();
    if (!playable) {
        engine::log("Level %d refused: %s\n", levelId, problem.c_str());
        letters.clear();
        finalWord.clear();
        otherWords.clear();
        c1.clear();
        for (std::string& s : spare) s.clear();
        return;
    }
    letters = textColumn(statement, 1);
    finalWord = textColumn(statement, 2);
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
    playable = true;
}

std::vector<DBGTLevel*>& DBGTLevel::getAllLevelInfo() {
    std::vector<DBGTLevel*>& levels = cache();
    if (!levels.empty()) return levels;
    // Every id of the list is read as `create` (id) reads it: straight from the list's own rows
    // when they are those records, else through one row query prepared once and rebound for
    // every id (preparing it per row cost ten times the reading, a lookup per row twice).
    const bool scan = scanReadsRecordsById(database());
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database(), scan ? "SELECT * FROM LevelInfo" : "select LevelId from LevelInfo", -1,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        engine::log("Database level error");
        return levels;
    }
    engine::log("Database level opening");
    sqlite3_stmt* byId = scan ? nullptr : rowStatement(database());
    while (sqlite3_step(statement) == SQLITE_ROW) {
        auto record = std::make_unique<DBGTLevel>();
        if (scan) {
            record->getDataFromStatement(statement);
        } else {
            readRow(*record, byId, sqlite3_column_int(statement, 0));
        }
        levels.push_back(record.release());
        engine::log("Database level info is got");
    }
    sqlite3_reset(statement);
    sqlite3_finalize(statement);
    return levels;
}

void DBGTLevel::updateRow(int id, const std::string& word) {
    // The record is read as before (with its log line), but the new list is made by SQLite from
    // the stored one in the same statement, so a read that failed can never overwrite the words.
    create(id);
    engine::log("Update value %s\n", word.c_str());
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "UPDATE LevelInfo SET c1 = CASE WHEN c1 IS NULL OR c1 = '' THEN ?1 ELSE c1 || ',' || ?1 END WHERE LevelId=?2";
    if (sqlite3_prepare_v2(database(), sql, -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, word.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, id);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}

void DBGTLevel::releaseStatements() {
    PreparedRowQuery& prepared = preparedRowQuery();
    sqlite3_finalize(prepared.statement);
    prepared = {};
}

void DBGTLevel::clearCache() {
    for (DBGTLevel* level : cache()) delete level;
    cache().clear();
}
