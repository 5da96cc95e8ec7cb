// The asset pack builder: manifest lines good and bad, the pictures and sheets it makes as the
// engine reads them, and whole runs: exactly the files listed, scores played into their files
// (the sounds themselves: SoundTest.cpp).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/runtime/Runtime.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileSystem.h"
#include "engine/services/Image.h"
#include "engine/services/PropertyList.h"
#include "support/Files.h"
#include "support/TemporaryFolder.h"
#include "tools/assetgen/AssetPack.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/SoundChecks.h"
#include "tools/assetgen/Vorbis.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

using engine::testing::readBytes;
using engine::testing::readText;

// ---- Manifest lines ----

TEST(ManifestLine, ReadsEveryKindWithQuotedWords) {
    // The quotes keep a path with spaces one word; the unquoted words after it are width, height
    // and composition, and what follows as name=value goes into the variables.
    auto picture = parseManifestLine(
        R"(art "Images/Glyphtale/LVComponents/Scientist/Scientist_jump in hole.png" 180 240 story/jump.txt mood=calm)");
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    const auto& p = std::get<ArtAsset>(*picture.asset);
    EXPECT_EQ(p.path, "Images/Glyphtale/LVComponents/Scientist/Scientist_jump in hole.png");
    EXPECT_EQ(p.width, 180);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(p.composition, "story/jump.txt");
    // The whole set is compared, so a word wrongly taken for a variable fails here as surely as a
    // lost one.
    EXPECT_EQ(p.variables, (Variables{{"mood", "calm"}}));

    // The font line pairs two paths: the file the pack writes and the system font it is taken
    // from. The second is kept as written here; finding the font is left to the run.
    auto font = parseManifestLine(R"(font "fonts/Georgia Bold.ttf" truetype/liberation/LiberationSerif-Bold.ttf)");
    ASSERT_TRUE(font.asset) << font.error;
    EXPECT_EQ(std::get<FontAsset>(*font.asset).path, "fonts/Georgia Bold.ttf");
    EXPECT_EQ(std::get<FontAsset>(*font.asset).systemFont, "truetype/liberation/LiberationSerif-Bold.ttf");

    // A sheet has no fixed number of words: after the composition each further word names a frame,
    // and their order is kept because it decides where each frame lies in the picture.
    auto sheet = parseManifestLine("sheet W/WordBlast.plist 120 100 fx/blast.txt s0001.png s0002.png s0003.png");
    ASSERT_TRUE(sheet.asset) << sheet.error;
    EXPECT_EQ(std::get<SheetAsset>(*sheet.asset).composition, "fx/blast.txt");
    EXPECT_EQ(std::get<SheetAsset>(*sheet.asset).frames,
              (std::vector<std::string>{"s0001.png", "s0002.png", "s0003.png"}));
    // One line can make several files. The picture's name is not in the line: it is the list's
    // path with ".png" in place of ".plist".
    EXPECT_EQ(filesOf(*sheet.asset), (std::vector<std::string>{"W/WordBlast.plist", "W/WordBlast.png"}));

    // The record holds commas and a space, so it is quoted and stays one word; it is stored whole,
    // not split into its fields.
    auto entry = parseManifestLine(
        R"(catalogue Images/Plist/online-config.plist game1 "Pebble Parade,com.example.pp,i.png,9000000001")");
    ASSERT_TRUE(entry.asset) << entry.error;
    EXPECT_EQ(std::get<CatalogueAsset>(*entry.asset).record, "Pebble Parade,com.example.pp,i.png,9000000001");

    // Blanks before the first word do not count. The last word, having no ".score" ending, names
    // an effect and gives a SoundAsset.
    auto sound = parseManifestLine("  sound Sound/Glyphtale/word-bomb.mp3 bomb");
    ASSERT_TRUE(sound.asset) << sound.error;
    EXPECT_EQ(std::get<SoundAsset>(*sound.asset).kind, SoundKind::Bomb);

    // The same first word gives a different type here: a last word ending in ".score" makes a
    // ScoreAsset, so code that handles sounds has to expect both alternatives.
    auto score = parseManifestLine("sound Sound/Glyphtale/music-background.mp3 puzzle.score");
    ASSERT_TRUE(score.asset) << score.error;
    EXPECT_EQ(std::get<ScoreAsset>(*score.asset).score, "puzzle.score");
    EXPECT_EQ(filesOf(*score.asset), (std::vector<std::string>{"Sound/Glyphtale/music-background.mp3"}));

    // The path is a stem without an ending; the files made from it are the stem with ".skel",
    // ".atlas" and ".png", hence three.
    auto skeleton = parseManifestLine("skeleton Images/SkeletalAnimation/SpineOther/1001/1001a 200 120 ads/logo.txt");
    ASSERT_TRUE(skeleton.asset) << skeleton.error;
    EXPECT_EQ(std::get<SkeletonAsset>(*skeleton.asset).composition, "ads/logo.txt");
    EXPECT_EQ(filesOf(*skeleton.asset).size(), 3u);
}

