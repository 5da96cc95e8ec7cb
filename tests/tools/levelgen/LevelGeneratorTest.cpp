// The level generator on a small dictionary: the word lists and the spell checker, the words a
// level's letters form, the built-in rows, the rules every generated level keeps, determinism,
// and the checker finding broken packs, a broken curve and repeats after an update.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/puzzle/BuiltInLevels.h"
#include "support/TemporaryFolder.h"
#include "tools/levelgen/LevelGenerator.h"
#include "tools/levelgen/PuzzleRules.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;

// Known words (size 10 and 20), accepted ones (50), rare ones (70) and words no list reads (95).
const char* const commonWords =
    "cat act era ear are air arm ram mar lane lean lion loin stone notes tones onset tone note sent one eon net ten "
    "ton not set sea tea eat ate pam lamp palm plan plant bird bold cold gold hold fold sold told old log dog god "
    "bag rag wag big dig pig wig rug mug bug hug jug car bar jar far tar star rats arts lamb comb sweet sleep sheep "
    "steep keep peek seek meek hike bike like lake make take wake bake cake fake shake snake brake flake stake "
    "hope hoping run running cry cried box boxes happy happiest see seed sing glass stones river liver silver "
    "garden danger ranged gander bread beard debar bared table bleat stable tables planet plate pleat petal paste "
    "castle cleats sparkle parkles teno est";
// Also stands among the common words, so a word can be in an ordinary list and still be marked as
// an abbreviation.
const char* const commonAbbreviations = "est";
const char* const acceptedWords = "tare rate tear rant cant scan snot snob";
const char* const rareWords = "seton rete tenos";
const char* const unreadWords = "knave";

// Splits on any white space and ends every word with a newline, the form of the word list files:
// "cat act" becomes two lines, and an empty text stays empty.
std::string lines(const std::string& spaced) {
    std::istringstream in(spaced);
    std::string out;
    for (std::string w; in >> w;) out += w + "\n";
    return out;
}

// Writes a small set of word lists, a spell checker and a blocklist into a temporary folder and
// loads them. GoogleTest builds a new fixture for every test, so a test may change
// generatorOptions without touching the others.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "scowl");
        // The last two entries are there to be left out: one has an apostrophe, the other a
        // capital letter.
        write("scowl/english-words.10", lines(commonWords) + "mike's\nLondon\n");
        write("scowl/english-abbreviations.10", lines(commonAbbreviations));
        write("scowl/english-words.50", lines(acceptedWords));
        write("scowl/english-words.70", lines(rareWords));
        write("scowl/english-words.95", lines(unreadWords));
        // The spell checker knows every word but "teno" and "tenos"; "snot" is marked
        // no-suggest; plural rules let it accept the plurals it was not given.
        std::string dictionary;
        // The words of size 95 are not given to the spell checker, and no test expects it to know
        // them.
        std::istringstream all(std::string(commonWords) + " " + acceptedWords + " " + rareWords);
        int count = 0;
        for (std::string w; all >> w;) {
            if (w == "teno" || w == "tenos") continue;
            // After the slash come the flags: S allows the suffix rule of the .aff file, and ! is
            // the no-suggest mark that file declares. Only "snot" has them, so "snots" is accepted
            // without being listed.
            dictionary += w + (w == "snot" ? "/S!" : "") + "\n";
            ++count;
        }
        // A Hunspell dictionary opens with its number of entries, so the words are gathered and
        // counted before the file is written.
        write("hunspell.dic", std::to_string(count) + "\n" + dictionary);
        // The affix file shares the dictionary's base name and folder; the options below name only
        // the .dic file.
        write("hunspell.aff", "SET UTF-8\nNOSUGGEST !\nSFX S Y 1\nSFX S 0 s .\n");
        write("blocklist.txt", "# test\nrake\n");
        options.scowlDirectory = (dir / "scowl").string();
        options.hunspellDictionary = (dir / "hunspell.dic").string();
        options.blocklistFile = (dir / "blocklist.txt").string();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so no test works on
        // half-loaded lists.
        ASSERT_TRUE(words.load(options, error)) << error;
        // Wanted and least number are equal, so a pack short by a single level is already a
        // problem.
        generatorOptions.levels = 40;
        generatorOptions.minimumLevels = 40;
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the lists are loaded. The folder in the name must already exist.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }

    // Builds a new generator from the options as they stand at the call, so a test sets seed and
    // levels first.
    std::vector<Level> generated() const { return LevelGenerator(words, generatorOptions).generate(); }
    // True when at least one problem contains the part. Other problems do not matter, which lets a
    // test break a pack in one way and ignore what else that upsets.
    static bool mentions(const std::vector<std::string>& problems, const std::string& part) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(part) != std::string::npos; });
    }

    // Must stay above dir: members are initialized in the order they are declared, and dir takes
    // its path from the folder.
    engine::testing::TemporaryFolder folder{"tello-levelgen"};
    fs::path dir = folder.path();
    WordListOptions options;
    WordList words;
    GeneratorOptions generatorOptions;
};

