// Level rows beyond what a level can show — thousands of letters, a final word longer than the
// answer row, a million other or found words — are refused by the level store and skipped by
// the panel; a level at the limits lays out and judges at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/puzzle/PuzzleFixture.h"

namespace {

std::string wordList(std::size_t count, const std::string& word) {
    std::string list;
    list.reserve(count * (word.size() + 1));
    for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + word;
    return list;
}

// Five plain levels, the row under test at index 5, a plain level after it.
std::vector<gametest::LevelRow> levelsAround(const gametest::LevelRow& row) {
    std::vector<gametest::LevelRow> rows(puzzletest::fixtureLevels.begin(), puzzletest::fixtureLevels.begin() + 5);
    rows.push_back(row);
    rows.push_back({"TOSNE", "STONE", 0, "NOTE", ""});
    return rows;
}

class HostileRows : public puzzletest::PuzzleTest {
protected:
    static std::size_t tilesOn(GlyphtalePanel* panel) { return panel->letters.size(); }
};

TEST_F(HostileRows, ARowBeyondWhatALevelCanShowIsRefusedAndSkipped) {
    struct Case {
        const char* name;
        gametest::LevelRow row;
        const char* problem;
    };
    const std::string fiftyMegabytes(50'000'000, 'E');  // NOLINT(bugprone-string-constructor): on purpose
    const Case cases[] = {
        {"20,000 letters", {std::string(20'000, 'A'), "AAA", 0, "", ""}, "20000 letters"},
        {"50 MB of letters", {fiftyMegabytes, "EEE", 0, "", ""}, "50000000 letters"},
        {"eight boxes", {"ABCDEFGHI", "ABCDEFGH", 0, "", ""}, "more than the 7 boxes"},
        {"a million other words", {"EXAT", "AXE", 0, wordList(1'000'000, "TAX"), ""}, "other words beyond"},
        {"a million found words", {"EXAT", "AXE", 0, "TAX", wordList(1'000'000, "TAX")}, "found words beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLevels(levelsAround(c.row));
        engine::LogCapture capture;
        GlyphtalePanel* panel = openPanel(5);
        EXPECT_TRUE(capture.mentions("Level 6 refused: "));
        EXPECT_TRUE(capture.mentions(c.problem));
        EXPECT_TRUE(capture.contains("Level 5 cannot be played and is skipped"));
        EXPECT_FALSE(capture.mentions(std::string(1'000, c.row.letters[0]))) << "no huge text is logged";
        EXPECT_EQ(panel->levelIndex, 6);
        EXPECT_EQ(GlyphtalePanel::getLevel(), 6) << "winning it moves on from there";
        EXPECT_EQ(tilesOn(panel), 5u);
        EXPECT_NE(driver.find("text=\"Day: 4\""), nullptr);
        form(panel, "STONE");
        driver.seconds(3);
        EXPECT_TRUE(panel->levelWon);
        scene->removeAllChildren(true);
        driver.frames(1);
    }
}

TEST_F(HostileRows, ARefusedLastLevelGivesWayToTheReplay) {
    std::vector<gametest::LevelRow> rows = puzzletest::fixtureLevels;
    rows.push_back({std::string(17, 'E'), "EEE", 0, "", ""});
    useLevels(rows);
    const int last = static_cast<int>(rows.size()) - 1;
    GlyphtalePanel* panel = openPanel(last);
    EXPECT_EQ(GlyphtalePanel::getLevel(), last + 1);
    EXPECT_GE(panel->levelIndex, 5);
    EXPECT_LT(panel->levelIndex, last) << "a playable level is replayed";
    EXPECT_FALSE(panel->letters.empty());
}

TEST_F(HostileRows, AStoreOfRefusedRowsOnlyShowsTheMessage) {
    useLevels({{"", "", 0, "", ""}, {std::string(17, 'A'), "AAA", 0, "", ""}});
    GlyphtalePanel* panel = openPanel(0);
    EXPECT_NE(driver.find("text=\"No levels found\""), nullptr);
    EXPECT_TRUE(panel->letters.empty());
    EXPECT_TRUE(panel->boxes.empty());
}

// 10,000 other words, all but the last one found: the automatic hint looks the found words up
// once, and an already found word is judged as such.
TEST_F(HostileRows, ALevelAtTheLimitsHintsAndJudgesAtOnce) {
    const std::string others = wordList(9'999, "TAX") + ",EAT";
    useLevels(levelsAround({"EXATSNO", "AXE", 0, others, wordList(9'999, "TAX")}));
    GlyphtalePanel* panel = openPanel(5);
    ASSERT_EQ(panel->levelIndex, 5);
    engine::LogCapture capture;
    driver.seconds(10.5);
    EXPECT_TRUE(capture.contains("Hint Available No 9999 Hint EAT"));
    const auto reads = std::count_if(capture.lines().begin(), capture.lines().end(),
                                     [](const std::string& line) { return line.rfind("Updated DB Value", 0) == 0; });
    EXPECT_EQ(reads, 1) << "the found words are read once for the whole list";
    form(panel, "TAX");
    EXPECT_NE(driver.find("text=\"Already Found\""), nullptr);
}

}  // namespace
