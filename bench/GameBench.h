// GameBench: the whole game started headless on the built asset pack, set up as the runner
// sets it up, for the benchmarks of frames, start-up, reports and memory.
#pragma once

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "game/app/GameApplication.h"
#include "game/app/GameLaunch.h"
#include "game/puzzle/DBGTLevel.h"
#include "host/desktop/DesktopHost.h"

namespace gamebench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr double frameBudgetNs = 1e9 / 60.0;

// A smoke run (TELLO_BENCH_SMOKE set, as the test suite runs every benchmark program) only
// checks that each benchmark runs: a few frames, levels or starts in place of the full count.
inline bool smokeRun() {
    const char* value = std::getenv("TELLO_BENCH_SMOKE");
    return value && *value && std::string(value) != "0";
}

inline double nanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// The asset pack the build writes; TELLO_ASSETS in the environment overrides it.
inline std::string assetRoot() {
    if (const char* path = std::getenv("TELLO_ASSETS")) return std::string(path) + "/";
    return std::string(TELLO_BENCH_ASSETS) + "/";
}

inline std::string shippedLevelDatabase() { return assetRoot() + "Database/Glyphtale.sqlite"; }

class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& label = "game") {
        std::string pattern = (fs::temp_directory_path() / ("tello-bench-" + label + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern + "/";
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    // Ends in "/"; empty when it could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A loopback URL where nothing listens, so requests fail at once and never leave the machine.
inline std::string refusingBaseUrl() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool bound = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (probe >= 0) ::close(probe);
    return bound ? "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/" : "http://127.0.0.1:9/";
}

// Deployment settings that point the servers (reports, the catalogue) at loopback, written
// once a run; the file every game of the benchmarks starts with.
inline const std::string& localDeployment() {
    static TemporaryDirectory directory("deploy");
    static const std::string path = [] {
        const std::string base = refusingBaseUrl();
        const std::string file = directory.path() + "deployment.json";
        std::ofstream(file) << "{\"reportingBaseUrl\": \"" << base << "reports/\", \"catalogueBaseUrl\": \"" << base
                            << "catalogue/\"}\n";
        return file;
    }();
    return path;
}

// Progress that takes a start straight to the home screen of normal play at `level`.
inline host::DesktopHostConfig playedUpTo(int level) {
    host::DesktopHostConfig config;
    config.settings["initForFirstTimeKey"] = false;
    config.settings["howToPlayTutorialKey"] = false;
    config.settings["blowUpUnusefulLetterKey"] = false;
    config.settings["useBombKey"] = false;
    config.settings["glyphtaleLevelKey"] = level;
    config.settings["GTMaxCompletedLevelKey"] = level;
    config.settings["deviceUuid"] = std::string("bench-device");
    return config;
}

// Whether a benchmark game is drawn, as the windowed game is, or headless only.
enum class Drawn { no, yes };

// One headless game set up as every host sets it up, over the asset pack (and `overlay` roots
// searched first), with the desktop host and its servers on loopback; drawn, it is set up as
// the windowed game is. `launch` starts it as the platform would.
class Game {
public:
    Game(const std::string& dataDirectory, host::DesktopHostConfig hostConfig, std::vector<std::string> overlay = {},
         Drawn drawn = Drawn::no)
        : runtime_(options()), driver(runtime_) {
        GameSetup setup;
        setup.assetRoots = std::move(overlay);
        setup.assetRoots.push_back(assetRoot());
        setup.dataDirectory = dataDirectory;
        setup.host = [this, &hostConfig](engine::Runtime& r) {
            auto desktop = std::make_unique<host::DesktopHost>(std::move(hostConfig), r.clock(), r.settings());
            host = desktop.get();
            return desktop;
        };
        setup.deploymentOverride = localDeployment();
        setup.drawn = drawn == Drawn::yes;
        GameLaunch::install(runtime_, setup);
        driver.setAfterFrame([this] { host->tick(); });
        application = std::make_unique<GameApplication>();
    }
    ~Game() {
        runtime_.director().setApplication(nullptr);
        application.reset();
        DBGTLevel::clearCache();
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void launch() { GameLaunch::launch(runtime_, *application); }
    engine::Runtime& runtime() { return runtime_; }

    // Runs frames until `done` holds, at most `limit` seconds of game time.
    template <class Condition>
    bool runUntil(Condition done, double limit = 30) {
        for (double waited = 0; waited <= limit; waited += 1.0 / 60) {
            if (done()) return true;
            driver.frames(1);
            log.clear();
        }
        return done();
    }

    // The game's diagnostic lines, kept off the terminal (cleared as the benches go).
    engine::LogCapture log;

private:
    static engine::RuntimeOptions options() {
        engine::RuntimeOptions o;
        o.frameSize = {720, 1280};
        o.headless = true;
        o.seed = 1;
        return o;
    }

    engine::Runtime runtime_;

public:
    engine::HeadlessDriver driver;
    host::DesktopHost* host = nullptr;
    std::unique_ptr<GameApplication> application;
};

// Frame times of one moment: their mean, 99th percentile and worst.
class FrameTimes {
public:
    void add(double nanoseconds) { times_.push_back(nanoseconds); }
    void clear() { times_.clear(); }
    std::size_t count() const { return times_.size(); }
    double mean() const {
        double total = 0;
        for (double t : times_) total += t;
        return times_.empty() ? 0 : total / static_cast<double>(times_.size());
    }
    // The smallest time that `fraction` of the frames take at most (nearest rank).
    double percentile(double fraction) const {
        if (times_.empty()) return 0;
        std::vector<double> sorted = times_;
        std::sort(sorted.begin(), sorted.end());
        auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    }
    double worst() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }

    // The three as fractions of the frame budget: budget_% (the mean), p99_budget_% and
    // worst_budget_%, each name after `prefix`.
    void report(benchmark::State& state, const std::string& prefix = "") const {
        if (times_.empty()) return;
        state.counters[prefix + "budget_%"] = 100.0 * mean() / frameBudgetNs;
        state.counters[prefix + "p99_budget_%"] = 100.0 * percentile(0.99) / frameBudgetNs;
        state.counters[prefix + "worst_budget_%"] = 100.0 * worst() / frameBudgetNs;
        state.counters[prefix + "frames"] = static_cast<double>(times_.size());
    }

private:
    std::vector<double> times_;
};

// Times frames one by one, with or without drawing them at 720 x 1280.
class FrameTimer {
public:
    FrameTimer(Game& game, bool draw) : game_(game) {
        if (draw) renderer_ = std::make_unique<engine::SoftwareRenderer>(720, 1280);
    }

    // Two frames, not counted: the first drawing decodes and uploads the pictures.
    void warmUp() {
        for (int i = 0; i < 2; ++i) frame();
        times.clear();
    }

    // One frame, counted in `times` or not; returns its nanoseconds.
    double frame(bool counted = true) {
        game_.log.clear();
        auto start = Clock::now();
        game_.driver.frames(1);
        if (renderer_) {
            renderer_->beginFrame(engine::Color4{0, 0, 0, 255});
            game_.runtime().director().drawScene(*renderer_);
            renderer_->endFrame();
        }
        double took = nanosecondsSince(start);
        if (const char* slow = std::getenv("TELLO_BENCH_SLOW_MS"); slow && took > std::atof(slow) * 1e6) {
            // What the game logged in it, to tell what made it slow.
            std::fprintf(stderr, "slow frame %.2f ms:\n", took / 1e6);
            for (const std::string& line : game_.log.lines()) std::fprintf(stderr, "   %s\n", line.c_str());
        }
        game_.log.clear();
        if (counted) times.add(took);
        return took;
    }

    FrameTimes times;

private:
    Game& game_;
    std::unique_ptr<engine::SoftwareRenderer> renderer_;
};

// This program's own file, to run a measurement in a process of its own.
inline std::string selfPath() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

// Runs this program with `arguments` (words without spaces) and returns what it printed on
// standard output; empty when it could not run or failed.
inline std::string runSelf(const std::string& arguments) {
    std::string command = selfPath() + " " + arguments;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[256];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    return ::pclose(pipe) == 0 ? out : std::string{};
}

// The number after `key` in `text` ("key value" lines); negative when absent.
inline double valueAfter(const std::string& text, const std::string& key) {
    auto at = text.find(key + " ");
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + key.size() + 1, nullptr);
}

// The resident set size of this process, in bytes (0 when unknown).
inline double residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return 0;
}

// Copies the shipped level database to `path` and runs `sql` on the copy.
inline bool levelDatabaseCopy(const std::string& path, const std::string& sql) {
    std::error_code error;
    fs::copy_file(shippedLevelDatabase(), path, fs::copy_options::overwrite_existing, error);
    if (error) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              (sql.empty() || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
    return ok;
}

// The shipped level with the most other words, past the tutorials' levels: the most work for
// judging a word and for the automatic hint. LevelId 0 when the pack cannot be read.
struct BusiestLevel {
    int levelId = 0;
    std::string letters, finalWord, otherWords;
};
inline BusiestLevel busiestShippedLevel() {
    BusiestLevel busiest;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(shippedLevelDatabase().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT LevelId, Letters, FinalWord, OtherWords FROM LevelInfo WHERE LevelId > 7 "
                           "ORDER BY length(OtherWords) - length(replace(OtherWords, ',', '')) DESC, LevelId LIMIT 1",
                           -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        auto text = [&](int column) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        };
        busiest = {sqlite3_column_int(statement, 0), text(1), text(2), text(3)};
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return busiest;
}

}  // namespace gamebench
