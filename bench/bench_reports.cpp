// Reports on the main thread of a started game: building and queuing one rewarded-video report
// (ZEMANetworking::sendUserAdStatus, target: under 50 µs); the worst frame while 100 reports
// wait on a loopback server that takes the connection and never answers, beside the same
// frames with none waiting (target: no more than 1 ms worse); and, for the record, building
// one report's text and URL alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "GameBench.h"
#include "engine/runtime/MainQueue.h"
#include "game/app/Config.h"
#include "game/menus/GTHome.h"
#include "game/services/ZEMANetworking.h"

namespace {

using gamebench::Clock;
using gamebench::nanosecondsSince;

constexpr double queueTargetMicroseconds = 50;

// A loopback port that takes connections (into its backlog) and never reads or answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 128) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    const std::string& url() const { return url_; }

private:
    int fd_ = -1;
    std::string url_;
};

// A started game on its home screen whose reports go to `reportUrl`.
struct ReportingGame {
    gamebench::TemporaryDirectory data{"reports"};
    std::unique_ptr<gamebench::Game> game;

    bool start(const std::string& reportUrl) {
        if (data.path().empty() || reportUrl.empty()) return false;
        game = std::make_unique<gamebench::Game>(data.path(), gamebench::playedUpTo(10));
        game->launch();
        if (!game->runUntil([] { return GTHome::sharedManager() != nullptr; })) return false;
        Config::sharedManager()->reportingBaseUrl = reportUrl;
        return true;
    }
    // A fresh HTTP client: the reports already queued are dropped with the old one.
    void newClient() {
        engine::Runtime& runtime = game->runtime();
        runtime.setHttp(std::make_unique<engine::HttpClient>(runtime.mainQueue()));
        runtime.mainQueue().runPending();
        game->log.clear();
    }
};

void sendOneReport() { ZEMANetworking::getInstance()->sendUserAdStatus(0, 0, 0, 1, 0, 0, 0, "Hint"); }

void BM_BuildAndQueueOneReport(benchmark::State& state) {
    SilentServer server;
    ReportingGame reporting;
    if (!reporting.start(server.url())) {
        state.SkipWithError("no started game");
        return;
    }
    // Fewer than the client queues, so none is refused.
    constexpr int perClient = 200;
    int queued = 0;
    double worst = 0;
    for (auto _ : state) {
        if (queued == perClient) {
            reporting.newClient();
            queued = 0;
        }
        auto start = Clock::now();
        sendOneReport();
        const double took = nanosecondsSince(start);
        state.SetIterationTime(took / 1e9);
        worst = std::max(worst, took);
        ++queued;
    }
    reporting.newClient();
    state.counters["worst_us"] = worst / 1e3;
    state.counters["target_us"] = queueTargetMicroseconds;
}
BENCHMARK(BM_BuildAndQueueOneReport)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The worst of 600 frames (10 s of game time) of the home screen, with `waiting` reports
// queued on the silent server before them.
void BM_WorstFrameWithReportsWaiting(benchmark::State& state) {
    const int waiting = static_cast<int>(state.range(0));
    SilentServer server;
    ReportingGame reporting;
    if (!reporting.start(server.url())) {
        state.SkipWithError("no started game");
        return;
    }
    double worst = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        reporting.newClient();
        for (int i = 0; i < waiting; ++i) sendOneReport();
        double worstHere = 0;
        for (int frame = 0; frame < 600; ++frame) {
            auto start = Clock::now();
            reporting.game->driver.frames(1);
            const double took = nanosecondsSince(start);
            reporting.game->log.clear();
            worstHere = std::max(worstHere, took);
            total += took;
            ++frames;
        }
        worst = std::max(worst, worstHere);
        state.SetIterationTime(worstHere / 1e9);
    }
    reporting.newClient();
    state.counters["worst_frame_ms"] = worst / 1e6;
    state.counters["mean_frame_us"] = total / static_cast<double>(std::max(1L, frames)) / 1e3;
}
BENCHMARK(BM_WorstFrameWithReportsWaiting)
    ->Arg(0)
    ->Arg(100)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The report's text and URL from the facts of the moment, without the request.
void BM_BuildOneReportText(benchmark::State& state) {
    SilentServer server;
    ReportingGame reporting;
    if (!reporting.start(server.url())) {
        state.SkipWithError("no started game");
        return;
    }
    std::size_t length = 0;
    for (auto _ : state) {
        reporting::ReportFacts facts = ZEMANetworking::currentFacts();
        std::string url = reporting::senderUrl(
            reporting::Sender::AdStatus, facts.baseUrl, facts.purchased, facts.udid, facts.adCounter,
            reporting::adStatusText(facts, 2, reporting::AdFlags{0, 0, 0, 1, 0, 0, 0}, "Hint"));
        length = url.size();
        benchmark::DoNotOptimize(url);
    }
    state.counters["url_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_BuildOneReportText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