TEST(ManifestLine, SkipsBlankLinesAndComments) {
    // Such a line gives neither an asset nor an error, so a caller cannot take a missing asset
    // alone as a failure. The third line would be a valid picture without its "#", and the fourth
    // has blanks before the sign.
    for (const char* line : {"", "   \t", "# art a.png 1 1 a.txt", "  # note"}) {
        auto parsed = parseManifestLine(line);
        EXPECT_FALSE(parsed.asset) << line;
        EXPECT_TRUE(parsed.error.empty()) << line;
    }
}

TEST(ManifestLine, RejectsBadLinesWithAReason) {
    struct Case {
        const char* line;
        const char* reason;  // part of the error
    };
    // Some near misses matter more than they look. A quoted empty word is still a word, so its
    // line is not blank but has the kind "". A "#" later in a line starts no comment: "#FFFFFF"
    // reaches the composition check and is refused there. A width of 0 is refused just as text is.
    const Case cases[] = {
        {"bitmap a.png 10 10 fill #FFFFFF", "unknown asset kind \"bitmap\""},
        {"\"\" a.png", "unknown asset kind \"\""},
        {"picture a.png 10 10 fill #FFFFFF", "unknown asset kind \"picture\""},
        {"art a.png 10 10", "expected: art"},
        {"art a.png 0 10 a.txt", "width \"0\""},
        {"art a.png 10 ten a.txt", "height \"ten\""},
        {"art a.gif 10 10 a.txt", "must end in \".png\" or \".jpg\""},
        {"art /tmp/a.png 10 10 a.txt", "relative file path"},
        {"art Images/../a.png 10 10 a.txt", "\"..\""},
        {"art a.png 10 10 #FFFFFF", "the composition \"#FFFFFF\" must be a relative path ending in \".txt\""},
        {"art \"a b.png 10 10 a.txt", "not closed"},
        {"font fonts/a.otf DejaVuSans.ttf", "must end in \".ttf\""},
        {"sound s.mp3 trumpet", "unknown sound kind \"trumpet\""},
        {"sound m.mp3 puzzle.txt", "unknown sound kind \"puzzle.txt\""},
        {"sound m.mp3 ../puzzle.score", "the score \"../puzzle.score\" must be a relative path"},
        {"sound m.mp3", "expected: sound <path> <effect or score file>"},
        {"sheet s.plist 10 10 s.txt f1 f1", "\"f1\" is named twice"},
        {"sheet s.plist 10 10 #FF7A1A f1", "the composition \"#FF7A1A\" must be a relative path"},
        {"particles p.plist sub/p.png 16 p.txt", "a file name ending in \".png\""},
        {"particles p.plist p.png 16 #FF8A2A", "the composition \"#FF8A2A\" must be a relative path"},
        {"skeleton s/1001a 64 48 #336699", "the composition \"#336699\" must be a relative path"},
        {"shader s.fsh sepia", "unknown shader program \"sepia\""},
        {"catalogue c.plist g1 \"Name,com.example.a\"", "four or five fields"},
        {"sqlite Database/scores.db", "must end in \".sqlite\""},
    };
    // A refused line must also leave no asset, so that nobody goes on with one half filled in. The
    // reason is looked for as a part of the error, which leaves the rest of the wording free.
    for (const auto& c : cases) {
        auto parsed = parseManifestLine(c.line);
        EXPECT_FALSE(parsed.asset) << c.line;
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << c.line << "\n  gave: " << parsed.error;
    }
}

