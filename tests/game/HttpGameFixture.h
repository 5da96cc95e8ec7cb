// HttpGameFixture: the game fixture with an HTTP client and a loopback server that stands in
// for the game's servers; the deployment values a test points at it are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "game/GameFixture.h"
#include "game/app/Config.h"
#include "support/LocalHttpServer.h"

namespace gametest {

class HttpGameTest : public GameTest {
protected:
    HttpGameTest() : GameTest(quickHttp(2)) {
        EXPECT_TRUE(server.listening());
        server.route("/marker", {200, ""});
        {
            engine::LogCapture quiet;
            config = Config::sharedManager();
        }
        if (config) saved = *config;
    }
    ~HttpGameTest() override {
        runtime.http()->shutDown();
        if (config) *config = saved;
    }

    // Runs the main-thread queue until `done` holds (at most five seconds).
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            runtime.mainQueue().runPending();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Sends a marker through the same client and waits until its completion has run: the
    // client answers in order, so every request queued before it has completed by then.
    void settle() {
        bool marked = false;
        ASSERT_TRUE(runtime.http()->get(server.url("/marker"), [&](const engine::HttpResponse&) { marked = true; }));
        ASSERT_TRUE(runUntil([&] { return marked; }));
    }

    // The client's lines about unanswered requests stay out of the test output.
    engine::LogCapture quiet_;
    engine::testing::LocalHttpServer server;
    Config* config = nullptr;
    Config saved;
};

}  // namespace gametest
