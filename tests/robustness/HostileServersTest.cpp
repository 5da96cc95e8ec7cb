// Hostile servers on the loopback: a report server that refuses, resets, fails, never answers
// or never stops answering, and a catalogue server that sends half a file, far too much or
// nothing. The game's frames go on while a server holds a request, its memory stays bounded,
// and it never keeps a partial catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "game/ads/AdsManager.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/services/ResourceEventsManager.h"
#include "game/services/ZEMANetworking.h"
#include "robustness/RobustFixture.h"
#include "support/LocalHttpServer.h"

namespace robust {
namespace {

using engine::testing::Reply;
using engine::testing::Route;
using Clock = std::chrono::steady_clock;

constexpr double timeoutSeconds = 0.3;

struct Misbehaviour {
    std::string name;
    Route route;
    bool refuse = false;  // nothing listens at all
};
void PrintTo(const Misbehaviour& m, std::ostream* out) { *out << m.name; }

std::string name(const ::testing::TestParamInfo<Misbehaviour>& test) { return test.param.name; }

class HostileServer : public GameRun {
protected:
    HostileServer() : GameRun(true, gametest::quickHttp(timeoutSeconds)) {
        settings().setBool(storeKeys::initForFirstTime, false);
        server.route("/marker", {200, ""});
        {
            engine::LogCapture quiet;
            config = Config::sharedManager();
        }
        saved = *config;
        config->reportingBaseUrl = server.url("/reports/");
        config->catalogueBaseUrl = server.url("/plist/");
        ZEMANetworking::getInstance()->init();
        start();
        app.deviceUuid = "device-1";
    }
    ~HostileServer() override {
        runtime.http()->shutDown();
        *config = saved;
    }

    // A body that never ends must be cut off by the size limit, not by the clock: a long
    // timeout lets a client without a limit show itself by the memory it takes.
    void allowTimeFor(const Misbehaviour& m) {
        if (m.route.reply == Reply::Endless || m.route.reply == Reply::Sized) useTimeout(5);
    }
    void useTimeout(double seconds) {
        runtime.http()->shutDown();
        runtime.setHttp(std::make_unique<engine::HttpClient>(runtime.mainQueue(), gametest::quickHttp(seconds)));
    }

    // Runs frames until every request queued so far has ended (a marker queued behind them has
    // its answer: the client answers in order), at most 10 s, keeping the peak of resident
    // memory above what was in use before. With a server that holds a request, frames must go
    // on while it does: a frame that waited for the network would return only with the answer.
    bool framesUntilIdle(bool serverHolds) {
        bool marked = false;
        EXPECT_TRUE(runtime.http()->get(server.url("/marker"), [&](const engine::HttpResponse&) { marked = true; }));
        return framesUntil([&] { return marked; }, serverHolds);
    }
    bool framesUntil(const std::function<bool()>& done, bool serverHolds) {
        long base = Memory::currentKb();
        Memory::resetPeak();
        if (serverHolds) {
            EXPECT_TRUE(server.waitForRequests(1, std::chrono::seconds(5)));
            driver.frames(3);
            EXPECT_FALSE(done()) << "a frame waited for the network";
        }
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!done() && Clock::now() < deadline) {
            driver.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        grewKb = Memory::peakKb() - base;
        return done();
    }

    engine::testing::LocalHttpServer server;
    Config* config = nullptr;
    Config saved;
    long grewKb = 0;
};

class BadReportServer : public HostileServer, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(BadReportServer, CostsTheGameNeitherFramesNorMemoryAndTheSpendReportStillClears) {
    allowTimeFor(GetParam());
    if (GetParam().refuse)
        config->reportingBaseUrl = engine::testing::LocalHttpServer::refusingUrl("/reports/");
    else
        server.routePrefix("/reports/", GetParam().route);
    ResourceEventsManager* events = ResourceEventsManager::getInstance();
    events->init();
    events->addEvent("gaeBuckSpend_Hint", "", "", 3);

    engine::LogCapture capture;
    ZEMANetworking* reports = ZEMANetworking::getInstance();
    reports->sendUserActivity("Play");
    reports->sendUserAdStatus(1, 0, 0, 0, 0, 0, 0, "Hint");
    reports->sendBuckSpendEventsOfPreviousSession(app.deviceUuid, 0, events->buckEvents.events,
                                                  "send_unpaid_user_allBuckSpendEvents_battle");
    auto failures = [&] {
        return std::count_if(capture.lines().begin(), capture.lines().end(), [](const std::string& line) {
            return line.rfind("HttpClient: GET", 0) == 0 && line.find("failed") != std::string::npos;
        });
    };
    ASSERT_TRUE(framesUntilIdle(GetParam().route.reply == Reply::Hang));
    EXPECT_EQ(failures(), 3) << "every report ended as a failure";
    EXPECT_LT(grewKb, 128 * 1024) << "KiB kept for answers that never end";
    EXPECT_EQ(events->buckEvents.events.count("gaeBuckSpend_Hint"), 0u) << "the store clears whatever the answer";
    EXPECT_FALSE(capture.mentions("device-1")) << "the device id stays out of the log";
    EXPECT_TRUE(homeScreenShown());
}

INSTANTIATE_TEST_SUITE_P(ServerThreads, BadReportServer,
                         ::testing::Values(Misbehaviour{"refuses", {}, true},
                                           Misbehaviour{"resets", {200, "", Reply::Reset}},
                                           Misbehaviour{"fails", {500, "internal error", Reply::Answer}},
                                           Misbehaviour{"sleepsPastTheTimeout", {200, "", Reply::Hang}},
                                           Misbehaviour{"neverStops", {200, "", Reply::Endless}}),
                         name);

class BadCatalogueServer : public HostileServer, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(BadCatalogueServer, LeavesThePreviousCopyAndNoPartialOne) {
    allowTimeFor(GetParam());
    server.route("/plist/online-config.plist", GetParam().route);
    const std::string copy = writableDir + catalogue::fileName;
    const std::string previous = "<plist version=\"1.0\"><dict><key>zemaad</key><dict/></dict></plist>";
    writeFile(copy, previous);

    engine::LogCapture capture;
    AdsManager::sharedManager()->init();
    ASSERT_TRUE(framesUntilIdle(GetParam().route.reply == Reply::Hang));
    EXPECT_TRUE(capture.mentions("online-config.plist failed"));
    EXPECT_LT(grewKb, 64 * 1024) << "KiB kept for a download that goes to a file";
    EXPECT_EQ(readFile(copy), previous);
    EXPECT_EQ(writableFilesStartingWith(catalogue::fileName), std::vector<std::string>{catalogue::fileName})
        << "no temporary file left";
    EXPECT_TRUE(homeScreenShown());
}

INSTANTIATE_TEST_SUITE_P(
    ServerThreads, BadCatalogueServer,
    ::testing::Values(Misbehaviour{"halfAFile",
                                   {200, "<plist version=\"1.0\"><dict><key>zemaad</key>", Reply::CloseMidBody}},
                      Misbehaviour{"fiftyMegabytes", {200, "", Reply::Sized, std::size_t{50} << 20}},
                      Misbehaviour{"neverStops", {200, "", Reply::Endless}},
                      Misbehaviour{"sleepsPastTheTimeout", {200, "", Reply::Hang}},
                      Misbehaviour{"fails", {500, "<plist/>", Reply::Answer}}),
    name);

}  // namespace
}  // namespace robust