TEST_F(Generator, LoadsPlainWordsSpellCheckedAndBlocksWithInflections) {
    // Stops the test before the lines below use the pointer.
    ASSERT_NE(words.find("stone"), nullptr);
    EXPECT_EQ(words.find("stone")->size, 10);
    EXPECT_TRUE(words.find("stone")->spelled);
    EXPECT_FALSE(words.find("teno")->spelled) << "the spell checker does not know it";
    EXPECT_EQ(words.find("tare")->size, 50);
    EXPECT_EQ(words.find("rete")->size, 70) << "rare words are read, for what a player may still try";
    EXPECT_EQ(words.find("knave"), nullptr) << "nothing above size 70";
    EXPECT_EQ(words.find("london"), nullptr) << "no proper nouns";
    EXPECT_EQ(words.find("mike's"), nullptr);
    EXPECT_TRUE(words.find("est")->abbreviation);
    EXPECT_TRUE(words.isBlocked("rakes"));
    // The blocklist holds just "rake"; this form must be covered although the e is dropped before
    // -ing.
    EXPECT_TRUE(words.isBlocked("raking"));
    EXPECT_EQ(words.find("rake"), nullptr);
    EXPECT_TRUE(words.isBlocked("snots")) << "Hunspell's no-suggest entries";
    // Shares its first three letters with the blocked "snot" but is no form of it, so blocking
    // must not go by likeness.
    EXPECT_FALSE(words.isBlocked("snob"));
}

TEST_F(Generator, InflectionsAreFoundOnlyWhereTheBaseIsAWord) {
    // The pairs cover the spelling changes: hoping gets its e back, running loses the doubled n,
    // and cried and happiest turn i back into y. The words with an empty base merely look
    // inflected; seed is not taken as a form of see, though see is in the lists.
    const std::pair<const char*, const char*> cases[] = {
        {"notes", "note"},  {"stones", "stone"}, {"boxes", "box"},      {"hoping", "hope"},
        {"running", "run"}, {"cried", "cry"},    {"happiest", "happy"}, {"seed", ""},
        {"glass", ""},      {"sing", ""},        {"river", ""},         {"stone", ""},
    };
    for (auto [word, base] : cases) EXPECT_EQ(words.inflectedFrom(word), base) << word;
}

TEST_F(Generator, TheWordsALevelFormsAreOfTheJudgedLength) {
    // The fields are the letters, the final word, the start and the other words. Words such as
    // NOTE or TEN can be laid from these tiles too, but the final word has five letters, so
    // shorter ones are not reported.
    FormedWords stone = formedWords(words, {"ETNOS", "STONE", 0, {}}, generatorOptions);
    EXPECT_EQ(stone.others, (std::vector<std::string>{"NOTES", "ONSET", "TONES"}))
        << "five letters only, the final word aside, the most common first";
    // SETON and TENOS are of size 70: known, so a player may try them, but too rare to be listed
    // as other words.
    EXPECT_EQ(stone.rejected, (std::vector<std::string>{"SETON", "TENOS"})) << "rare words";
    EXPECT_TRUE(stone.blocked.empty());

    // The same five letters with a final word of four give quite another result, as the judged
    // length is now 4.
    FormedWords note = formedWords(words, {"NOTES", "NOTE", 0, {}}, generatorOptions);
    EXPECT_EQ(note.blocked, std::vector<std::string>{"SNOT"});
    EXPECT_EQ(note.others, (std::vector<std::string>{"SENT", "TONE"}));
    EXPECT_EQ(note.rejected, std::vector<std::string>{"TENO"}) << "a common word the spell checker does not know";
    // The three tiles make no known word besides OLD, and the final word itself is not counted.
    EXPECT_TRUE(formedWords(words, {"LOD", "OLD", 0, {}}, generatorOptions).others.empty());
}