TEST(Manifest, ReportsEveryBadLineByNumberAndFilesWrittenTwice) {
    Manifest m = parseManifest(
        "# pack\n"
        "art a/x.png 4 4 x.txt\n"
        "art a/x.png 8 8 y.txt\n"
        "sound a/s.mp3 kazoo\n"
        "particles a/p.plist x.png 8 p.txt\n"
        "catalogue c.plist g1 \"A,a.b,i.png,1\"\n"
        "catalogue c.plist g2 \"B,b.c,i.png,2,load\"\n"
        "catalogue c.plist g1 \"C,c.d,i.png,3\"\n");
    // The full texts are compared in line order, so a new effect sound changes the list inside the
    // second error and has to be added here.
    EXPECT_EQ(m.errors, (std::vector<std::string>{
                            "line 3: \"a/x.png\" is already written by line 2",
                            "line 4: unknown sound kind \"kazoo\" (one of: bomb, button, found, invalid, perfect, "
                            "remove, shuffle, tap; or a score file, \"<name>.score\")",
                            "line 5: \"a/x.png\" is already written by line 2",
                            "line 8: the catalogue key \"g1\" is given twice for \"c.plist\"",
                        }));
    // The good lines stay, and two catalogue lines of one file are not a clash.
    EXPECT_EQ(m.assets.size(), 3u);
}

// Every asset file the game opens by name must be in the shipped manifest; a typo there
// would only show as a missing picture at run time.
TEST(Manifest, ShippedManifestIsCleanAndHoldsTheGamesFiles) {
    Manifest m = parseManifest(readText(TELLO_ASSET_MANIFEST));
    // Errors end the test here, since the list of files below would be short and report missing
    // names that are only a result of the bad line. The message is built only on failure, so
    // front() is not called on the empty list of a good manifest.
    ASSERT_TRUE(m.ok()) << m.errors.front();
    // Names come from filesOf and not from the manifest's text, so a file that a line only
    // implies, such as the picture beside a sheet's list, is found as well.
    std::set<std::string> files;
    for (const auto& asset : m.assets)
        for (const auto& file : filesOf(asset)) files.insert(file);
    // Each name is compared letter for letter, with its spaces, capitals and spelling. A name
    // changed here has to change in the manifest and wherever the game opens it too.
    const char* needed[] = {
        "fonts/Marker_Felt.ttf",
        "fonts/Raleway-Medium.ttf",
        "fonts/gilsans.ttf",
        "fonts/Georgia.ttf",
        "fonts/Georgia Bold.ttf",
        "Images/Glyphtale/Letters/A.png",
        "Images/Glyphtale/Letters/Z.png",
        "Images/Glyphtale/Alphabet/Q.png",
        "Images/Glyphtale/LetterBG/blue.png",
        "Images/Glyphtale/BOX.png",
        "Images/Glyphtale/LINE.png",
        "Images/Glyphtale/WordBlast/WordBlast.plist",
        "Images/Glyphtale/WordBlast/WordBlast.png",
        "Images/Glyphtale/bombAnimation.plist",
        "Images/Glyphtale/Story/Story-1/page-1.png",
        "Images/Glyphtale/Story/Story-1/page-12.png",
        "Images/Glyphtale/Story/tapToContinue.png",
        "Images/Glyphtale/Button/btn-pause.png",
        "Images/Glyphtale/Button/mbl-vibrate-off.png",
        "Images/Glyphtale/LVContainer/market-bg.png",
        "Images/Glyphtale/LVComponents/Stone 2.png",
        "Images/Glyphtale/LVComponents/Guard/Jongli_Sleep.png",
        "Images/Glyphtale/LVComponents/Scientist/Scientist_jump in hole.png",
        "Images/Glyphtale/LVComponents/Scientist/Word-Game_Deepdelve_minning bg.png",
        "Images/Glyphtale/LVComponents/Scientist/Word-Game_Deepdelve_minning fill 1 2.png",
        "Images/Glyphtale/LVComponents/Scientist/Word-Game_Deepdelve_minning fill 28.png",
        "Images/Glyphtale/LVComponents/Scientist/Artboard 7.png",
        "Images/Glyphtale/LVComponents/Scientist/btn-Hints_normal.png",
        "Images/Button/btn-cross-normal.png",
        "Images/Store/bg-sub-window-back.png",
        "Images/Store/QuitPanel/downlod-btn.png",
        "Images/Ads/adloding-default.jpg",
        "Images/Ads/Background/adloading-cellbg.png",
        "Images/Shaders/fxShader_GrayScale.fsh",
        "Images/Shaders/fxShader_resetShader.fsh",
        "Images/Plist/online-config.plist",
        "Sound/Glyphtale/word-suffle.mp3",
        "Sound/Glyphtale/music-backgroundStory.mp3",
        "Sound/market-cross.mp3",
        "Database/scores.sqlite",
        "Database/scores-A.sqlite",
        "Database/scores-B.sqlite",
    };
    // An expectation and not an assertion, so one run names every missing file instead of stopping
    // at the first.
    for (const char* file : needed) EXPECT_TRUE(files.count(file)) << file;
    // The opposite check: if the pack wrote this file as well, two tools would produce the same
    // path and the later one would replace the other's work.
    EXPECT_FALSE(files.count("Database/Glyphtale.sqlite")) << "the level generator writes it";
}

