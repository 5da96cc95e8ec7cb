// Reports on the main thread of a started game: building and queuing one rewarded-video report
// (ZEMANetworking::sendUserAdStatus); the frames on the wall clock, for longer than the HTTP
// timeout, while 100 reports wait on a loopback server that takes the connection and never
// answers, and on one that answers slowly, beside the same frames with none waiting (target:
// the worst no more than 1 ms worse); and, for the record, building one report's text and URL
// alone.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "GameBench.h"
#include "engine/runtime/MainQueue.h"
#include "game/app/Config.h"
#include "game/menus/GTHome.h"
#include "game/services/ZEMANetworking.h"

namespace {

using gamebench::Clock;
using gamebench::nanosecondsSince;

// A socket listening on a free loopback port, in `fd`; the port's URL, or empty when there is
// none to be had.
std::string listenOnLoopback(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
}

// A loopback port that takes connections (into its backlog) and never reads or answers.
class SilentServer {
public:
    SilentServer() : url_(listenOnLoopback(fd_)) {}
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
}
BENCHMARK(BM_BuildAndQueueOneReport)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A loopback port whose connections are answered slowly, each a quarter of a second after
// its request came, the answer dribbled out over that time (an empty 200, which the game takes
// without printing anything); counts the answers.
class SlowServer {
public:
    SlowServer() : url_(listenOnLoopback(fd_)) {
        if (!url_.empty()) thread_ = std::thread([this] { serve(); });
    }
    ~SlowServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    SlowServer(const SlowServer&) = delete;
    SlowServer& operator=(const SlowServer&) = delete;
    const std::string& url() const { return url_; }
    int answered() const { return answered_; }

private:
    // Waits up to 50 ms for `fd` to be readable.
    bool readable(int fd) const {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, 50) > 0;
    }

    void serve() {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        while (!stop_) {
            if (!readable(fd_)) continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[1024];
            while (!stop_ && request.find("\r\n\r\n") == std::string::npos && readable(client)) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            for (std::size_t i = 0; i < answer.size() && !stop_; i += 8) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250) * 8 / answer.size());
                if (::send(client, answer.data() + i, std::min<std::size_t>(8, answer.size() - i), MSG_NOSIGNAL) < 0)
                    break;
            }
            ::close(client);
            ++answered_;
        }
    }

    int fd_ = -1;
    std::string url_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
};

// Frames of the home screen on the wall clock, 60 a second, for longer than the HTTP client
// waits for an answer (so that a timeout or an answer reaches a frame), after 100 reports were
// queued on a loopback server that takes the connection and never answers (`silent`), on one
// that answers slowly (`slow`), or with no report waiting (`none`). The worst frame of each
// is set beside the worst with none (target: no more than 1 ms worse).
enum class Waiting { none, silent, slow };

void BM_FramesWithReportsWaiting(benchmark::State& state, Waiting waiting) {
    SilentServer silent;
    SlowServer slow;
    ReportingGame reporting;
    const std::string& url = waiting == Waiting::slow ? slow.url() : silent.url();
    if (!reporting.start(url)) {
        state.SkipWithError("no started game");
        return;
    }
    const engine::HttpOptions client;
    const double seconds = gamebench::smokeRun() ? 0.2 : client.totalTimeout + 2;
    gamebench::FrameTimes times;
    for (auto _ : state) {
        reporting.newClient();
        if (waiting != Waiting::none)
            for (int i = 0; i < 100; ++i) sendOneReport();
        const auto begin = Clock::now();
        auto next = begin;
        while (std::chrono::duration<double>(Clock::now() - begin).count() < seconds) {
            const auto start = Clock::now();
            reporting.game->driver.frames(1);
            times.add(nanosecondsSince(start));
            reporting.game->log.clear();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    reporting.newClient();
    state.counters["worst_frame_ms"] = times.worst() / 1e6;
    state.counters["p99_frame_ms"] = times.percentile(0.99) / 1e6;
    state.counters["mean_frame_us"] = times.mean() / 1e3;
    state.counters["frames"] = static_cast<double>(times.count());
    state.counters["seconds"] = seconds;
    if (waiting == Waiting::slow) state.counters["answered"] = slow.answered();
}
BENCHMARK_CAPTURE(BM_FramesWithReportsWaiting, none, Waiting::none)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramesWithReportsWaiting, silent, Waiting::silent)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramesWithReportsWaiting, slow, Waiting::slow)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
