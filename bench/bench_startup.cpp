// Cold start as a whole process: the runner (tellosaur --headless --mark-first-frame) timed
// from just before its exec until it reports its first frame drawn at 720 x 1280, on an
// existing data directory and on a fresh one (the databases are copied; the home screen hands
// over to the opening story at once), beside copying the level database file alone as the
// start does, read, written beside its place, synced and renamed, in the same run (targets:
// existing under 100 ms; fresh at most the existing start plus three copies). As a breakdown,
// the same starts inside a process of this program's own until the end of the frame in which
// the first panel opened, undrawn.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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
BENCHMARK_CAPTURE(BM_ColdStart, fresh, true)
    ->Iterations(gamebench::smokeRun() ? 2 : 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, existing, false)
    ->Iterations(gamebench::smokeRun() ? 2 : 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_CopyLevelDatabase)
    ->Iterations(gamebench::smokeRun() ? 2 : 30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Runs the runner on `data` with `extra` arguments and waits for it to end; the nanoseconds
// from just before its exec until it printed "first frame drawn" (negative when it did not,
// or failed).
double runRunner(const std::string& data, const std::vector<std::string>& extra) {
    std::vector<std::string> words = {
        TELLO_BENCH_RUNNER,           "--headless", "--assets", gamebench::assetRoot(), "--data", data, "--deploy",
        gamebench::localDeployment(), "--seed",     "1",        "--mark-first-frame"};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto start = Clock::now();
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double took = -1;
    std::string seen;
    char buffer[512];
    while (spawned == 0) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (took < 0 && seen.find("first frame drawn\n") != std::string::npos) took = nanosecondsSince(start);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return took;
}

// Each iteration one start of the runner on a fresh data directory, one on the existing one
// and one copy of the level database, in an order that turns with every iteration, so that
// all three meet the machine in the same state however it drifts over the run. The existing
// directory is left by a first run that plays the opening story and a level. Beside the means
// and medians of each, `gap_copies` is the median of the iterations' (fresh - existing)
// starts over the median copy: what a first launch costs beyond a usual one, in copies, with
// a start that met a stalled disk counting no more than any other.
void BM_ProcessStarts(benchmark::State& state) {
    gamebench::TemporaryDirectory existing("runner-existing");
    if (runRunner(existing.path(), {"--autoplay", "1"}) < 0) {
        state.SkipWithError("cannot prepare an existing data directory");
        return;
    }
    gamebench::FrameTimes fresh, usual, copies, gaps;
    long round = 0;
    for (auto _ : state) {
        gamebench::TemporaryDirectory data("runner-fresh");
        double freshStart = 0, existingStart = 0, copy = 0;
        for (int step = 0; step < 3; ++step) {
            switch ((step + round) % 3) {
                case 0:
                    freshStart = runRunner(data.path(), {});
                    break;
                case 1:
                    existingStart = runRunner(existing.path(), {});
                    break;
                default:
                    copy = copyLevelDatabase();
            }
        }
        ++round;
        if (freshStart < 0 || existingStart < 0 || copy < 0) {
            state.SkipWithError("the runner did not draw its first frame, or the copy failed");
            return;
        }
        fresh.add(freshStart);
        usual.add(existingStart);
        copies.add(copy);
        gaps.add(freshStart - existingStart);
        state.SetIterationTime(freshStart / 1e9);
    }
    for (const auto& [name, times] : {std::pair<const char*, const gamebench::FrameTimes*>{"fresh", &fresh},
                                      {"existing", &usual},
                                      {"copy", &copies}}) {
        state.counters[std::string(name) + "_mean_ms"] = times->mean() / 1e6;
        state.counters[std::string(name) + "_median_ms"] = times->percentile(0.5) / 1e6;
        state.counters[std::string(name) + "_worst_ms"] = times->worst() / 1e6;
    }
    state.counters["gap_copies"] = gaps.percentile(0.5) / copies.percentile(0.5);
}
BENCHMARK(BM_ProcessStarts)->Iterations(gamebench::smokeRun() ? 2 : 30)->UseManualTime()->Unit(benchmark::kMillisecond);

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
