// Autoplay through the runner on the generated asset pack: the opening story and levels won
// from a fresh start, a later run through the home screen, the guard against a stuck level.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "apps/tellosaur/Runner.h"
#include "apps/tellosaur/SceneSheet.h"
#include "engine/services/Image.h"
#include "support/TemporaryFolder.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

class Autoplay : public ::testing::Test {
protected:
    void SetUp() override {
        options.assets = TELLO_ASSET_DIR;
        options.data = (root / "data").string();
        options.seed = 1;
    }

    // Runs with the settings written to settings.json afterwards; keeps the autoplay lines
    // (and every line in `log`).
    int play(int levels) {
        options.autoplay = levels;
        options.headless = true;
        options.script = (root / "after.txt").string();
        std::ofstream(options.script) << "settings " << (root / "settings.json").string() << "\n";
        ::testing::internal::CaptureStdout();
        int code = run(options);
        std::istringstream out(::testing::internal::GetCapturedStdout());
        lines.clear();
        log.clear();
        for (std::string line; std::getline(out, line);) {
            log.push_back(line);
            if (line.rfind("autoplay: ", 0) == 0) lines.push_back(line.substr(10));
        }
        return code;
    }
    // The autoplay lines that start with `prefix`.
    std::vector<std::string> linesStarting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }
    nlohmann::json settings() const {
        std::ifstream in(root / "settings.json");
        return nlohmann::json::parse(in);
    }
    std::set<std::string> shots() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root / "shots")) names.insert(entry.path().filename().string());
        return names;
    }

    engine::testing::TemporaryFolder folder{"autoplay"};
    fs::path root{folder.path()};
    Options options;
    std::vector<std::string> lines;
    std::vector<std::string> log;
};

// The real pack holds every picture, font and sound the opening story and forty levels use:
// no screen logs one as missing or unreadable.
TEST_F(Autoplay, TheOpeningStoryAndFortyLevelsFindEveryPictureFontAndSound) {
    options.shots = (root / "shots").string();
    options.shotSize = {90, 160};
    ASSERT_EQ(play(40), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesStarting("40 of 40 levels won (and 3 in the opening story)").size(), 1u);
    const char* missing[] = {"Image not found",     "Image is not a PNG", "Image cannot be decoded", "Font not found",
                             "Font cannot be read", "Sound not found",    "Sound cannot be read"};
    for (const std::string& line : log)
        for (const char* text : missing) EXPECT_EQ(line.find(text), std::string::npos) << line;
}

