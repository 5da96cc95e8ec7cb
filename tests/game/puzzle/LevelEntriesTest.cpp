// The panel's per-level entries: removable flags, start letters, other-word lists, and the
// built-in levels the opening story plays.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/GameFixture.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

class LevelEntries : public gametest::GameTest {
protected:
    // A panel over an empty level store: its entry lists start empty.
    GlyphtalePanel* panel = engine::createObject<GlyphtalePanel>();
};

TEST_F(LevelEntries, RemovableFlagsMarkTheLettersTheFinalWordDoesNotNeed) {
    struct Case {
        const char* letters;
        const char* finalWord;
        std::vector<bool> removable;
    };
    const Case cases[] = {
        {"EIRF", "FIRE", {false, false, false, false}},
        {"ETGG", "EGG", {false, true, false, false}},
        {"MYTERHAPL", "PLAY", {true, false, true, true, true, true, false, false, false}},
        {"AAB", "BA", {false, true, false}},
    };
    for (const Case& c : cases) {
        engine::LogCapture capture;
        panel->appendLevelEntry(c.letters, c.finalWord, 0, "");
        EXPECT_EQ(panel->removableLists.back(), c.removable) << c.letters;
    }
    engine::LogCapture capture;
    panel->appendLevelEntry("ETGG", "EGG", 0, "GET,EGG");
    EXPECT_TRUE(capture.contains("Destroyable E 0 T 1 G 0 G 0 "));
}

TEST_F(LevelEntries, StartLettersAreTheFirstLettersOfTheFinalWord) {
    engine::LogCapture capture;
    panel->appendLevelEntry("HITNK", "THINK", 1, "");
    EXPECT_EQ(panel->startLetterLists.back(), std::vector<char>{'T'});
    EXPECT_TRUE(capture.contains("Final Word Start with T "));
    panel->appendLevelEntry("OTUP", "OUT", 0, "TOP");
    EXPECT_TRUE(panel->startLetterLists.back().empty());
    EXPECT_TRUE(panel->getLettersStartsWith(1, 4).empty()) << "longer than the final word";
}

TEST_F(LevelEntries, OtherWordsSplitAtCommasOrNone) {
    panel->appendLevelEntry("EXAT", "AXE", 0, "TAX,EAT,TEA,ATE");
    EXPECT_EQ(panel->otherWordLists.back(), (std::vector<std::string>{"TAX", "EAT", "TEA", "ATE"}));
    panel->appendLevelEntry("LAND", "LAND", 0, "");
    EXPECT_TRUE(panel->otherWordLists.back().empty());
    EXPECT_EQ(panel->letterLists.back(), (std::vector<char>{'L', 'A', 'N', 'D'}));
    EXPECT_EQ(panel->finalWordLists.back(), std::vector<std::string>{"LAND"});
}

TEST_F(LevelEntries, TheBuiltInListHasItsTwentyFiveLevels) {
    panel->inittiateLevelWords();
    ASSERT_EQ(panel->letterLists.size(), 25u);
    EXPECT_EQ(panel->finalWordLists[2].front(), "EGG");
    EXPECT_EQ(panel->otherWordLists[2], (std::vector<std::string>{"GET", "EGG"})) << "it lists its final word too";
    EXPECT_EQ(panel->startLetterLists[9], std::vector<char>{'T'});
    EXPECT_EQ(panel->otherWordLists[24], (std::vector<std::string>{"TURN", "MINE", "TERM", "MINT", "TIME"}));
}

}  // namespace
