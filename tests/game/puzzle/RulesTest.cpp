// The puzzle's rules as plain functions: removable flags, start letters, the verdict on a
// formed word in its order, and the rows a level can show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/puzzle/Rules.h"

namespace {

TEST(Rules, RemovableFlagsMarkTheLettersTheFinalWordDoesNotNeed) {
    struct Case {
        const char* letters;
        const char* finalWord;
        std::vector<bool> removable;
    };
    // (The panel's entries hold the examples of the level store; these are the corners.)
    const Case cases[] = {
        {"GAGA", "AGG", {false, false, false, true}},  // each copy taken left to right
        {"OPDURO", "POUR", {false, false, true, false, false, true}},
        {"ABC", "ZZ", {true, true, true}},  // a letter with no tile takes nothing
        {"ABC", "", {true, true, true}},
        {"", "A", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::removableFlags(c.letters, c.finalWord), c.removable) << c.letters;
}

TEST(Rules, AWordCanBeFormedWhenEveryLetterFindsATileOfItsOwn) {
    EXPECT_TRUE(rules::canForm("EXAT", "AXE"));
    EXPECT_TRUE(rules::canForm("ETGG", "EGG"));
    EXPECT_FALSE(rules::canForm("ETG", "EGG")) << "one G for two";
    EXPECT_FALSE(rules::canForm("EXAT", "AXES"));
    EXPECT_TRUE(rules::canForm("AB", ""));
}

TEST(Rules, StartLettersAreTheFirstLettersOfTheFinalWord) {
    EXPECT_EQ(rules::startLetters("THINK", 1), std::vector<char>{'T'});
    EXPECT_EQ(rules::startLetters("THINK", 2), (std::vector<char>{'T', 'H'}));
    EXPECT_TRUE(rules::startLetters("THINK", 0).empty());
    EXPECT_EQ(rules::startLetters("OUT", 3).size(), 3u);
    EXPECT_TRUE(rules::startLetters("OUT", 4).empty()) << "longer than the final word";
    EXPECT_TRUE(rules::startLetters("OUT", -1).empty());
}

TEST(Rules, TheVerdictTestsTheFinalWordThenTheOtherWordsThenTheFoundOnes) {
    const rules::WordSet others{"AXE", "EAT", "TAX"};
    const rules::WordSet found{"EAT", "XAT"};
    struct Case {
        const char* word;
        rules::Verdict verdict;
    };
    const Case cases[] = {
        {"AXE", rules::Verdict::Final},         // listed among the other words too
        {"XAT", rules::Verdict::Invalid},       // "found" but not a word of the level
        {"EAT", rules::Verdict::AlreadyFound},  //
        {"TAX", rules::Verdict::Other},         //
        {"axe", rules::Verdict::Invalid},       // exact and case-sensitive
    };
    for (const Case& c : cases) EXPECT_EQ(rules::judge(c.word, "AXE", others, found), c.verdict) << c.word;

    // The found words are asked for only when the word is an other word.
    int otherTests = 0, foundTests = 0;
    auto isOther = [&](const std::string& w) { return ++otherTests, others.count(w) > 0; };
    auto isFound = [&](const std::string& w) { return ++foundTests, found.count(w) > 0; };
    rules::judge("AXE", "AXE", isOther, isFound);
    EXPECT_EQ(otherTests + foundTests, 0);
    rules::judge("XAT", "AXE", isOther, isFound);
    EXPECT_EQ(foundTests, 0);
    rules::judge("TAX", "AXE", isOther, isFound);
    EXPECT_EQ(foundTests, 1);
}

std::string words(std::size_t count, const std::string& word = "AB") {
    std::string list;
    list.reserve(count * (word.size() + 1));
    for (std::size_t i = 0; i < count; ++i) list += (i ? "," : "") + word;
    return list;
}

TEST(Rules, ARowIsRefusedBeyondWhatALevelCanShow) {
    struct Case {
        std::string name, letters, finalWord, otherWords, foundWords;
        std::string problem;  // a part of it; empty when the row can be played
    };
    const std::string sixteen(16, 'E');
    const Case cases[] = {
        {"a plain level", "EXAT", "AXE", "TAX,EAT", "TAX", ""},
        {"sixteen tiles and seven boxes", sixteen, "EEEEEEE", words(10'000), words(10'000), ""},
        {"no letters", "", "AXE", "", "", "no letters"},
        {"seventeen tiles", sixteen + "E", "EEE", "", "", "17 letters, more than the 16 tiles"},
        {"twenty thousand tiles", std::string(20'000, 'A'), "AAA", "", "", "20000 letters"},
        {"no final word", "EXAT", "", "", "", "no final word"},
        {"a final word longer than the letters", "AXE", "AXES", "", "", "longer than the letters"},
        {"eight boxes", "ABCDEFGHI", "ABCDEFGH", "", "", "8 letters, more than the 7 boxes"},
        {"too many other words", "EXAT", "AXE", words(10'001), "", "other words beyond 10000 words"},
        {"other words too long", "EXAT", "AXE", words(1'000, std::string(200, 'A')), "", "170000 bytes"},
        {"too many found words", "EXAT", "AXE", "", words(1'000'000), "found words beyond"},
    };
    for (const Case& c : cases) {
        const std::string problem = rules::rowProblem(c.letters, c.finalWord, c.otherWords, c.foundWords);
        if (c.problem.empty())
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
}

}  // namespace
