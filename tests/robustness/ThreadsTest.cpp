// Where threads meet: many threads posting to the main-thread queue while frames run, and the
// HTTP worker completing many requests into frames, then shut down with requests in flight.
// They assert the outcome here and are run under ThreadSanitizer by scripts/tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/HeadlessFixture.h"
#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "support/LocalHttpServer.h"

namespace robust {
namespace {

using Clock = std::chrono::steady_clock;

class Threads : public engine::testing::HeadlessTest {
protected:
    // Runs frames until `done` holds or 10 s pass.
    bool framesUntil(const std::function<bool()>& done) {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < deadline) {
            driver.frames(1);
            std::this_thread::yield();
        }
        return done();
    }
};

TEST_F(Threads, FunctionsPostedFromManyThreadsAllRunOnTheMainThreadInTheirOrder) {
    constexpr int posters = 8, each = 500;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(posters);  // touched on the main thread only
    bool offMain = false;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < posters; ++t) {
        threads.emplace_back([&, t] {
            ++started;
            for (int i = 0; i < each; ++i)
                runtime.mainQueue().post([&, t, i] {
                    offMain = offMain || std::this_thread::get_id() != main;
                    seen[t].push_back(i);
                });
        });
    }
    // Frames run while the threads post.
    ASSERT_TRUE(framesUntil([&] {
        std::size_t total = 0;
        for (const auto& s : seen) total += s.size();
        return started.load() == posters && total == std::size_t{posters} * each;
    }));
    for (std::thread& thread : threads) thread.join();
    driver.frames(1);
    EXPECT_FALSE(offMain);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), std::size_t{each});
        for (int i = 0; i < each; ++i) ASSERT_EQ(s[i], i) << "out of posting order";
    }
}

TEST_F(Threads, TheHttpWorkerCompletesIntoFramesAndStopsWithRequestsInFlight) {
    engine::testing::LocalHttpServer server;
    server.route("/fast", {200, "ok"});
    server.route("/never", {200, "", engine::testing::Reply::Hang});
    engine::LogCapture quiet;
    {
        engine::HttpClient http(runtime.mainQueue());
        int completed = 0;
        constexpr int requests = 100;
        for (int i = 0; i < requests; ++i)
            ASSERT_TRUE(
                http.get(server.url("/fast"), [&](const engine::HttpResponse& r) { completed += r.succeeded(); }));
        ASSERT_TRUE(framesUntil([&] { return completed == requests; }));

        std::atomic<int> late{0};
        for (int i = 0; i < 20; ++i)
            http.get(server.url(i % 2 ? "/never" : "/fast"), [&](const engine::HttpResponse&) { ++late; });
        ASSERT_TRUE(server.waitForRequests(requests + 2));
        driver.frames(2);
        // Returns although a request is held by the server for ever.
        http.shutDown();
        int before = late.load();
        driver.frames(3);
        EXPECT_EQ(late.load(), before) << "nothing completes after shut-down";
    }
}

}  // namespace
}  // namespace robust
