// The shared text utilities, with their exact edge behaviour.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "engine/scene/Node.h"
#include "game/app/GameApplication.h"

namespace {

using Pieces = std::vector<std::string>;

// Pins down the results of GameApplication's static text and node helpers, mostly through tables
// of input and expected output. The two splitting functions differ in how they read the separator
// and in what they do with an empty last piece, so they cannot stand in for each other. The node
// helpers need a running engine and use the headless fixture.
TEST(TextUtilities, SplitAtAnySeparatorCharacter) {
    struct Case {
        std::string text, separators;
        Pieces expected;
    };
    // Empty pieces at the front or in the middle are kept but one at the end is dropped: ",a"
    // gives two pieces, "a," gives one, and empty text gives none.
    const Case cases[] = {
        {"ANT,TAN,NAT", ",", {"ANT", "TAN", "NAT"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,b,", ",", {"a", "b"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"NOPE", ",", {"NOPE"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameApplication::componentsSeparatedByString(c.text, c.separators), c.expected) << c.text;
}

TEST(TextUtilities, SplitAtAWholeWordKeepsTheLastPiece) {
    struct Case {
        std::string text, separator;
        Pieces expected;
    };
    // Here "a," gives two pieces and empty text gives one empty piece. The separator must match
    // whole, so "::" does not split "x:y".
    const Case cases[] = {
        {"401,301", ",", {"401", "301"}}, {"a,", ",", {"a", ""}}, {"", ",", {""}},
        {"x::y", "::", {"x", "y"}},       {"x:y", "::", {"x:y"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameApplication::componentsSeparatedByWord(c.text, c.separator), c.expected) << c.text;
}

TEST(TextUtilities, ReplaceSearchesOnAfterTheInsertedText) {
    // Three letters become six. Searching the inserted text again would find a new "a" each time
    // and never end.
    EXPECT_EQ(GameApplication::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(GameApplication::replaceAll("dragon Dragon", "dragon", "Dragon"), "Dragon Dragon");
    std::string hint = "Daily Hint";
    // Changes its argument in place, where replaceAll returns the result.
    GameApplication::find_and_replace(hint, " ", "");
    EXPECT_EQ(hint, "DailyHint");
    EXPECT_EQ(GameApplication::replaceAll("abc", "", "x"), "abc") << "an empty search text changes nothing";
}

TEST(TextUtilities, CaseChangesTouchAsciiLettersOnly) {
    // The rest of the word is lowered as well as the first letter raised.
    EXPECT_EQ(GameApplication::capitalize("hELLO"), "Hello");
    EXPECT_EQ(GameApplication::capitalizeWord("hello"), "HELLO");
    EXPECT_EQ(GameApplication::toLowerString("QUENOR-Test"), "quenor-test");
    // The last two bytes are one accented letter in UTF-8; changing either alone would break the
    // character.
    EXPECT_EQ(GameApplication::capitalizeWord("caf\xc3\xa9"), "CAF\xc3\xa9");
    EXPECT_EQ(GameApplication::capitalize(""), "");
}

TEST(TextUtilities, NullTextIsEmpty) {
    // Building a std::string from a null pointer is undefined, so null has to be caught before
    // that.
    EXPECT_EQ(GameApplication::convertCharToString(nullptr), "");
    EXPECT_EQ(GameApplication::convertCharToString("x"), "x");
}

class NodeUtilities : public engine::testing::HeadlessTest {};

TEST_F(NodeUtilities, ContainsDirectChildrenOnly) {
    engine::Node* parent = engine::Node::create();
    engine::Node* child = engine::Node::create();
    engine::Node* grandchild = engine::Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    EXPECT_TRUE(GameApplication::isContainObject(parent, child));
    EXPECT_FALSE(GameApplication::isContainObject(parent, grandchild));
    EXPECT_FALSE(GameApplication::isContainObject(nullptr, child));
    EXPECT_FALSE(GameApplication::isContainObject(parent, nullptr));
}

// The fixture's clock stands at this fixed second, so the result does not depend on the real time.
TEST_F(NodeUtilities, TimeIsTheClocksUnixTime) { EXPECT_EQ(GameApplication::getTime(), 1'700'000'000); }

}  // namespace
