// The deployment settings: read from the shipped file, overridden by a second one, ad codes
// mapped to their ids, and the attribution key kept out of the logs.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/GameFixture.h"
#include "game/app/Config.h"

namespace {

// The override file is set on the Config class and not on one object, so it would carry over into
// other tests. It is therefore reset both before and after each one.
class Deployment : public gametest::GameTest {
protected:
    void SetUp() override {
        writeAsset("Config/deployment.json",
                   R"({"productKey": "tello01", "reportingBaseUrl": "https://r.example.invalid/tello01/",
                       "adUnit401": "ca-app-pub-1111111111111111/2222222222", "adUnit104": "111_104",
                       "adUnit105": "111_104", "tenjinApiKey": "SECRETKEY0123456789ABCDEFGHIJKLM"})");
        Config::setOverrideFile("");
    }
    void TearDown() override { Config::setOverrideFile(""); }
};

TEST_F(Deployment, ReadsTheShippedValuesAndMapsAdCodes) {
    Config config;
    ASSERT_TRUE(config.init());
    EXPECT_EQ(config.productKey, "tello01");
    EXPECT_EQ(config.reportingBaseUrl, "https://r.example.invalid/tello01/");
    EXPECT_EQ(config.adUnitForCode(401), "ca-app-pub-1111111111111111/2222222222");
    EXPECT_EQ(config.adUnitForCode(105), config.adUnitForCode(104));
    // Codes without an entry give the text "0", not an empty string. The ad manager's search
    // passes over such codes.
    for (int code : {107, 209, 303, 405, 0, 999, 402}) EXPECT_EQ(config.adUnitForCode(code), "0") << code;
    EXPECT_EQ(config.tenjinApiKey(), "SECRETKEY0123456789ABCDEFGHIJKLM");
}

TEST_F(Deployment, AnOverrideFileReplacesKeysItHas) {
    std::string path = (root / "override.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // init() reads it.
    std::ofstream(path) << R"({"reportingBaseUrl": "http://127.0.0.1:9/tello01/"})";
    Config::setOverrideFile(path);
    Config config;
    config.init();
    EXPECT_EQ(config.reportingBaseUrl, "http://127.0.0.1:9/tello01/");
    // The files are merged key by key: the override holds only the base URL, and the product key
    // still comes from the first file.
    EXPECT_EQ(config.productKey, "tello01") << "keys the override lacks keep their shipped value";
}

TEST_F(Deployment, MissingOrBrokenSettingsLeaveEmptyValuesAndALogLine) {
    writeAsset("Config/deployment.json", "{ not json");
    engine::LogCapture capture;
    Config config;
    // init() succeeds even here, so a caller cannot learn of broken settings from its result, only
    // from the log line and the empty values.
    EXPECT_TRUE(config.init());
    EXPECT_EQ(config.reportingBaseUrl, "");
    EXPECT_TRUE(capture.mentions("Deployment settings are not a JSON object"));
}

TEST_F(Deployment, TheAttributionKeyIsNeverLogged) {
    // Must exist before initializeOthers() runs, or lines logged during it would be missed.
    engine::LogCapture capture;
    app.initializeOthers();
    // Looks for the beginning of the key only, so a shortened key in the log is found too.
    for (const std::string& line : capture.lines()) EXPECT_EQ(line.find("SECRETKEY"), std::string::npos) << line;
}

}  // namespace