// ---- Whole runs ----

class Pack : public ::testing::Test {
protected:
    // Two compositions of one colour each: a page and a spot on clear surroundings.
    void SetUp() override {
        options.fontFolders = {TELLO_SYSTEM_FONT_DIR};
        options.artFolder = folder.at("art");
        fs::create_directories(options.artFolder);
        // Each stream is a temporary, closed at the end of its statement, so the text is on disk
        // before a run reads it.
        std::ofstream(fs::path(options.artFolder) / "palette.txt") << "ink #101010\n";
        std::ofstream(fs::path(options.artFolder) / "page.txt") << "role page\nfill #2E5E9E\n";
        // The spot is drawn in a square of 32 with its centre at 16,16. Both ends of the gradient
        // have the same colour and only the opacity falls, so the edge fades without turning dark.
        std::ofstream(fs::path(options.artFolder) / "spot.txt")
            << "role figure\nsize 32 32\ngradient radial 16,16,16 #FF8A2AFF:0 #FF8A2A00:1\n";
    }

    std::set<std::string> filesOnDisk() const {
        std::set<std::string> files;
        // A recursive iterator throws on a folder that does not exist. Runs that stop early may
        // never make the root, and for them the answer has to be an empty set.
        if (!fs::exists(root)) return files;
        // Folders are left out, so an empty folder goes unnoticed. Paths are relative and use "/",
        // which lets them be compared with the names in a manifest.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).generic_string());
        return files;
    }

    // Parses the text and writes the pack with the options as they stand at the call, so a test
    // has to change them before it.
    PackResult run(const std::string& manifestText) {
        Manifest manifest = parseManifest(manifestText);
        // gtest's ASSERT macros return without a value and cannot be used in a function that
        // returns one. After a failure here the run therefore still goes on, with the lines that
        // were good.
        EXPECT_TRUE(manifest.ok()) << manifest.errors.front();
        return writePack(manifest, root.string(), options);
    }

    // Declared first because `root` is built from it, and members are built in the order of
    // declaration. gtest makes a new fixture for each test, so no test sees another's files.
    engine::testing::TemporaryFolder folder{"tello-assetgen"};
    // Not made beforehand: the run makes it.
    fs::path root = folder.at("pack");
    // SetUp leaves `musicFolder` and `soundfont` as they come; tests that play scores set the
    // folder themselves.
    PackOptions options;
};

