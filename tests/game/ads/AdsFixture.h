// AdsFixture: the game over a loopback server that stands in for the reporting and catalogue
// servers, with the deployment values pointed at it and an id for every ad unit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/services/PropertyList.h"
#include "game/HttpGameFixture.h"
#include "game/app/Config.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMANetworking.h"

namespace adstest {

class AdsTest : public gametest::HttpGameTest {
protected:
    AdsTest() {
        config->reportingBaseUrl = server.url("/reports/");
        config->catalogueBaseUrl = server.url("/plist/");
        config->ownStoreId = "1000000001";
        setAdUnits(*config);
        ZEMANetworking::getInstance()->init();
        ZEMAFirebaseManager::sharedManager()->init();
        app.deviceUuid = "device-1";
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
};

}  // namespace adstest
