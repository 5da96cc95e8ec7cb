// The story scenes after a won level: which loaders run for which level index, what each
// scene shows when it ends and when the day-completed sprite ends it, the order of the guard
// and the scientist, and the two rewards that only a first win gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Texture.h"
#include "game/story/SceneTable.h"
#include "game/story/StoryFixture.h"

namespace {

using storytest::H;
using storytest::s;
using storytest::W;

const std::string scientistFolder = "Images/Glyphtale/LVComponents/Scientist/";
// The sign marks the end of a scene in these tests: while it is not shown, the scene counts as
// still playing.
const std::string daySign = "Images/Glyphtale/btn-complete.png";
const std::string daySignGlow = "Images/Glyphtale/complete-glow.png";
const std::string continueButton = "Images/Glyphtale/Button/btn-continue.png";

class Scenes : public storytest::StoryTest {
protected:
    // 140 levels, each with a surplus letter so that the bomb button is there from level
    // index 6 on; written once per suite and copied for each test, as writing the rows one
    // by one is slow.
    static std::string& levelFile() {
        // A static inside a static function, so the fixtures derived from this class share one
        // path.
        static std::string path;
        return path;
    }
    static void SetUpTestSuite() {
        // The process id keeps test processes that run side by side from writing to the same file.
        // Suites within one process reuse the path one after the other.
        levelFile() =
            (gametest::fs::path(::testing::TempDir()) / ("story-levels-" + std::to_string(::getpid()) + ".sqlite"))
                .string();
        // Each row spells LAND from the letters LANDX, so the X is the surplus letter.
        gametest::writeLevelDatabase(levelFile(), std::vector<gametest::LevelRow>(140, {"LANDX", "LAND", 0, "", ""}));
    }
    static void TearDownTestSuite() { std::remove(levelFile().c_str()); }

    // Swaps the fixture's database for the prepared one. The order matters: SQLite refuses to
    // close a connection that still has open statements, so these are released first, and the file
    // is replaced only while no connection is open.
    Scenes() {
        DBGTLevel::releaseStatements();
        if (app.levelDatabase) sqlite3_close(app.levelDatabase);
        app.levelDatabase = nullptr;
        gametest::fs::copy_file(levelFile(), databasePath, gametest::fs::copy_options::overwrite_existing);
        // An EXPECT because the ASSERT macros return from the function, which a constructor does
        // not allow.
        EXPECT_EQ(sqlite3_open(databasePath.c_str(), &app.levelDatabase), SQLITE_OK);
        // Levels remembered from the database just closed would otherwise hide the rows of the new
        // one.
        DBGTLevel::clearCache();
        writeAsset("Images/Glyphtale/LVComponents/Scientist/Scientist_sitting.png", png(180, 240));
        writeAsset("Images/Glyphtale/LVComponents/Guard/Jongli_guard.png", png(180, 260));
    }

    // A panel in normal play on level `index`, won at once.
    GlyphtalePanel* winLevel(int index) {
        // No frame runs between the win and the return, so the times in the tests count from the
        // win itself.
        GlyphtalePanel* panel = openPanel(index);
        EXPECT_EQ(panel->levelIndex, index);
        panel->loadGameWin(0);
        return panel;
    }

    // Looks through the nodes for one with this picture, so it tells that a node carries the
    // image, not where it is on screen.
    bool shows(const std::string& image) const { return driver.find("image=\"" + image + "\"") != nullptr; }

