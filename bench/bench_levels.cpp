// Loading every level record (DBGTLevel::getAllLevelInfo) from the shipped level database
// and from one of 20,000 levels, beside one `SELECT *` over the same table read into the same
// records with the same per-row log line, the physical limit (target: ratio ≤ 1.5).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GameBench.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "game/app/GameApplication.h"
#include "game/puzzle/DBGTLevel.h"

namespace {

using gamebench::Clock;
using gamebench::nanosecondsSince;

// The shipped rows repeated with new ids until the table holds `levels` rows.
bool writeLargeDatabase(const std::string& path, int levels) {
    if (!gamebench::levelDatabaseCopy(path, "")) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN; CREATE TEMP TABLE shipped AS SELECT * FROM LevelInfo", nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    sqlite3_stmt* count = nullptr;
    int rows = 0, shipped = 0;
    if (ok && sqlite3_prepare_v2(db, "SELECT count(*) FROM LevelInfo", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        shipped = rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    ok = ok && shipped > 0;
    while (ok && rows < levels) {
        const std::string shift = std::to_string(shipped);
        const std::string limit = std::to_string(levels - rows);
        ok = sqlite3_exec(db,
                          ("UPDATE shipped SET LevelId = LevelId + " + shift +
                           "; INSERT INTO LevelInfo SELECT * FROM shipped ORDER BY LevelId LIMIT " + limit)
                              .c_str(),
                          nullptr, nullptr, nullptr) == SQLITE_OK;
        rows += std::min(shipped, levels - rows);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Every row of one `SELECT *`, each into a new record as the store reads one.
std::vector<std::unique_ptr<DBGTLevel>> readAtOnce(sqlite3* db) {
    std::vector<std::unique_ptr<DBGTLevel>> records;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM LevelInfo", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto record = std::make_unique<DBGTLevel>();
            record->getDataFromStatement(statement);
            records.push_back(std::move(record));
        }
    }
    sqlite3_finalize(statement);
    return records;
}

void BM_LoadAllLevels(benchmark::State& state, int levels) {
    gamebench::TemporaryDirectory directory("levels");
    const std::string path = directory.path() + "Glyphtale.sqlite";
    const bool written = levels == 0 ? gamebench::levelDatabaseCopy(path, "") : writeLargeDatabase(path, levels);
    // The game's code runs inside a runtime; the level store needs no more of it than that.
    engine::Runtime runtime;
    GameApplication app;
    if (directory.path().empty() || !written ||
        sqlite3_open_v2(path.c_str(), &app.levelDatabase, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot write the level database");
        return;
    }
    engine::LogCapture quiet;
    double storeNs = 0, rawNs = 0;
    std::size_t loaded = 0, read = 0;
    long round = 0;
    for (auto _ : state) {
        // Alternate which goes first, so neither always meets a warm cache; each starts with
        // the other's records freed, so both allocate alike.
        double store = 0, raw = 0;
        for (int turn = 0; turn < 2; ++turn) {
            DBGTLevel::clearCache();
            std::vector<std::unique_ptr<DBGTLevel>> records;
            auto start = Clock::now();
            if ((turn == 0) == (round % 2 == 0)) {
                loaded = DBGTLevel::getAllLevelInfo().size();
                store = nanosecondsSince(start);
            } else {
                records = readAtOnce(app.levelDatabase);
                raw = nanosecondsSince(start);
                read = records.size();
            }
            quiet.clear();
        }
        ++round;
        storeNs += store;
        rawNs += raw;
        state.SetIterationTime(store / 1e9);
    }
    DBGTLevel::clearCache();
    if (loaded != read || loaded == 0) state.SkipWithError("the store and the query read different rows");
    const auto n = static_cast<double>(state.iterations());
    state.counters["levels"] = static_cast<double>(loaded);
    state.counters["store_ms"] = storeNs / n / 1e6;
    state.counters["select_ms"] = rawNs / n / 1e6;
    state.counters["ratio"] = rawNs > 0 ? storeNs / rawNs : 0;
}
BENCHMARK_CAPTURE(BM_LoadAllLevels, shipped, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAllLevels, levels20000, 20000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
