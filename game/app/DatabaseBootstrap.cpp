// DatabaseBootstrap.cpp: copying the shipped databases into the writable directory and
// opening them. The level database is copied once and then kept, as it holds the player's
// found words; copies go through a temporary file so a start killed mid-copy never leaves a
// torn database behind.
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/StoredSettings.h"
#include "game/puzzle/DBGTLevel.h"

namespace {

constexpr const char* levelDatabaseName = "Glyphtale.sqlite";
constexpr const char* habitatDatabaseName = "scores.sqlite";
constexpr const char* binaryFolder = "BinaryDatabase/";

engine::FileSystem* files() { return engine::Runtime::current().files(); }

// Copies an asset to a full destination path, synced first unless not `durable`; nothing is
// written when the asset cannot be read (an empty copy would be kept for ever).
bool copyAsset(const std::string& asset, const std::string& destination, bool durable = true) {
    engine::FileSystem* fs = files();
    if (!fs) return false;
    auto bytes = fs->readBytes(asset);
    if (!bytes) {
        engine::log("DB asset cannot be read %s", asset.c_str());
        return false;
    }
    return durable ? fs->writeAtomically(destination, *bytes) : fs->writeReplacing(destination, *bytes);
}

// Whether SQLite reads the file as a level database: the check passes and the table answers.
// The player's copy is opened for writing, so that a change cut short by a killed process is
// rolled back from its journal first (a reader alone cannot, and would call the file broken).
bool isReadableLevelDatabase(const std::string& path, bool playersCopy) {
    sqlite3* db = nullptr;
    int flags = playersCopy ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW : SQLITE_OPEN_READONLY;
    bool ok = sqlite3_open_v2(path.c_str(), &db, flags, nullptr) == SQLITE_OK;
    auto answers = [&](const char* sql, bool wantOk) {
        sqlite3_stmt* statement = nullptr;
        bool good =
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW;
        if (good && wantOk) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            good = text && std::string(reinterpret_cast<const char*>(text)) == "ok";
        }
        sqlite3_finalize(statement);
        return good;
    };
    ok = ok && answers("PRAGMA quick_check", true) && answers("SELECT LevelId, c1 FROM LevelInfo LIMIT 1", false);
    sqlite3_close(db);
    return ok;
}

int levelCount(sqlite3* db, const char* schema) {
    std::string sql = std::string("SELECT count(*) FROM ") + schema + ".LevelInfo";
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// An update of the game may ship more levels than the player's copy has: the missing rows
// are appended, and every found-word list already in the copy stays as it is.
void appendNewLevels(const std::string& copy, const std::string& shipped) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* attach = nullptr;
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS shipped", -1, &attach, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(attach, 1, shipped.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach) == SQLITE_DONE) {
            int have = levelCount(db, "main"), ship = levelCount(db, "shipped");
            if (have >= 0 && ship > have) {
                const char* sql =
                    "INSERT INTO main.LevelInfo SELECT * FROM shipped.LevelInfo "
                    "WHERE LevelId > (SELECT coalesce(max(LevelId), 0) FROM main.LevelInfo) ORDER BY LevelId";
                if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
                    engine::log("Level database updated: %d levels added", levelCount(db, "main") - have);
            }
        }
    }
    sqlite3_finalize(attach);
    sqlite3_close(db);
}

sqlite3* openDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    // A missing file is an error here, not a new empty database; so is a link. Only the main
    // thread uses the game's databases, so a connection takes no lock of its own at every call
    // (a thousand levels read at the first launch make tens of thousands of calls).
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace

std::string GameApplication::getUserDomain() const {
    const int domain = storedSettings::readInt(storeKeys::userDomainId);
    return domain == 1 || domain == 3 ? "A" : "B";
}

bool GameApplication::isFileExists(const std::string& path) const { return files() && files()->exists(path); }

void GameApplication::createEditableCopyOfDatabaseIfNeeded() {
    engine::FileSystem* fs = files();
    if (!fs) return;
    const std::string& writable = fs->writablePath();
    std::string levelCopy = writable + levelDatabaseName;
    std::string shipped = folders::databasePath + levelDatabaseName;

    std::string shippedFull = fs->fullPath(shipped);
    bool shippedReadable = !shippedFull.empty() && isReadableLevelDatabase(shippedFull, false);
    if (!shippedFull.empty() && !shippedReadable)
        engine::log("Shipped level database cannot be read: %s", shipped.c_str());

    // Kept aside, never deleted: it may still hold the player's found words.
    auto setAside = [&](const char* why) {
        std::string aside = engine::moveAside(levelCopy, getTime());
        if (aside.empty())
            engine::log("Level database %s, and cannot be moved aside: %s", why, levelCopy.c_str());
        else
            engine::log("Level database %s, moved aside to %s", why, aside.c_str());
    };
    // A link is never opened: the player's writes would land wherever it points.
    if (engine::isLinkedDatabase(levelCopy))
        setAside("is a link");
    else if (isFileExists(levelCopy) && !isReadableLevelDatabase(levelCopy, true))
        setAside("cannot be read");
    if (isFileExists(levelCopy)) {
        engine::log("DB already in documents %s", levelDatabaseName);
        if (shippedReadable) appendNewLevels(levelCopy, shippedFull);
        return;
    }
    engine::log("DB already not in documents %s", levelDatabaseName);
    // A broken shipped file is not copied: the copy would be moved aside at every start.
    if (shippedReadable || shippedFull.empty()) copyAsset(shipped, levelCopy);

    std::string habitatCopy = writable + habitatDatabaseName;
    if (isFileExists(habitatCopy)) {
        engine::log("DB already in documents %s", habitatDatabaseName);
    } else {
        engine::log("DB already not in documents %s", habitatDatabaseName);
        copyAsset(folders::databasePath + habitatDatabaseName, habitatCopy);
    }
}

void GameApplication::createEditableCopyOfDatabaseBinaryIfNeeded() {
    engine::FileSystem* fs = files();
    if (!fs) return;
    std::string folder = fs->writablePath() + binaryFolder;
    fs->createDirectory(folder);
    std::string group = "scores-" + getUserDomain() + ".sqlite";
    // Made again at every start: not worth a sync each.
    copyAsset(folders::databasePath + group, folder + group, false);
    copyAsset(folders::databasePath + habitatDatabaseName, folder + habitatDatabaseName, false);
}

void GameApplication::initializeDatabase() {
    engine::FileSystem* fs = files();
    if (!fs) return;
    closeDatabases();
    const std::string& writable = fs->writablePath();
    habitatGroupDatabase = openDatabase(writable + binaryFolder + "scores-" + getUserDomain() + ".sqlite");
    habitatBinaryDatabase = openDatabase(writable + binaryFolder + habitatDatabaseName);
    habitatDatabase = openDatabase(writable + habitatDatabaseName);
    levelDatabase = openDatabase(writable + levelDatabaseName);
}

void GameApplication::closeDatabases() {
    DBGTLevel::releaseStatements();
    for (sqlite3** db : {&habitatGroupDatabase, &habitatBinaryDatabase, &habitatDatabase, &levelDatabase}) {
        if (*db) sqlite3_close(*db);
        *db = nullptr;
    }
}
