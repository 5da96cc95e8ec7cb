// AdsFixture: the game fixture with an HTTP client and a loopback server that stands in for
// the reporting and catalogue servers, and the deployment values pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/HttpClient.h"
#include "engine/services/PropertyList.h"
#include "game/GameFixture.h"
#include "game/app/Config.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMANetworking.h"
#include "support/LocalHttpServer.h"

namespace adstest {

class AdsTest : public gametest::GameTest {
protected:
    AdsTest() {
        EXPECT_TRUE(server.listening());
        server.route("/marker", {200, ""});
        engine::HttpOptions options;
        options.connectTimeout = 2;
        options.totalTimeout = 2;
        runtime.setHttp(std::make_unique<engine::HttpClient>(runtime.mainQueue(), options));
        {
            engine::LogCapture quiet;
            config = Config::sharedManager();
        }
        saved = *config;
        config->reportingBaseUrl = server.url("/reports/");
        config->catalogueBaseUrl = server.url("/plist/");
        config->ownStoreId = "1000000001";
        setAdUnits(*config);
        ZEMANetworking::getInstance()->init();
        ZEMAFirebaseManager::sharedManager()->init();
        app.deviceUuid = "device-1";
    }
    ~AdsTest() override {
        runtime.http()->shutDown();
        *config = saved;
    }

    // An id for every ad code that has one, named after the code.
    static void setAdUnits(Config& ids) {
        auto admob = [](int code) { return "ca-app-pub-1111111111111111/000000" + std::to_string(code); };
        auto audience = [](int code) { return "222222222222222_000000000000" + std::to_string(code); };
        std::string* admobUnits[] = {&ids.adUnit201, &ids.adUnit202, &ids.adUnit203, &ids.adUnit204,
                                     &ids.adUnit205, &ids.adUnit206, &ids.adUnit207, &ids.adUnit208};
        for (int i = 0; i < 8; ++i) *admobUnits[i] = admob(201 + i);
        std::string* audienceUnits[] = {&ids.adUnit101, &ids.adUnit102, &ids.adUnit103,
                                        &ids.adUnit104, &ids.adUnit105, &ids.adUnit106};
        for (int i = 0; i < 6; ++i) *audienceUnits[i] = audience(101 + i);
        ids.adUnit301 = audience(301);
        ids.adUnit302 = audience(302);
        std::string* interstitials[] = {&ids.adUnit401, &ids.adUnit402, &ids.adUnit403, &ids.adUnit404};
        for (int i = 0; i < 4; ++i) *interstitials[i] = admob(401 + i);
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

    // Sends a marker through the same client and waits for its answer: the client answers in
    // order, so every request queued before it has reached the server by then.
    void settle() {
        bool marked = false;
        ASSERT_TRUE(runtime.http()->get(server.url("/marker"), [&](const engine::HttpResponse&) { marked = true; }));
        ASSERT_TRUE(runUntil([&] { return marked; }));
    }

    // The targets that arrived under a path prefix, in order.
    std::vector<std::string> targetsUnder(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& target : server.targets())
            if (target.rfind(prefix, 0) == 0) found.push_back(target);
        return found;
    }

    // The catalogue among the assets, one record per key.
    void writeCatalogue(const std::vector<std::string>& records) {
        engine::ValueMap games;
        for (std::size_t i = 0; i < records.size(); ++i) games["game" + std::to_string(i)] = records[i];
        engine::ValueMap list;
        list["zemaad"] = std::move(games);
        list["zemaadReward"] = engine::ValueMap{};
        engine::Bytes bytes = engine::serializePropertyList(engine::Value(std::move(list)));
        writeAsset("Images/Plist/online-config.plist", std::string(bytes.begin(), bytes.end()));
    }

    // The client's lines about unanswered requests stay out of the test output.
    engine::LogCapture quiet_;
    engine::testing::LocalHttpServer server;
    Config* config = nullptr;
    Config saved;
};

}  // namespace adstest
