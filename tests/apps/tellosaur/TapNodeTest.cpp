// tap-node on the generated asset pack, where a node's bounds and what it draws part: the quit
// panel's cards and the level selection's cells draw their picture centred on their origin, and
// the level selection's later pages lie beside the frame.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/tellosaur/Runner.h"
#include "support/TemporaryFolder.h"

namespace runner {
namespace {

class TapNode : public ::testing::Test {
protected:
    void SetUp() override {
        options.headless = true;
        options.assets = TELLO_ASSET_DIR;
        options.data = folder.at("data");
        options.hostLog = folder.at("host.jsonl");
        options.host = folder.at("host.json");
        options.seed = 1;
        // Past the opening story, twelve level cells open.
        std::ofstream(options.host) << R"({"settings": {"initForFirstTimeKey": false, "howToPlayTutorialKey": false,
            "blowUpUnusefulLetterKey": false, "glyphtaleLevelKey": 3, "GTMaxCompletedLevelKey": 14}})";
    }

    int runScript(const std::string& text) {
        options.script = folder.at("script.txt");
        std::ofstream(options.script) << text;
        return run(options);
    }

    std::vector<nlohmann::json> hostCalls(const std::string& method) const {
        std::vector<nlohmann::json> calls;
        std::ifstream in(options.hostLog);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json call = nlohmann::json::parse(line);
            if (call.value("method", "") == method) calls.push_back(call);
        }
        return calls;
    }

    nlohmann::json settings() const {
        std::ifstream in(folder.at("settings.json"));
        return nlohmann::json::parse(in);
    }

    // From the home screen through a level's pause panel into the level selection.
    static std::string toLevelSelection() {
        return "frames 60\n"
               "tap-node class=MenuItem image=Images/Glyphtale/btn-play.png\n"
               "frames 120\n"
               "tap-node class=MenuItem image=Images/Glyphtale/Button/btn-pause.png\n"
               "frames 60\n"
               "tap-node class=MenuItem image=Images/Glyphtale/Button/btn-level.png\n"
               "frames 60\n";
    }

    engine::testing::TemporaryFolder folder{"tap-node"};
    Options options;
};

TEST_F(TapNode, ACardOfTheQuitPanelOpensItsGame) {
    // Both are games that are not installed: their store pages open. The top card shows whole
    // under the header; of the one below it the part above the Yes and No bar shows, and the tap
    // goes there. The card below that lies out of the list's window.
    ASSERT_EQ(runScript("frames 60\nkey back\nframes 60\n"
                        "tap-node class=ScrollableButton tag=2\nframes 2\n"
                        "tap-node class=ScrollableButton tag=3\nframes 2\n"),
              0);
    const std::vector<nlohmann::json> opened = hostCalls("startGameFromPlayStoreWithPackageName");
    ASSERT_EQ(opened.size(), 2u) << "each tap reached its card";
    EXPECT_EQ(opened[0]["args"][0], "com.example.cometcourier");
    EXPECT_EQ(opened[1]["args"][0], "com.example.pebbleparade");
    EXPECT_EQ(runScript("frames 60\nkey back\nframes 60\ntap-node class=ScrollableButton tag=1\n"), 2);
}

TEST_F(TapNode, ACellOfTheLevelSelectionStartsItsLevel) {
    ASSERT_EQ(runScript(toLevelSelection() + "tap-node class=ScrollableButton name=YES index=4\nframes 60\nsettings " +
                        folder.at("settings.json") + "\n"),
              0);
    EXPECT_EQ(settings()["glyphtaleLevelKey"], 7) << "the fifth open cell is level 7";
}

TEST_F(TapNode, MatchesBesideTheFrameDoNotCount) {
    // The first page shows nine of the twelve open cells; the next page begins beside the frame.
    EXPECT_EQ(runScript(toLevelSelection() + "tap-node class=ScrollableButton name=YES index=8\n"), 0);
    EXPECT_EQ(runScript(toLevelSelection() + "tap-node class=ScrollableButton name=YES index=9\n"), 2);
}

}  // namespace
}  // namespace runner
