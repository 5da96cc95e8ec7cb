// The level generator on a small dictionary: the built-in rows, the rules every generated
// level keeps, determinism, and the checker finding broken databases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/puzzle/BuiltInLevels.h"
#include "support/TemporaryFolder.h"
#include "tools/levelgen/LevelGenerator.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;

class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "scowl");
        // Known words (size 10) and accepted ones (size 50); "knave" is in neither.
        write("scowl/english-words.10",
              "cat\nact\nera\near\nare\nair\nlane\nlean\nlion\nloin\nstone\nnotes\ntones\nonset\ntone\nnote\nsent\n"
              "one\neon\nnet\nten\nton\nnot\nset\nsea\ntea\neat\nate\nmap\npam\nlamp\npalm\nplan\nplant\nbird\nbold\n"
              "cold\ngold\nhold\nfold\nsold\ntold\nold\nlog\ndog\ngod\nbag\nrag\nwag\nbig\ndig\npig\nwig\nrug\nmug\n"
              "bug\nhug\njug\ncar\nbar\njar\nfar\ntar\nstar\nrats\narts\nlamb\ncomb\nsweet\nsleep\nsheep\nsteep\n"
              "keep\npeek\nseek\nmeek\nhike\nbike\nlike\nmike's\nLondon\nrake\nlake\nmake\ntake\nwake\nbake\ncake\n"
              "fake\nshake\nsnake\nbrake\nflake\nstake\n");
        write("scowl/english-words.50", "tare\nrate\ntear\nrant\ncant\nscan\nsnot\nsnob\n");
        write("scowl/english-words.95", "knave\n");
        write("hunspell.dic", "3\nsnot/S!\nsnob\nhello/M\n");
        write("blocklist.txt", "# test\nrake\n");
        options.scowlDirectory = (dir / "scowl").string();
        options.hunspellDictionary = (dir / "hunspell.dic").string();
        options.blocklistFile = (dir / "blocklist.txt").string();
        std::string error;
        ASSERT_TRUE(words.load(options, error)) << error;
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    engine::testing::TemporaryFolder folder{"tello-levelgen"};
    fs::path dir = folder.path();
    WordListOptions options;
    WordList words;
};

TEST_F(Generator, LoadsPlainWordsAndBlocksWithInflections) {
    EXPECT_TRUE(words.isAccepted("stone"));
    EXPECT_TRUE(words.isAccepted("tare")) << "accepted up to size 50";
    EXPECT_FALSE(words.isAccepted("knave")) << "nothing above the accepted size";
    EXPECT_FALSE(words.isAccepted("london")) << "no proper nouns";
    EXPECT_FALSE(words.isAccepted("mike's"));
    EXPECT_TRUE(words.isBlocked("rakes"));
    EXPECT_TRUE(words.isBlocked("raking"));
    EXPECT_TRUE(words.isBlocked("snots")) << "Hunspell's no-suggest entries";
    EXPECT_FALSE(words.isBlocked("snob"));
    EXPECT_FALSE(words.isAccepted("rake"));
}

TEST_F(Generator, FormableWordsUseLetterCounts) {
    EXPECT_EQ(formableWords(words, "ETNOS", "STONE"),
              (std::vector<std::string>{"EON", "NET", "NOT", "ONE", "SET", "TEN", "TON", "NOTE", "SENT", "TONE",
                                        "NOTES", "ONSET", "TONES"}))
        << "shorter words first; neither the final word nor the blocked SNOT";
    EXPECT_EQ(formableWords(words, "LOD", "OLD"), std::vector<std::string>{}) << "only the final word can be formed";
    EXPECT_EQ(formableWords(words, "AP", "PA"), std::vector<std::string>{}) << "three letters at least";
}

TEST_F(Generator, GeneratedLevelsKeepEveryRuleAndRepeatForASeed) {
    GeneratorOptions generatorOptions;
    generatorOptions.levels = 45;
    LevelGenerator generator(words, generatorOptions);
    std::vector<Level> levels = generator.generate();
    ASSERT_GE(levels.size(), 30u);
    for (std::size_t i = 0; i < builtInLevels.size(); ++i) {
        EXPECT_EQ(levels[i].letters, builtInLevels[i].letters);
        EXPECT_EQ(levels[i].finalWord, builtInLevels[i].finalWord);
    }
    std::vector<std::string> problems = checkLevels(levels, words, generatorOptions);
    // The tiny dictionary cannot reach 200 levels; every other rule must hold.
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const std::string& p) {
                                      return p.rfind("only ", 0) == 0 || p.find("grow longer") != std::string::npos;
                                  }),
                   problems.end());
    EXPECT_TRUE(problems.empty()) << problems.front();

    LevelGenerator again(words, generatorOptions);
    std::vector<Level> second = again.generate();
    ASSERT_EQ(second.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(second[i].letters, levels[i].letters);
}

TEST_F(Generator, TheCheckerFindsBrokenLevels) {
    GeneratorOptions generatorOptions;
    generatorOptions.levels = 30;
    std::vector<Level> levels = LevelGenerator(words, generatorOptions).generate();
    ASSERT_GT(levels.size(), 26u);
    auto problemsWith = [&](const std::function<void(std::vector<Level>&)>& breakIt) {
        std::vector<Level> broken = levels;
        breakIt(broken);
        return checkLevels(broken, words, generatorOptions);
    };
    auto mentions = [](const std::vector<std::string>& problems, const std::string& part) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[3].finalWord = "STONES"; }), "differs from the built-in"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[25].otherWords.push_back("ZZZ"); }), "ZZZ cannot be formed"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[25].otherWords.pop_back(); }), "not exactly the accepted"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[26].letters = l[25].letters; }), "same letter set"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[25].letters += "q"; }), "upper-case"));
    // The game's own rules: rows it refuses, and an other word it would take as the final one.
    EXPECT_TRUE(
        mentions(problemsWith([](auto& l) { l[25].letters += std::string(17, 'E'); }), "the game refuses it: 2"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) {
                             l[25].letters = "ABCDEFGHI";
                             l[25].finalWord = "ABCDEFGH";
                         }),
                         "more than the 7 boxes of the answer row"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[25].otherWords.push_back(l[25].finalWord); }),
                         "is not taken as an other word"));
    EXPECT_TRUE(mentions(problemsWith([](auto& l) { l[25].start = -1; }), "start out of range"));
}

TEST_F(Generator, DatabaseRoundTrip) {
    GeneratorOptions generatorOptions;
    generatorOptions.levels = 28;
    std::vector<Level> levels = LevelGenerator(words, generatorOptions).generate();
    std::string path = (dir / "levels.sqlite").string(), error;
    ASSERT_TRUE(writeDatabase(path, levels, {{"seed", "1"}}, error)) << error;
    std::vector<Level> read;
    ASSERT_TRUE(readDatabase(path, read, error)) << error;
    ASSERT_EQ(read.size(), levels.size());
    EXPECT_EQ(read[13].otherWords, (std::vector<std::string>{"TAX", "EAT", "TEA", "ATE"}));
    EXPECT_EQ(read.back().letters, levels.back().letters);
    EXPECT_FALSE(readDatabase((dir / "missing.sqlite").string(), read, error));
}

}  // namespace
}  // namespace levelgen