    // Keeps the table's order, which matters to the tests that compare which loader comes first.
    static std::vector<std::string> loaderNames(int index) {
        std::vector<std::string> names;
        for (const SceneLoader& loader : sceneForLevel(index).loaders) names.push_back(loader.name);
        return names;
    }
};

// A row without loaders has an end of 0, meaning that the sign comes at once.
struct SceneCase {
    int level;
    std::vector<std::string> loaders;
    // When the day-completed sprite ends it, seconds after the win.
    double end;
    // A picture the scene shows by its end; empty for none.
    std::string shown;
};

class SceneTable : public Scenes, public ::testing::WithParamInterface<SceneCase> {};

// Takes one of two paths: a scene is sampled just before and just after its end, and a level
// without a scene must show the sign on the next frame.
TEST_P(SceneTable, RunsItsLoadersAndEndsOnTime) {
    const SceneCase& c = GetParam();
    EXPECT_EQ(loaderNames(c.level), c.loaders);

    GlyphtalePanel* panel = winLevel(c.level);
    EXPECT_TRUE(panel->levelWon);
    EXPECT_EQ(GlyphtalePanel::getLevel(), c.level + 1);
    if (c.end > 0) {
        // The two samples lie 0.05 seconds either side of the end. For an end of 3.0 the sign must
        // be absent at 2.95 and present at 3.05.
        driver.seconds(c.end - 0.05);
        EXPECT_FALSE(shows(daySign)) << "still playing";
        if (!c.shown.empty()) {
            EXPECT_TRUE(shows(c.shown)) << c.shown;
        }
        driver.seconds(0.1);
        EXPECT_TRUE(shows(daySign));
        // After a scene the button comes together with the sign. Without a scene it follows later,
        // as the other branch checks.
        EXPECT_TRUE(shows(continueButton)) << "with the sign";
    } else {
        driver.frames(1);
        EXPECT_TRUE(shows(daySign));
        // The button is still missing after 0.4 seconds and must be there after 0.55.
        driver.seconds(0.4);
        EXPECT_FALSE(shows(continueButton));
        driver.seconds(0.15);
        EXPECT_TRUE(shows(continueButton)) << "half a second after the sign";
    }
}

const std::string guard = "Images/Glyphtale/LVComponents/Guard/";

// Levels 6 and 133 are the rows without a scene. Where a loader takes an argument, as for levels
// 74 and 131, the argument is part of the name compared.
INSTANTIATE_TEST_SUITE_P(
    Levels, SceneTable,
    ::testing::Values(
        SceneCase{3, {"loadStoneAndBG"}, 5.0, "Images/Glyphtale/LVComponents/Stone 2.png"},
        SceneCase{4, {"loadFireBG"}, 3.5, ""},
        SceneCase{5, {"loadOnlyGuardMoving", "loadScientistGettingMap"}, 3.0, scientistFolder + "Scientist_map.png"},
        SceneCase{6, {}, 0, ""},
        SceneCase{7, {"loadScientistIdea", "loadOnlyGuardMoving"}, 3.0, scientistFolder + "Idea bulb.png"},
        SceneCase{13, {"loadOnlyGuardMoving", "loadScientistGettingHammer"}, 8.1, scientistFolder + "Asset 2.png"},
        SceneCase{22, {"loadGuardGettingSenseless"}, 7.9, scientistFolder + "Scientist_happy.png"},
        SceneCase{29,
                  {"loadOnlyBG", "loadOnlyGuardSleeping", "loadScientistCoveredHole", "loadScientistOnlyIdea"},
                  3.0,
                  guard + "Jongli_Sleep.png"},
        SceneCase{
            49, {"loadScientistGettingDynamite"}, 8.5, scientistFolder + "Word-Game_Deepdelve_minning fill 1 2.png"},
        SceneCase{56, {"loadScientistGettingHint"}, 4.5, scientistFolder + "Word-Game_Deepdelve_minning fill 3.png"},
        SceneCase{74, {"loadScientistLastChapter(1)"}, 2.5, scientistFolder + "Artboard 1.png"},
        SceneCase{131, {"loadScientistWithDino(7)"}, 2.5, scientistFolder + "Word-Game_Deepdelve_minning fill 26.png"},
        SceneCase{
            132, {"loadScientistReturnToPresent"}, 4.5, scientistFolder + "Word-Game_Deepdelve_minning fill 28.png"},
        SceneCase{133, {}, 0, ""}),
    [](const auto& row) { return "Level" + std::to_string(row.param.level); });

TEST_F(Scenes, EverySceneOfTheTableEndsByItselfAfterTwoToNineSeconds) {
    int scenes = 0;
    for (int level = 0; level < 140; ++level) {
        if (sceneForLevel(level).loaders.empty()) continue;
        SCOPED_TRACE("level " + std::to_string(level));
        ++scenes;
        GlyphtalePanel* panel = winLevel(level);
        // Just under two seconds, the shortest a scene may last. The wait after it allows 7 more,
        // so the sign must come within 8.95 seconds.
        driver.seconds(1.95);
        EXPECT_FALSE(shows(daySign));
        EXPECT_TRUE(runUntil([this] { return shows(daySign); }, 7.0));
        // The old panel must go before the next level, or its sign would be found and the next
        // scene would seem to have ended.
        panel->removeFromParent(true);
        driver.frames(1);
    }
    // A fixed count, so that a table that lost its scenes cannot pass by having its levels
    // skipped.
    EXPECT_EQ(scenes, 57);
}

TEST_F(Scenes, EveryPictureASceneShowsIsNamedAheadForItsLevel) {
    // The names the panel decodes ahead when the level starts: a picture the scene shows that
    // is not among them would be decoded in the frame that first shows it.
    for (int level = 0; level < 140; ++level) {
        if (sceneForLevel(level).loaders.empty()) continue;
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<std::string> named = scenePictures(level);
        GlyphtalePanel* panel = openPanel(level);
        std::vector<std::string> before;
        // The empty selector matches any node. These pictures were already on screen with the
        // puzzle, so they are not counted as the scene's own.
        for (engine::Node* node : driver.findAll(engine::NodeSelector{})) before.push_back(node->imagePath());
        panel->loadGameWin(0);
        std::vector<std::string> missing;
        // Up to the frame that shows the day-completed sprite.
        for (int frame = 0; frame < 60 * 9; ++frame) {
            for (engine::Node* node : driver.findAll(engine::NodeSelector{})) {
                const std::string picture = node->imagePath();
                // The sign, its glow and the continue button come with the end of a scene and are
                // not expected in its list.
                if (picture.empty() || picture == daySign || picture == daySignGlow || picture == continueButton)
                    continue;
                if (std::find(before.begin(), before.end(), picture) != before.end()) continue;
                // A picture stays on screen for many frames, so it is noted once and not again in
                // each frame.
                if (std::find(named.begin(), named.end(), picture) == named.end() &&
                    std::find(missing.begin(), missing.end(), picture) == missing.end())
                    missing.push_back(picture);
            }
            // Tested after the nodes have been looked at, so the frame that brings the sign is
            // examined as well.
            if (shows(daySign)) break;
            driver.frames(1);
        }
        // Reports each missing picture and goes on, so one run gives the full list for all levels.
        for (const std::string& picture : missing) ADD_FAILURE() << "not named ahead: " << picture;
        panel->removeFromParent(true);
        driver.frames(1);
    }
}

TEST_F(Scenes, OpeningALevelDecodesItsScenesPicturesAhead) {
    // As the windowed game draws: level 5's scene shows the seated scientist and the walking
    // guard (both in the pack here); level 6 has no scene.
    runtime.textures().setDecodingAhead(true);
    const std::string sitter = scientistFolder + "Scientist_sitting.png";
    const std::string walker = "Images/Glyphtale/LVComponents/Guard/Jongli_guard.png";
    // The level without a scene comes first, before the level 5 panel has asked for these
    // pictures.
    GlyphtalePanel* panel = openPanel(6);
    EXPECT_FALSE(runtime.textures().get(sitter)->isDecodingAhead());
    panel->removeFromParent(true);
    driver.frames(1);
    panel = openPanel(5);
    for (const std::string& picture : {sitter, walker}) {
        const auto texture = runtime.textures().get(picture);
        EXPECT_TRUE(texture->isDecodingAhead()) << picture;
        // Reading the image must give pixels even though its decoding was started ahead of this
        // call.
        EXPECT_FALSE(texture->image().empty()) << picture;
    }
}

TEST_F(Scenes, TheFireSceneEndsWithTheYardAfterTheFlames) {
    GlyphtalePanel* panel = winLevel(4);
    // At 2.1 seconds the flames are up. The second look, at 3.6, falls just after this scene's end
    // at 3.5.
    driver.seconds(2.1);
    EXPECT_TRUE(shows("Images/Glyphtale/LVComponents/4.png"));
    driver.seconds(1.5);
    EXPECT_FALSE(shows("Images/Glyphtale/LVComponents/4.png"));
    EXPECT_TRUE(shows(guard + "Jongli_guard.png"));
    EXPECT_TRUE(shows(scientistFolder + "Scientist_sitting.png"));
    EXPECT_EQ(panel->componentIndex, 4);
}

TEST_F(Scenes, TheGuardWalksBelowTheScientistWhicheverOfThemCameFirst) {
    EXPECT_EQ(loaderNames(7), (std::vector<std::string>{"loadScientistIdea", "loadOnlyGuardMoving"}));
    for (int level : {9, 12, 15})
        EXPECT_EQ(loaderNames(level), (std::vector<std::string>{"loadOnlyGuardMoving", "loadScientistIdea"})) << level;

    // One level from each loader order. Both must give the same layers, guard 1 and scientist 2,
    // so the result cannot depend on which was added first.
    for (int level : {7, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GlyphtalePanel* panel = winLevel(level);
        engine::Node* walker = panel->childByName("guardOnlyMoving");
        ASSERT_NE(walker, nullptr);
        engine::Node* sitter = driver.find("image=\"" + scientistFolder + "Scientist_sitting.png\"");
        ASSERT_NE(sitter, nullptr);
        EXPECT_EQ(walker->localZOrder(), 1);
        EXPECT_EQ(sitter->localZOrder(), 2);
        const auto& drawn = panel->children();
        // The child list is compared by position: the guard has to come earlier in it, which puts
        // him below the scientist.
        EXPECT_LT(std::find(drawn.begin(), drawn.end(), walker), std::find(drawn.begin(), drawn.end(), sitter));
        EXPECT_EQ(walker->position(), (engine::Vec2{W * 0.5f, H * 0.5f + 45 * s}));
        // Just short of the turn at three seconds, so the guard has not quite reached the far side
        // and his place is checked with a tolerance of 15.
        driver.seconds(2.95);
        EXPECT_NEAR(walker->positionX(), -W * 0.5f, 15) << "walked to the left";
        EXPECT_GT(walker->scaleX(), 0);
        driver.seconds(0.1);
        // A negative horizontal scale mirrors the picture, which is how the guard faces the other
        // way. Only the sign is checked, not the size.
        EXPECT_LT(walker->scaleX(), 0) << "turned round";
        panel->removeFromParent(true);
        driver.frames(1);
    }
}

struct RewardCase {
    const char* name;
    int level;
    bool replay;
};

class Rewards : public Scenes, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, AFirstWinGivesTheRewardAndAReplayNothing) {
    const RewardCase& c = GetParam();
    // Known counts before the win, so a reward shows as 2 bombs or 3 hints and its absence as 1
    // and 0.
    GlyphtalePanel::setBombNumber(1);
    GlyphtalePanel::setAvailableHintNumber(0);
    // 60 is above both levels tested, 49 and 56, so winning either one counts as a replay. It must
    // be stored before the win.
    if (c.replay) GlyphtalePanel::setMaxCompletedLevel(60);
    GlyphtalePanel* panel = winLevel(c.level);
    const bool bombScene = c.level == 49;
    // The bomb comes 4 seconds after the win and the hints after 2. The counts are read 0.05
    // seconds before and after that moment.
    const double rewardAt = bombScene ? 4.0 : 2.0;
    driver.seconds(rewardAt - 0.05);
    EXPECT_EQ(GlyphtalePanel::getBombNumber(), 1);
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), 0);
    driver.seconds(0.1);

    // A first win of level 49 raises the highest completed level to 50, while a replay leaves it
    // at 60.
    const int expectedMax = c.replay ? 60 : c.level + 1;
    EXPECT_TRUE(logs.contains("Max Level " + std::to_string(expectedMax) + " current " + std::to_string(c.level)));
    const bool given = !c.replay;
    // Each scene changes its own count alone, so the other one is checked to stay at its starting
    // value.
    EXPECT_EQ(GlyphtalePanel::getBombNumber(), bombScene && given ? 2 : 1);
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), !bombScene && given ? 3 : 0);
    EXPECT_EQ(panel->childByName(bombScene ? "bomb" : "hint") != nullptr, given) << "the flying icon";

    if (bombScene) {
        // The button exists here because the level has a surplus letter and an index of at least
        // 6.
        ASSERT_TRUE(panel->bombButton);
        auto* count = dynamic_cast<engine::Label*>(panel->bombButton->childByTag(GlyphtalePanel::labelTag));
        ASSERT_NE(count, nullptr);
        if (given) {
            EXPECT_EQ(count->text(), "FREE(2)");
            EXPECT_TRUE(panel->bombButton->isShown());
        }
        // This look is at 4.55 seconds and the next at 6.15, shortly after the button should be
        // hidden again.
        driver.seconds(0.5);
        EXPECT_EQ(panel->childByName("bomb"), nullptr) << "it has flown to the bomb button";
        driver.seconds(1.6);
        EXPECT_FALSE(panel->bombButton->isVisible()) << "hidden again at 6 s";
    } else {
        EXPECT_EQ(driver.find("text=\"3 offline hints added\"") != nullptr, given);
        // From 2.05 to 3.55 seconds after the win, by when both the message and the flying icon
        // must be gone.
        driver.seconds(1.5);
        EXPECT_EQ(driver.find("text=\"3 offline hints added\""), nullptr);
        EXPECT_EQ(panel->childByName("hint"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Rewards,
                         ::testing::Values(RewardCase{"BombFirstWin", 49, false}, RewardCase{"BombReplay", 49, true},
                                           RewardCase{"HintFirstWin", 56, false}, RewardCase{"HintReplay", 56, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Scenes, ThePestShakesAroundItsHoleAndTheFreakingSceneSwapsThePoses) {
    GlyphtalePanel* panel = winLevel(35);
    engine::Node* pest = panel->childByName("livePest");
    ASSERT_NE(pest, nullptr);
    const engine::Vec2 hole{W * 0.5f - 70 * s, H * 0.5f - 150 * s};
    // A single frame may happen to have no offset, so the shaking is gathered over all frames and
    // checked once at the end.
    bool shook = false;
    // 100 frames are about 1.7 seconds at 60 frames a second, which is before the poses change.
    for (int frame = 0; frame < 100; ++frame) {
        driver.frames(1);
        EXPECT_LE(std::abs(pest->displayOffset().x), 20.0f);
        EXPECT_LE(std::abs(pest->displayOffset().y), 20.0f);
        shook = shook || pest->displayOffset() != engine::Vec2{};
        // The shaking moves the drawn offset alone, so the position itself must stay exactly on
        // the hole.
        EXPECT_EQ(pest->position(), hole);
    }
    EXPECT_TRUE(shook);
    // About 2.1 seconds after the win the calm pose has given way to the frightened one. The last
    // look, 1.5 seconds later, finds the pest dead and the scientist crying.
    driver.seconds(0.4);
    EXPECT_EQ(panel->childByName("scientist"), nullptr);
    EXPECT_NE(panel->childByName("scientistFreak"), nullptr);
    driver.seconds(1.5);
    EXPECT_EQ(panel->childByName("livePest"), nullptr);
    EXPECT_EQ(panel->childByName("scientistFreak"), nullptr);
    EXPECT_NE(panel->childByName("deadPest"), nullptr);
    EXPECT_NE(panel->childByName("scientistCrying"), nullptr);
}

}  // namespace
