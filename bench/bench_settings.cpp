// One settings write and flush beside the same one-row commit made straight on SQLite with
// the same pragmas: p50 and p99 of each and their ratio (target: ratio ≤ 1.5, p99 under 1 %
// of the 16.7 ms frame) — the store's setInt + flush, and the game's accessor
// GlyphtalePanel::setCoin on the main thread of a running engine.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

namespace fs = std::filesystem;

constexpr double frameBudgetNs = 1e9 / 60.0;

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "tello-bench-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The same table, pragmas and statements as the store, without the store around them.
class RawCommit {
public:
    explicit RawCommit(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return;
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"
                     " WITHOUT ROWID",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1, &upsert_,
                           nullptr);
        sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr);
        sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr);
    }
    ~RawCommit() {
        for (sqlite3_stmt* statement : {upsert_, begin_, commit_}) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    bool ready() const { return upsert_ && begin_ && commit_; }

    bool write(const std::string& key, int value) {
        bool ok = run(begin_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, "int", -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, value);
        ok = run(upsert_) && ok;
        return run(commit_) && ok;
    }

private:
    static bool run(sqlite3_stmt* statement) {
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    auto at = samples.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

// Times `write` (the store's side, given the value to write) beside the raw commit of the
// same key, alternating which goes first, and reports both distributions.
template <class Write>
void compareWithRawCommit(benchmark::State& state, const std::string& directory, const std::string& key, Write write) {
    RawCommit raw(directory + "/raw.db");
    if (directory.empty() || !raw.ready()) {
        state.SkipWithError("cannot set up the temporary stores");
        return;
    }
    std::vector<double> storeNs, rawNs;
    int value = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        ++value;
        // Alternate which goes first, so neither always meets a warm or a cold cache.
        Clock::time_point a, b, c;
        bool ok = true;
        if (value % 2 == 0) {
            a = Clock::now();
            ok = write(value);
            b = Clock::now();
            ok = raw.write(key, value) && ok;
            c = Clock::now();
            storeNs.push_back(std::chrono::duration<double, std::nano>(b - a).count());
            rawNs.push_back(std::chrono::duration<double, std::nano>(c - b).count());
        } else {
            a = Clock::now();
            ok = raw.write(key, value);
            b = Clock::now();
            ok = write(value) && ok;
            c = Clock::now();
            rawNs.push_back(std::chrono::duration<double, std::nano>(b - a).count());
            storeNs.push_back(std::chrono::duration<double, std::nano>(c - b).count());
        }
        state.SetIterationTime(storeNs.back() / 1e9);
        if (!ok) {
            state.SkipWithError("a commit failed");
            break;
        }
    }
    double storeP50 = percentile(storeNs, 0.50), storeP99 = percentile(storeNs, 0.99);
    double rawP50 = percentile(rawNs, 0.50), rawP99 = percentile(rawNs, 0.99);
    state.counters["store_p50_us"] = storeP50 / 1e3;
    state.counters["store_p99_us"] = storeP99 / 1e3;
    state.counters["sqlite_p50_us"] = rawP50 / 1e3;
    state.counters["sqlite_p99_us"] = rawP99 / 1e3;
    state.counters["store_max_us"] = storeNs.empty() ? 0 : *std::max_element(storeNs.begin(), storeNs.end()) / 1e3;
    state.counters["sqlite_max_us"] = rawNs.empty() ? 0 : *std::max_element(rawNs.begin(), rawNs.end()) / 1e3;
    state.counters["ratio_p50"] = rawP50 > 0 ? storeP50 / rawP50 : 0;
    state.counters["ratio_p99"] = rawP99 > 0 ? storeP99 / rawP99 : 0;
    state.counters["p99_frame_%"] = 100.0 * storeP99 / frameBudgetNs;
}

void BM_SettingsSetIntAndFlush(benchmark::State& state) {
    TemporaryDirectory directory;
    auto store = engine::SettingsStore::open(directory.path() + "/settings.db");
    compareWithRawCommit(state, directory.path(), "glyphtaleLevelKey", [&](int value) {
        store->setInt("glyphtaleLevelKey", value);
        return store->flush();
    });
}
BENCHMARK(BM_SettingsSetIntAndFlush)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The game's coin accessor: a write and its flush through the running engine's store.
void BM_SetCoinOnTheMainThread(benchmark::State& state) {
    TemporaryDirectory directory;
    engine::RuntimeOptions options;
    options.seed = 1;
    engine::Runtime runtime(options);
    runtime.setSettings(engine::SettingsStore::open(directory.path() + "/settings.db"));
    compareWithRawCommit(state, directory.path(), "gtTotalCoinKey", [](int value) {
        GlyphtalePanel::setCoin(value);
        return GlyphtalePanel::getCoin() == value;
    });
}
BENCHMARK(BM_SetCoinOnTheMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
