// The main-thread cost of queuing one GET while the worker is busy failing earlier ones
// against a loopback port that refuses.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/HttpClient.h"

namespace {

// Requests per client before it is replaced, so the queue never fills and memory stays flat.
constexpr int requestsPerClient = 2000;

// A loopback port where nothing listens.
std::string refusingUrl() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(probe);
    if (!bound) return {};
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/report?udid=0&event=bench";
}

void BM_QueueOneGet(benchmark::State& state) {
    engine::LogCapture quiet;  // the failures' log lines stay out of the report
    engine::MainQueue mainQueue;
    engine::HttpOptions options;
    options.maxQueued = requestsPerClient;
    const std::string url = refusingUrl();
    if (url.empty()) {
        state.SkipWithError("no free loopback port");
        return;
    }
    auto client = std::make_unique<engine::HttpClient>(mainQueue, options);
    int queued = 0;
    int refused = 0;
    double worst = 0;

    for (auto _ : state) {
        if (queued == requestsPerClient) {
            client = std::make_unique<engine::HttpClient>(mainQueue, options);
            mainQueue.runPending();
            queued = 0;
        }
        auto start = std::chrono::steady_clock::now();
        bool accepted =
            client->get(url, [](const engine::HttpResponse& response) { benchmark::DoNotOptimize(response.status); });
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        worst = std::max(worst, took);
        refused += accepted ? 0 : 1;
        ++queued;
    }
    client.reset();
    mainQueue.runPending();
    state.counters["refused"] = refused;
    state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_QueueOneGet)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