TEST_F(Pack, WritesExactlyTheListedFiles) {
    // One text made of eleven lines, each with its own line end. The two catalogue lines share a
    // file, while the sheet, the particles and the skeleton make more than one each.
    PackResult result =
        run("art \"Images/Glyphtale/LVComponents/Stone 1.png\" 160 130 spot.txt\n"
            "art Images/Ads/adloding-default.jpg 40 30 page.txt\n"
            "font \"fonts/Georgia Bold.ttf\" truetype/liberation/LiberationSerif-Bold.ttf\n"
            "sound Sound/Glyphtale/tap-word.mp3 tap\n"
            "sheet Images/Glyphtale/WordBlast/WordBlast.plist 40 40 spot.txt a.png b.png\n"
            "particles Images/Glyphtale/bombAnimation.plist spark.png 16 spot.txt\n"
            "shader Images/Shaders/fxShader_GrayScale.fsh grey\n"
            "catalogue Images/Plist/online-config.plist g1 \"Pebble Parade,com.example.pp,pp.png,9000000001,pp\"\n"
            "catalogue Images/Plist/online-config.plist g2 \"Comet Courier,com.example.cc,cc.png,9000000002\"\n"
            "sqlite Database/scores-A.sqlite\n"
            "skeleton Images/SkeletalAnimation/SpineOther/1001/1001a 64 48 page.txt \"LOGO\"\n");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    // Fifteen files: fourteen from the manifest's lines and CREDITS.txt, which no line asks for.
    const std::set<std::string> expected{
        "CREDITS.txt",
        "Images/Glyphtale/LVComponents/Stone 1.png",
        "Images/Ads/adloding-default.jpg",
        "fonts/Georgia Bold.ttf",
        "Sound/Glyphtale/tap-word.mp3",
        "Images/Glyphtale/WordBlast/WordBlast.plist",
        "Images/Glyphtale/WordBlast/WordBlast.png",
        "Images/Glyphtale/bombAnimation.plist",
        "Images/Glyphtale/spark.png",
        "Images/Shaders/fxShader_GrayScale.fsh",
        "Images/Plist/online-config.plist",
        "Database/scores-A.sqlite",
        "Images/SkeletalAnimation/SpineOther/1001/1001a.skel",
        "Images/SkeletalAnimation/SpineOther/1001/1001a.atlas",
        "Images/SkeletalAnimation/SpineOther/1001/1001a.png",
    };
    EXPECT_EQ(filesOnDisk(), expected);
    // The result's own list has to agree with the disk, the credits included. As a set it does not
    // show order or a name listed twice.
    EXPECT_EQ(std::set<std::string>(result.written.begin(), result.written.end()), expected);

    // The font is the system font's bytes.
    EXPECT_EQ(readBytes(root / "fonts/Georgia Bold.ttf"),
              readBytes(fs::path(TELLO_SYSTEM_FONT_DIR) / "truetype/liberation/LiberationSerif-Bold.ttf"));
    // A picture under a ".jpg" name is PNG data of its size.
    auto jpg = engine::readPngSize(readBytes(root / "Images/Ads/adloding-default.jpg"));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(*jpg, (engine::Size{40, 30}));
    // The catalogue: both records under "zemaad", and an empty "zemaadReward".
    auto catalogue = engine::parsePropertyList(readBytes(root / "Images/Plist/online-config.plist"));
    ASSERT_TRUE(catalogue);
    EXPECT_EQ((*catalogue)["zemaad"]["g2"].asString(), "Comet Courier,com.example.cc,cc.png,9000000002");
    // Exactly two, so the second line was added to the record of the first and did not replace it
    // or leave anything beside it.
    EXPECT_EQ((*catalogue)["zemaad"].asMap().size(), 2u);
    // Being a map is checked before being empty, so that the key is known to hold a map and not
    // some other value.
    EXPECT_TRUE((*catalogue)["zemaadReward"].isMap());
    EXPECT_TRUE((*catalogue)["zemaadReward"].asMap().empty());
    // The grey shader weighs the channels by luminance.
    std::string shader = readText(root / "Images/Shaders/fxShader_GrayScale.fsh");
    EXPECT_NE(shader.find("gl_FragColor"), std::string::npos);
    // The weights add up to 1, so white stays white and a grey keeps its value. The shader's text
    // is searched, not compiled.
    EXPECT_NE(shader.find("0.299, 0.587, 0.114"), std::string::npos);
}

