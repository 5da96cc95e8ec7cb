// The panel's per-level entries: removable flags, start letters, other-word lists, and the
// built-in levels the opening story plays.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/GameFixture.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

// Feeds level rows to a panel and checks what it derives from them. Each appended entry extends
// several parallel lists, for letters, final words, removable flags, start letters and other
// words, so one index describes one level across them all. Most tests append an entry and read the
// back of a list straight away; the last one fills the lists with the built-in levels and samples
// them by index.
class LevelEntries : public gametest::GameTest {
protected:
    // A panel over an empty level store: its entry lists start empty.
    GlyphtalePanel* panel = engine::createObject<GlyphtalePanel>();
};

// Each letter of the final word claims one tile, the first free match, and what is left is
// removable. For AAB and BA the first A and the B are claimed, so only the second A is marked.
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
    // The log writes each letter with its flag, 1 for removable: only T is not needed for EGG.
    EXPECT_TRUE(capture.contains("Destroyable E 0 T 1 G 0 G 0 "));
}

TEST_F(LevelEntries, StartLettersAreTheFirstLettersOfTheFinalWord) {
    engine::LogCapture capture;
    panel->appendLevelEntry("HITNK", "THINK", 1, "");
    // The third argument is the number of letters given away, so 1 with THINK yields T and 0
    // yields an empty list.
    EXPECT_EQ(panel->startLetterLists.back(), std::vector<char>{'T'});
    EXPECT_TRUE(capture.contains("Final Word Start with T "));
    panel->appendLevelEntry("OTUP", "OUT", 0, "TOP");
    EXPECT_TRUE(panel->startLetterLists.back().empty());
    // OUT is the second entry, index 1, and has three letters; asking for four gives an empty list
    // and does not read past the word.
    EXPECT_TRUE(panel->getLettersStartsWith(1, 4).empty()) << "longer than the final word";
}

TEST_F(LevelEntries, OtherWordsSplitAtCommasOrNone) {
    panel->appendLevelEntry("EXAT", "AXE", 0, "TAX,EAT,TEA,ATE");
    EXPECT_EQ(panel->otherWordLists.back(), (std::vector<std::string>{"TAX", "EAT", "TEA", "ATE"}));
    panel->appendLevelEntry("LAND", "LAND", 0, "");
    // An empty string means no other words, not a list holding one empty word.
    EXPECT_TRUE(panel->otherWordLists.back().empty());
    EXPECT_EQ(panel->letterLists.back(), (std::vector<char>{'L', 'A', 'N', 'D'}));
    EXPECT_EQ(panel->finalWordLists.back(), std::vector<std::string>{"LAND"});
}

TEST_F(LevelEntries, TheBuiltInListHasItsTwentyFiveLevels) {
    struct Row {
        std::size_t index;
        std::vector<char> letters;
        std::string finalWord;
        std::vector<bool> removable;
        std::vector<char> start;
        std::vector<std::string> otherWords;
    };
    const bool o = false, x = true;  // x: removable
    // The samples cover a plain level, a repeated letter, a start letter, other words and, with
    // index 24, the last level.
    const Row rows[] = {
        {0, {'L', 'A', 'N', 'D'}, "LAND", {o, o, o, o}, {}, {}},
        {2, {'E', 'T', 'G', 'G'}, "EGG", {o, x, o, o}, {}, {"GET", "EGG"}},  // lists its final word too
        {9, {'H', 'I', 'T', 'N', 'K'}, "THINK", {o, o, o, o, o}, {'T'}, {}},
        {13, {'E', 'X', 'A', 'T'}, "AXE", {o, o, o, x}, {}, {"TAX", "EAT", "TEA", "ATE"}},
        {24,
         {'N', 'W', 'M', 'I', 'E', 'T', 'U', 'R'},
         "WINE",
         {o, o, x, o, o, x, x, x},
         {},
         {"TURN", "MINE", "TERM", "MINT", "TIME"}},
    };
    // The lists are empty before this call, so the count below is that of the built-in levels
    // alone.
    panel->inittiateLevelWords();
    ASSERT_EQ(panel->letterLists.size(), 25u);
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.index));
        EXPECT_EQ(panel->letterLists.at(row.index), row.letters);
        EXPECT_EQ(panel->finalWordLists.at(row.index), std::vector<std::string>{row.finalWord});
        EXPECT_EQ(panel->removableLists.at(row.index), row.removable);
        EXPECT_EQ(panel->startLetterLists.at(row.index), row.start);
        EXPECT_EQ(panel->otherWordLists.at(row.index), row.otherWords);
    }
}

}  // namespace