TEST_F(Generator, FinalWordsAreCommonPlainWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"STONE", ""},
        {"STONES", "is only a form of STONE"},
        {"TARE", "is rarer than SCOWL size 35"},
        {"TENO", "is not accepted by the spell checker"},
        {"EST", "is an abbreviation"},
        {"RAKE", "is blocked"},
        {"KNAVE", "is not in the word lists"},
    };
    // An empty answer means the word may be a final word. One reason is given even where several
    // fit: RAKE is in none of the lists here, yet the answer is that it is blocked, so that check
    // must come before the lookup.
    for (auto [word, why] : cases) EXPECT_EQ(whyNotFinalWord(words, word, 35), why) << word;
}

TEST_F(Generator, TheRulesAreThePuzzles) {
    // A tile is removable when the final word has no more need of its letter, counted from the
    // left. In ETGG only the T is spare. In ABAB the first A and B fill the word AB, so the second
    // pair is surplus.
    const std::tuple<const char*, const char*, std::vector<bool>> removable[] = {
        {"ETGG", "EGG", {false, true, false, false}},
        {"EIRF", "FIRE", {false, false, false, false}},
        {"ABAB", "AB", {false, false, true, true}},
    };
    for (const auto& [letters, final, flags] : removable) {
        EXPECT_EQ(removableFlags({letters, final, 0, {}}), flags) << letters;
        // The surplus is the number of removable tiles: 1, 0 and 2 for the rows above.
        EXPECT_EQ(surplusLetters({letters, final, 0, {}}),
                  static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true)));
    }
    Level axe{"EXAT", "AXE", 0, {"TAX", "EAT"}};
    EXPECT_EQ(judgedLength(axe), 3u);
    EXPECT_EQ(verdictOn(axe, "AXE"), Verdict::finalWord);
    EXPECT_EQ(verdictOn(axe, "EAT"), Verdict::otherWord);
    // The tiles can spell TEA and it is a common word, but the level does not list it. The verdict
    // goes by the level's own list, not by the dictionary.
    EXPECT_EQ(verdictOn(axe, "TEA"), Verdict::invalid);
}

TEST_F(Generator, GeneratedLevelsKeepEveryRuleAndRepeatForASeed) {
    std::vector<Level> levels = generated();
    ASSERT_EQ(levels.size(), 40u);
    // The built-in rows open every pack unchanged, so generated levels start at index
    // builtInLevels.size().
    for (std::size_t i = 0; i < builtInLevels.size(); ++i) {
        EXPECT_EQ(levels[i].letters, builtInLevels[i].letters);
        EXPECT_EQ(levels[i].finalWord, builtInLevels[i].finalWord);
    }
    CheckReport report = checkLevels(levels, words, generatorOptions);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    for (std::size_t i = builtInLevels.size(); i < levels.size(); ++i)
        for (const std::string& w : levels[i].otherWords) EXPECT_EQ(w.size(), levels[i].finalWord.size()) << w;

    // A second generator with the same options must repeat the pack, so its result may depend on
    // nothing but the seed, the options and the words.
    std::vector<Level> again = generated();
    ASSERT_EQ(again.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(again[i].letters, levels[i].letters);
        EXPECT_EQ(again[i].otherWords, levels[i].otherWords);
        EXPECT_EQ(again[i].start, levels[i].start);
    }
    generatorOptions.seed = 2;
    std::vector<Level> other = generated();
    bool differs = false;
    // Starts after the built-in rows, which are the same for any seed. The size of the second pack
    // is not asserted, hence the smaller of the two, and one row with other letters is enough.
    for (std::size_t i = builtInLevels.size(); i < std::min(other.size(), levels.size()); ++i)
        differs = differs || other[i].letters != levels[i].letters;
    EXPECT_TRUE(differs) << "another seed, another pack";
}

TEST_F(Generator, RowsBeyondAnEarlierPackRepeatNoneOfIt) {
    // Lowers the wanted number to make a shorter pack that stands for the one players already
    // have. It is put back to 40 before the second run.
    generatorOptions.levels = 32;
    std::vector<Level> earlier = generated();
    // A new seed alone does not rule out repeats; the earlier pack is handed to the generator so
    // that it can avoid its words.
    generatorOptions.seed = 7;
    generatorOptions.levels = 40;
    std::vector<Level> levels = LevelGenerator(words, generatorOptions, earlier).generate();
    ASSERT_EQ(levels.size(), 40u);
    CheckReport report = checkLevels(levels, words, generatorOptions, earlier);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_TRUE(mentions(report.summary, "after an update from the 32-level pack: 40 levels, 0 final words"));

    std::vector<Level> repeating = levels;
    // Index 32 is level 33, the first row beyond the earlier pack, and earlier[30] is its level
    // 31. Only rows past the earlier pack count as new to a player who has finished it.
    repeating[32].finalWord = earlier[30].finalWord;
    EXPECT_TRUE(mentions(checkLevels(repeating, words, generatorOptions, earlier).problems,
                         "after an update from the 32-level pack: level 33 (" + earlier[30].finalWord +
                             "): the final word of level 31"));
}