TEST_F(Autoplay, AFreshStartPlaysTheOpeningStoryThenWinsEveryLevel) {
    options.shots = (root / "shots").string();
    options.shotSize = {144, 256};
    ASSERT_EQ(play(3), 0) << ::testing::PrintToString(lines);

    const std::vector<std::string> story = linesStarting("level 0 ");
    ASSERT_EQ(story.size(), 1u);
    EXPECT_EQ(story[0].rfind("level 0 (opening story) won, words LAND,", 0), 0u) << story[0];
    ASSERT_EQ(linesStarting("level 1 (opening story) won, words FOLLOW,").size(), 1u);
    ASSERT_EQ(linesStarting("level 2 (opening story) won, words GET EGG,").size(), 1u)
        << "the blow-up tutorial is won by a second other word";
    for (const char* level : {"level 3 won", "level 4 won", "level 5 won"})
        EXPECT_EQ(linesStarting(level).size(), 1u) << level;
    EXPECT_EQ(linesStarting("3 of 3 levels won (and 3 in the opening story)").size(), 1u)
        << ::testing::PrintToString(lines);

    nlohmann::json stored = settings();
    EXPECT_EQ(stored["glyphtaleLevelKey"], 6);
    EXPECT_EQ(stored["initForFirstTimeKey"], false);

    const std::set<std::string> taken = shots();
    // Among them the ones the README shows.
    for (const char* name : {"home.png", "story-page-01.png", "story-page-03-won.png", "story-page-12.png",
                             "level-000-play.png", "level-001-play.png", "level-003-won.png", "level-004-play.png",
                             "pause.png", "level-selection.png", "level-005-won.png"})
        EXPECT_TRUE(taken.count(name)) << name;
    for (const std::string& name : taken) {
        std::ifstream in(root / "shots" / name, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto size = engine::readPngSize(bytes);
        ASSERT_TRUE(size) << name;
        EXPECT_EQ(*size, (engine::Size{144, 256})) << name;
    }
}

// Each story scene played is one sheet of moments at the screenshots' size, six a row; a level
// without a scene (6) has none.
TEST_F(Autoplay, SavesEveryStorySceneItPlaysAsASheetOfItsMoments) {
    options.scenes = (root / "scenes").string();
    options.shotSize = {72, 128};
    ASSERT_EQ(play(4), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesStarting("3 story scenes in " + options.scenes).size(), 1u) << ::testing::PrintToString(lines);
    std::set<std::string> sheets;
    for (const auto& entry : fs::directory_iterator(root / "scenes")) sheets.insert(entry.path().filename().string());
    EXPECT_EQ(sheets, (std::set<std::string>{"scene-003.png", "scene-004.png", "scene-005.png"}));
    for (const std::string& name : sheets) {
        std::ifstream in(root / "scenes" / name, std::ios::binary);
        auto size = engine::readPngSize(
            std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        ASSERT_TRUE(size) << name;
        const int gap = SceneSheet::gap, across = static_cast<int>(size->width) - gap,
                  down = static_cast<int>(size->height) - gap;
        EXPECT_EQ(across % (72 + gap), 0) << name;
        EXPECT_EQ(down % (128 + gap), 0) << name;
        // The stones' scene lasts five seconds: two rows of moments.
        if (name == "scene-003.png") {
            EXPECT_EQ(across / (72 + gap), SceneSheet::columns);
            EXPECT_EQ(down / (128 + gap), 2);
        }
    }
}

TEST(SceneSheetLayout, MomentsGoLeftToRightThenDownOnDarkGrey) {
    SceneSheet sheet;
    EXPECT_TRUE(sheet.compose().empty());
    for (std::uint8_t i = 0; i < 7; ++i) {
        engine::Image moment;
        moment.width = 10;
        moment.height = 20;
        moment.pixels.assign(10 * 20 * 4, static_cast<std::uint8_t>(100 + i));
        sheet.add(moment);
    }
    const engine::Image composed = sheet.compose();
    const int gap = SceneSheet::gap;
    ASSERT_EQ(composed.width, gap + SceneSheet::columns * (10 + gap));
    ASSERT_EQ(composed.height, gap + 2 * (20 + gap));
    EXPECT_EQ(composed.at(0, 0)[0], 40) << "the gap";
    EXPECT_EQ(composed.at(gap, gap)[0], 100) << "the first moment, top left";
    EXPECT_EQ(composed.at(gap + 5 * (10 + gap) + 9, gap + 19)[0], 105) << "the sixth ends the first row";
    EXPECT_EQ(composed.at(gap, gap + 20 + gap)[0], 106) << "the seventh starts the second";
    EXPECT_EQ(composed.at(gap + 10 + gap, gap + 20 + gap)[0], 40) << "nothing after the last";
}

TEST_F(Autoplay, ALaterRunGoesThroughTheHomeScreensPlayButton) {
    ASSERT_EQ(play(1), 0) << ::testing::PrintToString(lines);
    ASSERT_EQ(linesStarting("level 3 won").size(), 1u);

    options.shots = (root / "shots").string();
    options.shotSize = {72, 128};
    ASSERT_EQ(play(2), 0) << ::testing::PrintToString(lines);
    EXPECT_TRUE(linesStarting("level 0 ").empty()) << "the opening story is played once";
    EXPECT_EQ(linesStarting("level 4 won").size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesStarting("level 5 won").size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(shots().count("home.png"));
    EXPECT_EQ(settings()["glyphtaleLevelKey"], 6);
}

TEST_F(Autoplay, AnAdThatNeverClosesStopsTheRunWithExitCodeThree) {
    // Past the opening story, with every ad lasting a day: the interstitial after the second
    // level won in a row never lets the continue button be tapped. The ads start once a
    // process, so the run gets a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    options.host = (root / "host.json").string();
    std::ofstream(options.host) << R"({
      "settings": {"initForFirstTimeKey": false, "howToPlayTutorialKey": false, "blowUpUnusefulLetterKey": false,
                   "glyphtaleLevelKey": 3, "GTMaxCompletedLevelKey": 3},
      "ads": {"admobRewarded": {"watch": 86400}, "admobInterstitial": {"watch": 86400},
              "fbRewarded": {"watch": 86400}, "fbInterstitial": {"watch": 86400}}})";
    EXPECT_EXIT(
        {
            int code = play(3);
            for (const std::string& line : lines) std::cerr << line << "\n";
            fs::remove_all(root);  // the exit skips the folder's removal
            std::exit(code);
        },
        ::testing::ExitedWithCode(3),
        "level 3 won.*\nlevel 4 not won after 7200 frames \\(waiting for the interstitial to close\\)\n"
        "1 of 3 levels won");
}

TEST_F(Autoplay, ASoakTakesEveryDetourAndStillWinsEveryLevel) {
    // The detours check themselves: a tile that moves on a stray tap, during a pause or while a
    // word is judged, a half-formed word lost, a frame loop that runs in the background, a bomb
    // that takes a letter of the final word — each stops the run with exit code 3.
    options.soak = true;
    options.seed = 5;
    ASSERT_EQ(play(40), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesStarting("40 of 40 levels won (and 3 in the opening story)").size(), 1u)
        << ::testing::PrintToString(lines);

    const std::vector<std::string> summary = linesStarting("detours ");
    ASSERT_EQ(summary.size(), 1u) << ::testing::PrintToString(lines);
    for (const char* detour : {"background", "judging-tap", "pause", "quit-panel", "stray-taps", "tile-in-out"})
        EXPECT_NE(summary[0].find(std::string(detour) + " "), std::string::npos) << detour << " in " << summary[0];
    EXPECT_NE(summary[0].find("-in-word "), std::string::npos) << "some detours come inside a word: " << summary[0];
    int bombs = 0, withDetours = 0;
    for (const std::string& line : lines) {
        if (line.find(", bomb") != std::string::npos || line.find(" bomb,") != std::string::npos) ++bombs;
        if (line.find(", detours ") != std::string::npos) ++withDetours;
    }
    EXPECT_GT(bombs, 0) << "a soak also uses bombs";
    EXPECT_GT(withDetours, 20) << "most levels take a detour";

    nlohmann::json stored = settings();
    EXPECT_EQ(stored["glyphtaleLevelKey"], 43);
}

// A headless run that draws (screenshots) decodes each next story page ahead on a worker, as a
// window does; the soak's detours go on while pages are decoded, and every page shows its
// picture (the shot's mean colour is the page's, the text box aside), not the backdrop of a
// page that could not be had. The long run is in scripts/stress.
// Its pictures are decoded on a worker, so it also runs under ThreadSanitizer.
class AutoplayThreads : public Autoplay {};

TEST_F(AutoplayThreads, ASoakWithScreenshotsShowsEveryStoryPageDecodedAhead) {
    options.soak = true;
    options.seed = 7;
    options.shots = (root / "shots").string();
    options.shotSize = {72, 128};
    ASSERT_EQ(play(10), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(linesStarting("10 of 10 levels won (and 3 in the opening story)").size(), 1u)
        << ::testing::PrintToString(lines);
    auto meanColour = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        auto picture = engine::decodePng(
            std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        std::array<double, 3> mean{};
        if (!picture) return mean;
        for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c) mean[c] += picture->pixels[i + c];
        const double pixels = static_cast<double>(picture->width) * picture->height;
        for (double& channel : mean) channel /= pixels;
        return mean;
    };
    int pages = 0;
    for (const std::string& name : shots()) {
        if (name.rfind("story-page-", 0) != 0) continue;
        ++pages;
        const int number = std::stoi(name.substr(std::string("story-page-").size(), 2));
        const auto shown = meanColour(root / "shots" / name);
        const auto page = meanColour(fs::path(TELLO_ASSET_DIR) / "Images/Glyphtale/Story/Story-1" /
                                     ("page-" + std::to_string(number) + ".png"));
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(shown[c], page[c], 40) << name << " does not show its page (channel " << c << ")";
    }
    EXPECT_EQ(pages, 12);
}

TEST(AutoplayOptions, ParseAndRefuse) {
    const char* good[] = {"tellosaur",   "--autoplay", "12",     "--shots",  "out",
                          "--shot-size", "360x640",    "--soak", "--scenes", "scenes"};
    std::string error;
    auto options = parseOptions(10, good, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->autoplay, 12);
    EXPECT_TRUE(options->headless) << "autoplay runs headless";
    EXPECT_EQ(options->shots, "out");
    EXPECT_EQ(options->shotSize, (engine::Size{360, 640}));
    EXPECT_TRUE(options->soak);
    EXPECT_EQ(options->scenes, "scenes");
    const std::vector<std::vector<const char*>> bad = {
        {"tellosaur", "--autoplay", "0"},        {"tellosaur", "--autoplay", "-2"},
        {"tellosaur", "--autoplay", "ten"},      {"tellosaur", "--autoplay"},
        {"tellosaur", "--shots", "out"},         {"tellosaur", "--autoplay", "1", "--shot-size", "10x10"},
        {"tellosaur", "--shot-size", "360x640"}, {"tellosaur", "--soak"},
        {"tellosaur", "--scenes", "out"},
    };
    for (const auto& argv : bad)
        EXPECT_FALSE(parseOptions(static_cast<int>(argv.size()), argv.data(), error)) << argv[1] << " " << argv.back();
}

}  // namespace
}  // namespace runner
