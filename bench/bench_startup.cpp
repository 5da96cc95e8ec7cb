// Cold start to the first frame of the home screen, headless, each start in a process of its
// own (so nothing is left loaded from an earlier one): on a fresh data directory (the
// databases are copied; the home screen hands over to the opening story at once) and on an
// existing one, beside copying the level database file alone as the start does, read,
// written beside its place, synced and renamed (targets: existing under 100 ms, fresh within
// 3 x the copy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "GameBench.h"
#include "engine/services/FileSystem.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

using gamebench::Clock;
using gamebench::nanosecondsSince;

constexpr const char* startOnceFlag = "--start-once";
constexpr const char* prepareFlag = "--prepare";

// In the process of its own: starts the game on `directory` and prints how long it took
// until the end of the frame in which the first panel opened (the home screen, or on a first
// launch the opening story it hands over to). With `prepare`, plays up to level 10 first
// (not timed), leaving an existing data directory behind.
int startOnce(const std::string& directory, bool prepare) {
    // The benchmark's own set-up (the loopback servers' settings) stays out of the time.
    gamebench::localDeployment();
    const auto start = Clock::now();
    {
        gamebench::Game game(directory, prepare ? gamebench::playedUpTo(10) : host::DesktopHostConfig{});
        game.launch();
        bool shown = game.runUntil([] { return GTHome::sharedManager() || GlyphtalePanel::sharedManager(); }, 5);
        const double took = nanosecondsSince(start);
        if (!shown) return 1;
        if (prepare) {
            game.driver.frames(60);
            std::printf("prepared 1\n");
            return 0;
        }
        std::printf("startup_ns %.0f\n", took);
    }
    return 0;
}

double childStart(const std::string& directory) {
    return gamebench::valueAfter(gamebench::runSelf(std::string(startOnceFlag) + " " + directory), "startup_ns");
}

// The level database copied the way the start copies it (read, written beside its place,
// synced, renamed); its nanoseconds, or a negative number when it failed.
double copyLevelDatabase() {
    gamebench::TemporaryDirectory data("copy");
    engine::FileSystem files({gamebench::assetRoot()}, data.path());
    auto start = Clock::now();
    auto bytes = files.readBytes("Database/Glyphtale.sqlite");
    const bool ok = bytes && files.writeAtomically(data.path() + "Glyphtale.sqlite", *bytes);
    const double took = nanosecondsSince(start);
    return ok ? took : -1;
}

// Each iteration one start and, alternately before and after it, one copy of the level
// database, so both meet the disk in the same state.
void BM_ColdStart(benchmark::State& state, bool fresh) {
    gamebench::TemporaryDirectory existing("existing");
    const std::string prepared =
        fresh ? std::string{}
              : gamebench::runSelf(std::string(startOnceFlag) + " " + existing.path() + " " + prepareFlag);
    if (!fresh && gamebench::valueAfter(prepared, "prepared") != 1) {
        state.SkipWithError("cannot prepare an existing data directory");
        return;
    }
    double total = 0, worst = 0, copies = 0;
    long round = 0;
    for (auto _ : state) {
        gamebench::TemporaryDirectory data("fresh");
        double copy = round % 2 == 0 ? copyLevelDatabase() : 0;
        const double took = childStart(fresh ? data.path() : existing.path());
        if (round++ % 2 == 1) copy = copyLevelDatabase();
        if (took < 0 || copy < 0) {
            state.SkipWithError("the game did not start, or the copy failed");
            break;
        }
        total += took;
        copies += copy;
        worst = std::max(worst, took);
        state.SetIterationTime(took / 1e9);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["mean_ms"] = total / n / 1e6;
    state.counters["worst_ms"] = worst / 1e6;
    state.counters["copy_ms"] = copies / n / 1e6;
    state.counters["ratio_to_copy"] = copies > 0 ? total / copies : 0;
}
BENCHMARK_CAPTURE(BM_ColdStart, fresh, true)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, existing, false)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The copy alone, synced as the start does it and as a plain file copy.
void BM_CopyLevelDatabase(benchmark::State& state) {
    double durable = 0, plain = 0;
    for (auto _ : state) {
        const double took = copyLevelDatabase();
        gamebench::TemporaryDirectory data("copy");
        auto start = Clock::now();
        std::error_code error;
        gamebench::fs::copy_file(gamebench::shippedLevelDatabase(), data.path() + "plain.sqlite", error);
        plain += nanosecondsSince(start);
        if (took < 0 || error) {
            state.SkipWithError("cannot copy the level database");
            break;
        }
        durable += took;
        state.SetIterationTime(took / 1e9);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = durable / n / 1e6;
    state.counters["plain_copy_ms"] = plain / n / 1e6;
}
BENCHMARK(BM_CopyLevelDatabase)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], startOnceFlag) == 0)
        return startOnce(argv[2], argc >= 4 && std::strcmp(argv[3], prepareFlag) == 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