TEST_F(Generator, TheCheckerFindsBrokenLevels) {
    std::vector<Level> levels = generated();
    ASSERT_EQ(levels.size(), 40u);
    // Finds the first generated level that has other words. Clearing a list that is already empty
    // would change nothing, and the case that does so would find no fault.
    std::size_t withOthers = builtInLevels.size();
    while (withOthers < levels.size() && levels[withOthers].otherWords.empty()) ++withOthers;
    ASSERT_LT(withOthers, levels.size());
    // The first generated row. The cases expect it to be called level 26, so its index is 25.
    const std::size_t g = builtInLevels.size();
    // As long as the final word, so it is of the judged length and fails for not being a word. The
    // eight letters in the next case fail for their length instead.
    const std::string longest(levels[g].finalWord.size(), 'Z');

    // Each case pairs one way to break a sound pack with a part of the problem it must cause.
    const std::pair<std::function<void(std::vector<Level>&)>, std::string> cases[] = {
        {[](auto& l) { l[3].finalWord = "STONES"; }, "level 4 (STONES): differs from the built-in"},
        {[&](auto& l) { l[g].otherWords.push_back(longest); }, longest + " is listed but is not an accepted word"},
        {[&](auto& l) { l[g].otherWords.push_back("ZZZZZZZZ"); }, "ZZZZZZZZ is never judged"},
        {[&](auto& l) { l[withOthers].otherWords.clear(); }, "is turned down"},
        {[&](auto& l) { l[g + 1].letters = l[g].letters; }, "the same letter set as level 26"},
        {[&](auto& l) { l[g + 1].finalWord = l[g].finalWord; }, "the final word of level 26"},
        {[&](auto& l) { l[g].letters += "q"; }, "upper-case"},
        {[&](auto& l) {
             // The whole row is replaced so that the letters still form the final word and the
             // fault lies in the word itself.
             l[g] = {"TESSNO", "STONES", 0, {}};
         },
         "the final word is only a form of STONE"},
        {[&](auto& l) {
             l[g] = {"ERTE", "RETE", 0, {}};
         },
         "the final word is rarer than SCOWL size 35"},
        {[&](auto& l) {
             // The first four tiles of NOTEO already read NOTE from left to right, which would
             // give the answer away.
             l[g] = {"NOTEO", "NOTE", 0, {"TONE"}};
         },
         "the tiles spell the final word in order"},
        {[&](auto& l) {
             // SNOT has four letters like the final word, so a player could lay it and have it
             // judged.
             l[g] = {"SNOTE", "NOTE", 0, {"SENT", "TONE"}};
         },
         "the letters form the blocked word SNOT"},
        {[&](auto& l) { l[g].start = static_cast<int>(l[g].finalWord.size()); }, "start out of range"},
        {[](auto& l) { l[6].letters = "FIT"; }, "level 7 (FIT): the bomb tutorial needs surplus letters"},
        {[](auto& l) { l.pop_back(); }, "only 39 levels, at least 40 wanted"},
        // The game's own rule on the rows it can show.
        {[&](auto& l) { l[g].letters += std::string(17, 'E'); }, "the game refuses it"},
        {[&](auto& l) {
             // The letters are changed along with the word, so the row holds all eight letters of
             // its answer and one spare, and the length of the answer is at fault.
             l[g].letters = "ABCDEFGHI";
             l[g].finalWord = "ABCDEFGH";
         },
         "the game refuses it: a final word of 8 letters, more than the 7 boxes of the answer row"},
    };
    for (const auto& [breakIt, problem] : cases) {
        // Every case starts from a new copy of the good pack, so faults do not add up from one
        // case to the next.
        std::vector<Level> broken = levels;
        breakIt(broken);
        EXPECT_TRUE(mentions(checkLevels(broken, words, generatorOptions).problems, problem)) << problem;
    }
}