TEST_F(Pack, DatabasesAreValidAndEmpty) {
    ASSERT_TRUE(run("sqlite Database/scores.sqlite\nsqlite Database/scores-B.sqlite\n").ok());
    for (const char* name : {"Database/scores.sqlite", "Database/scores-B.sqlite"}) {
        sqlite3* db = nullptr;
        // Opened for reading only, SQLite does not create a file that is missing. It also reads
        // the file no earlier than the first statement, so damaged contents show up at the prepare
        // below and not here.
        ASSERT_EQ(sqlite3_open_v2((root / name).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        // sqlite_master has a row for each table, index, view and trigger, so a count of 0 means
        // that the database defines nothing.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &statement, nullptr), SQLITE_OK)
            << name << ": " << sqlite3_errmsg(db);
        // count(*) gives one row even when there is nothing to count, so anything but a row is a
        // failure to read.
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(statement, 0), 0) << name;
        // The statement goes first: sqlite3_close refuses to close a connection that still has one
        // open.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        // SQLite also takes a file of no bytes for an empty database, so the checks above would
        // pass on one; the header proves that a real database was written. It is 15 characters and
        // a zero byte, and the length 16 keeps that byte in the string.
        EXPECT_EQ(readText(root / name).substr(0, 16), std::string("SQLite format 3\0", 16)) << name;
    }
}

// The sheet and the burst as the engine loads them from the pack.
TEST_F(Pack, EngineReadsTheSheetsSixFramesAndTheBurst) {
    ASSERT_TRUE(run("sheet Images/Glyphtale/WordBlast/WordBlast.plist 120 100 spot.txt s0001.png s0002.png "
                    "s0003.png s0004.png s0005.png s0006.png\n"
                    "particles Images/Glyphtale/bombAnimation.plist bombParticle.png 32 spot.txt\n")
                    .ok());
    engine::Runtime runtime;
    // The pack's root is the search folder, so the paths below are the ones in the manifest lines.
    // It has to be set before the first file is read.
    runtime.setFiles(
        std::make_unique<engine::FileSystem>(std::vector<std::string>{root.string()}, (root / "writable").string()));

    auto sheet = engine::readPropertyList("Images/Glyphtale/WordBlast/WordBlast.plist");
    ASSERT_TRUE(sheet);
    EXPECT_EQ((*sheet)["frames"].asMap().size(), 6u);
    // Adds the frames to the shared cache, where the loop below finds them by name alone, without
    // the sheet's path.
    ASSERT_TRUE(engine::SpriteFrameCache::shared().addFramesFromFile("Images/Glyphtale/WordBlast/WordBlast.plist"));
    for (int i = 1; i <= 6; ++i) {
        auto frame = engine::SpriteFrameCache::shared().frame("s000" + std::to_string(i) + ".png");
        ASSERT_TRUE(frame) << i;
        // The frames stand in one row from left to right in the manifest's order: frame 3 starts
        // at 120 * 2 = 240 and ends at 360.
        EXPECT_EQ(frame->rect, (engine::Rect{120.0f * (i - 1), 0, 120, 100})) << i;
        EXPECT_EQ(frame->originalSize, (engine::Size{120, 100}));
        ASSERT_TRUE(frame->texture && frame->texture->valid()) << "the sheet's picture is found";
        // Six frames of 120 side by side are 720 across, and one row is 100 high, with no gaps or
        // margins.
        EXPECT_EQ(frame->texture->size(), (engine::Size{720, 100}));
    }

    engine::ParticleSystem* burst = engine::ParticleSystem::create("Images/Glyphtale/bombAnimation.plist");
    ASSERT_TRUE(burst);
    // The list names its picture without a folder, which is why the picture has to be written
    // beside it.
    EXPECT_EQ(burst->design().textureFileName, "bombParticle.png");
    ASSERT_TRUE(burst->texture() && burst->texture()->valid());
    // The manifest gives particles one number, 32, and it serves as both width and height.
    EXPECT_EQ(burst->texture()->size(), (engine::Size{32, 32}));
    EXPECT_GT(burst->design().maxParticles, 0);
}

TEST_F(Pack, MissingSystemFontStopsTheRunBeforeAnyFileIsWritten) {
    // The good picture comes before the missing font on purpose: a run that wrote each file as it
    // reached it would leave a.png behind.
    Manifest manifest = parseManifest(
        "art a.png 4 4 page.txt\n"
        "font fonts/Marker_Felt.ttf no-such-folder/NoSuchFont.ttf\n");
    // The manifest itself is sound, since the parser does not look for fonts. The fault has to
    // come from writePack.
    ASSERT_TRUE(manifest.ok());
    PackResult result = writePack(manifest, root.string(), options);
    EXPECT_EQ(result.errors, (std::vector<std::string>{"system font not found: no-such-folder/NoSuchFont.ttf"}));
    EXPECT_TRUE(filesOnDisk().empty());
}

// Scores play into their files, and the credits name the soundfont they are played with.
TEST_F(Pack, PlaysItsScoresAndCreditsTheSoundfontWithItsLicence) {
    options.musicFolder = folder.at("music");
    fs::create_directories(options.musicFolder);
    // The scores have to be there before the run, and under the names that the manifest's lines
    // give.
    std::ofstream(fs::path(options.musicFolder) / "loop.score") << testing::loopScore;
    std::ofstream(fs::path(options.musicFolder) / "jingle.score") << testing::jingleScore;
    PackResult result =
        run("sound Sound/theme.mp3 loop.score\n"
            "sound Sound/Ads/logo.mp3 jingle.score\n"
            "sound Sound/tap.mp3 tap\n");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    // An effect needs no score, so tap.mp3 comes out beside the two that are played from one.
    EXPECT_EQ(filesOnDisk(),
              (std::set<std::string>{"CREDITS.txt", "Sound/Ads/logo.mp3", "Sound/tap.mp3", "Sound/theme.mp3"}));
    // The ".mp3" in the name says nothing of the format: the bytes are decoded as what they are,
    // here Vorbis and below WAV.
    auto theme = decodeVorbis(readBytes(root / "Sound/theme.mp3"));
    ASSERT_TRUE(theme) << "a loop ships as Ogg Vorbis";
    // 4 * 44100 = 176400 frames, to the frame: a lead-in or a tail added in encoding would be
    // heard as a gap each time the loop starts again.
    EXPECT_EQ(theme->frames(), 4u * 44100);
    auto logo = testing::readWav(readBytes(root / "Sound/Ads/logo.mp3"));
    ASSERT_TRUE(logo) << "a jingle ships as WAV";
    EXPECT_EQ(logo->channels, 1);

    // The build writes the pack again when a score or the soundfont changes.
    for (const std::string& input : {(fs::path(options.musicFolder) / "loop.score").string(),
                                     (fs::path(options.musicFolder) / "jingle.score").string(), options.soundfont})
        EXPECT_NE(std::find(result.inputs.begin(), result.inputs.end(), input), result.inputs.end()) << input;

    const std::string credits = readText(root / "CREDITS.txt");
    // The scores are listed in the manifest's order, loop before jingle, not by name. The
    // licence's text is indented by four spaces, which the last entry checks with its leading
    // blanks.
    for (const char* text :
         {"tools/assetgen/music/:\n\n- loop.score\n- jingle.score\n",
          "- FluidR3_GM.sf2 (Debian package fluid-soundfont-gm)", "copyright: Copyright © 2000-2002, 2008 Frank Wen",
          "licence: MIT", "    Permission is hereby granted, free of charge"})
        EXPECT_NE(credits.find(text), std::string::npos) << text;
}

TEST_F(Pack, ABadScoreOrAMissingSoundfontStopsTheRunBeforeAnyFileIsWritten) {
    options.musicFolder = folder.at("music");
    fs::create_directories(options.musicFolder);
    std::ofstream(fs::path(options.musicFolder) / "bad.score")
        << "tempo 90\nmetre 4/4\nform loop\ninstrument piano program=1\nsection a\npiano: c4:1 d4 |\n";
    // A good score, so that the third case can fail for its soundfont alone.
    std::ofstream(fs::path(options.musicFolder) / "loop.score") << testing::loopScore;
    struct Case {
        std::string manifest, soundfont, error;
    };
    // The cases hold copies of the soundfont's path, taken before the loop changes the option; a
    // reference would follow the change.
    const Case cases[] = {
        {"sound Sound/theme.mp3 bad.score\n", options.soundfont,
         "the score bad.score line 6: a bar of piano lasts 8 beats, not 4"},
        {"sound Sound/theme.mp3 none.score\n", options.soundfont,
         "the score " + options.musicFolder + "/none.score cannot be read"},
        {"sound Sound/theme.mp3 loop.score\n", folder.at("none.sf2"),
         "the soundfont's file is missing: " + folder.at("none.sf2")},
    };
    for (const auto& c : cases) {
        options.soundfont = c.soundfont;
        // Each manifest also asks for a sound that could be made, so an empty folder shows that
        // the run stopped before writing and not that there was nothing to write.
        PackResult result = run(c.manifest + "sound Sound/tap.mp3 tap\n");
        ASSERT_FALSE(result.ok()) << c.manifest;
        // Only the first error is compared, and the assertion above makes sure that the run failed
        // before front() is called.
        EXPECT_EQ(result.errors.front(), c.error);
        // The three cases share one root, so a file left by one of them would fail the later ones
        // too.
        EXPECT_TRUE(filesOnDisk().empty());
    }
}

}  // namespace
}  // namespace assetgen