TEST_F(Generator, TheFreeBombLevelNeedsSurplusLetters) {
    // The generator gives 40 levels, but the rule is about level 50, so the pack is filled up with
    // rows that have plenty of surplus letters. The number at the end keeps their letters apart;
    // other faults in these rows do not matter, as only the free bomb is looked for.
    std::vector<Level> levels = generated();
    while (levels.size() < 50) levels.push_back({"XCATBIRD" + std::to_string(levels.size()), "CAT", 0, {}});
    EXPECT_FALSE(mentions(checkLevels(levels, words, generatorOptions).problems, "free bomb"));
    // Index 49 is level 50. TAC has just the three letters of CAT, so a bomb would have nothing to
    // remove.
    levels[49] = {"TAC", "CAT", 0, {"ACT"}};
    EXPECT_TRUE(mentions(checkLevels(levels, words, generatorOptions).problems,
                         "level 50 (CAT): the free bomb of its story scene needs surplus letters"));
}

TEST_F(Generator, TheCurveTableAndItsFaults) {
    // 250 rows of four-letter final words on five tiles, then the same pack turned around.
    auto pack = [](std::size_t firstLength, std::size_t laterLength) {
        std::vector<Level> levels;
        for (std::size_t i = 0; i < 250; ++i) {
            // Rows 1 to 100 get the first length and rows 101 to 250 the later one, so any change
            // falls between two ranges of the table.
            std::size_t length = i < 100 ? firstLength : laterLength;
            // One tile more than the final word, so each row has one surplus letter and the number
            // of tiles follows the length of the word.
            levels.push_back({std::string(length + 1, 'A'), std::string(length, 'A'), 0, {}});
        }
        return levels;
    };
    CheckReport steady = checkLevels(pack(4, 4), words, generatorOptions);
    // Guards the use of summary[3] below.
    ASSERT_GE(steady.summary.size(), 4u);
    std::size_t from = 0, to = 0, letters = 0, final = 0, others = 0, surplus = 0;
    // sscanf returns how many fields it filled, so 6 also proves the layout of the row. A figure
    // such as 5.0 would stop the reading at its point.
    ASSERT_EQ(std::sscanf(steady.summary[3].c_str(), "%zu-%zu %zu %zu %zu %zu", &from, &to, &letters, &final, &others,
                          &surplus),
              6)
        << steady.summary[3];
    EXPECT_EQ(std::vector<std::size_t>({from, to, letters, final, others, surplus}),
              std::vector<std::size_t>({201, 250, 5, 4, 0, 1}));
    EXPECT_TRUE(mentions(steady.problems, "the final words do not grow longer"));
    EXPECT_TRUE(mentions(checkLevels(pack(5, 4), words, generatorOptions).problems,
                         "levels 101-200: the final words grow shorter"));
    // The tiles drop from 6 to 5 together with the word, so the same pack must give this second
    // problem too.
    EXPECT_TRUE(mentions(checkLevels(pack(5, 4), words, generatorOptions).problems, "levels 101-200: fewer letters"));
    EXPECT_TRUE(mentions(checkLevels(pack(3, 5), words, generatorOptions).problems,
                         "levels 101-200: the final words grow longer by more than a letter"));
    // Going from 4 to 5 is a step of one letter, which the curve allows. The part "grow" occurs in
    // all three messages about word length, so this one check rules them all out.
    EXPECT_FALSE(mentions(checkLevels(pack(4, 5), words, generatorOptions).problems, "grow"));
}

TEST_F(Generator, DatabaseRoundTrip) {
    std::vector<Level> levels = generated();
    std::string path = (dir / "levels.sqlite").string(), error;
    ASSERT_TRUE(writeDatabase(path, levels, {{"seed", "1"}}, error)) << error;
    std::vector<Level> read;
    ASSERT_TRUE(readDatabase(path, read, error)) << error;
    ASSERT_EQ(read.size(), levels.size());
    // Row 13 is one of the built-in levels, so its words are known beforehand. They are not in
    // alphabetical order, which shows that the database keeps the order of the list.
    EXPECT_EQ(read[13].otherWords, (std::vector<std::string>{"TAX", "EAT", "TEA", "ATE"}));
    EXPECT_EQ(read.back().letters, levels.back().letters);
    EXPECT_EQ(read.back().otherWords, levels.back().otherWords);
    // SQLite by default creates a file that is not there, so the reader must report a missing pack
    // instead of returning an empty one.
    EXPECT_FALSE(readDatabase((dir / "missing.sqlite").string(), read, error));
}

}  // namespace
}  // namespace levelgen
