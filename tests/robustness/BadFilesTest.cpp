// Bad files on disk: a damaged level database (the player's copy or the shipped one), a damaged
// settings store, a malformed or huge own-ad catalogue, a missing picture, font or sound and a
// picture whose header lies. Each gives a log line and a game that reaches its home screen, and
// nothing the player had is lost without a copy kept aside.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "engine/core/Log.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/services/Image.h"
#include "engine/services/PropertyList.h"
#include "game/ads/AdsManager.h"
#include "game/app/Constants.h"
#include "game/puzzle/DBGTLevel.h"
#include "robustness/RobustFixture.h"

namespace robust {
namespace {

// This name is relative to the writable directory and the next one to the assets; the game copies
// the shipped file to the first place.
constexpr const char* levelFile = "Glyphtale.sqlite";
constexpr const char* shippedLevels = "Database/Glyphtale.sqlite";

// A returning player: past the opening story, with a found word in the first level.
class ReturningPlayer : public GameRun {
protected:
    ReturningPlayer() {
        // These values must be in the store before start(), which each test calls for itself after
        // setting up its damage.
        settings().setBool(storeKeys::initForFirstTime, false);
        settings().setInt(storeKeys::glyphtaleLevel, 4);
        settings().flush();
    }
    // The player's level database: the shipped one with a found word.
    std::string playersCopy() {
        // Built under another name, so that preparing the bytes leaves no file where the game
        // looks for its database.
        std::string path = writableDir + "players-copy.sqlite";
        writeFile(path, shippedFile(shippedLevels));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The found word also makes this copy differ from the shipped file. Without that, a test
        // could not tell the player's own data from a fresh copy.
        EXPECT_EQ(sqlite3_exec(db, "UPDATE LevelInfo SET c1='TAN' WHERE LevelId=1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the file is read back, so that the bytes are those of a finished database
        // with no connection open on it.
        sqlite3_close(db);
        std::string bytes = readText(path);
        fs::remove(path);
        return bytes;
    }
    // Goes through the game's own level reader, so the count is what the puzzle would really have
    // to play with.
    std::size_t levelsRead() { return DBGTLevel::getAllLevelInfo().size(); }
};

// apply takes the bytes of a sound file and returns the damaged ones; some damages ignore the
// input and build a file of their own. The name becomes part of the test's name, so it has to be
// unique within its list and made of letters and digits.
struct Damage {
    std::string name;
    std::function<std::string(std::string)> apply;
};
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Returns the bytes of a real SQLite database made by the given SQL. It stands for a file that
// opens without trouble but lacks the tables or columns the game needs.
std::string sqliteFile(const char* sql) {
    std::string path = ::testing::TempDir() + "tello-other-schema.sqlite";
    // A file left by an earlier run would already hold the table, and CREATE TABLE would then
    // fail.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readText(path);
    std::remove(path.c_str());
    return bytes;
}

// The order matters: unreadable() takes the first six entries, which are the five written out here
// and the first truncation. New damages belong at the end unless they also make every file
// unreadable.
std::vector<Damage> damages() {
    std::vector<Damage> list{
        {"zeroLength", [](std::string) { return std::string(); }},
        {"zeroHeader",
         [](std::string bytes) {
             // The min keeps the fill inside files shorter than 100 bytes, the length of SQLite's
             // file header.
             std::fill_n(bytes.begin(), std::min<std::size_t>(100, bytes.size()), '\0');
             return bytes;
         }},
        {"randomBytes",
         [](std::string bytes) {
             // The fixed seed produces the same bytes in every run, so a failure can be repeated.
             std::mt19937 random(11);
             for (char& c : bytes) c = static_cast<char>(random());
             return bytes;
         }},
        {"otherTable", [](std::string) { return sqliteFile("CREATE TABLE Levels (id INTEGER, word TEXT)"); }},
        {"noFoundWordColumn",
         [](std::string) { return sqliteFile("CREATE TABLE LevelInfo (LevelId INTEGER, Letters TEXT)"); }},
    };
    // Cut short at every 512 bytes of the first four pages.
    for (std::size_t cut = 512; cut < 4 * 4096; cut += 512)
        list.push_back(
            {"truncatedAt" + std::to_string(cut), [cut](std::string bytes) { return bytes.substr(0, cut); }});
    // Bytes flipped in the header, in the first b-tree page's header, and in later pages.
    for (std::size_t at :
         {16, 18, 19, 21, 28, 31, 40, 44, 48, 52, 56, 100, 101, 103, 105, 107, 4096, 4099, 4101, 8192, 8195, 12288})
        list.push_back({"flippedAt" + std::to_string(at), [at](std::string bytes) {
                            // XOR with 0xFF inverts every bit, so the byte is sure to change
                            // whatever it held. An offset past the end leaves the file whole, and
                            // the test accepts that as a copy that can still be read.
                            if (at < bytes.size()) bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
                            return bytes;
                        }});
    return list;
}

class DamagedLevelCopy : public ReturningPlayer, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedLevelCopy, IsKeptAsideOrStillReadAndTheHomeScreenOpens) {
    // The damaged bytes are kept for the whole test, since both outcomes below are judged by
    // comparing files with them.
    const std::string damaged = GetParam().apply(playersCopy());
    writeFile(writableDir + levelFile, damaged);
    engine::LogCapture capture;
    start();
    ASSERT_TRUE(homeScreenShown());

    // Some damages leave the database readable, so the test doesn't fix the outcome in advance. It
    // looks for a file set aside with exactly the damaged bytes and then checks what has to go
    // with that case.
    bool movedAside = keptAside(levelFile, damaged);
    if (movedAside) {
        EXPECT_TRUE(capture.mentions("Level database cannot be read, moved aside to"));
        EXPECT_EQ(readText(writableDir + levelFile), shippedFile(shippedLevels)) << "a fresh copy of the shipped one";
    } else {
        // If nothing was moved, the player's file must be byte for byte what it was. Replacing it
        // without keeping a copy would lose the found words.
        EXPECT_EQ(readText(writableDir + levelFile), damaged) << "neither kept as it was nor moved aside";
        EXPECT_FALSE(capture.mentions("moved aside"));
    }
    EXPECT_GT(levelsRead(), 0u) << "the puzzle has levels to play";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLevelCopy, ::testing::ValuesIn(damages()),
                         [](const auto& test) { return test.param.name; });

class DamagedShippedLevels : public ReturningPlayer, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedShippedLevels, AreNotCopiedAndTheHomeScreenOpensWithoutLevels) {
    // No player's copy exists in this test, so the start has to turn to the shipped file and meet
    // the damage there.
    replaceAsset(shippedLevels, GetParam().apply(shippedFile(shippedLevels)));
    engine::LogCapture capture;
    start();
    ASSERT_TRUE(homeScreenShown());
    EXPECT_TRUE(capture.contains("Shipped level database cannot be read: Database/Glyphtale.sqlite"));
    // Copying an unreadable file would leave the player with a broken database of their own, which
    // a later start would then have to set aside.
    EXPECT_FALSE(fs::exists(writableDir + levelFile));
    EXPECT_EQ(levelsRead(), 0u);
    EXPECT_TRUE(capture.contains("Database level error"));

    // The next start neither copies it nor piles up copies set aside.
    app.createEditableCopyOfDatabaseIfNeeded();
    // Called twice in a row, so that anything one attempt left behind would be met by the next.
    app.createEditableCopyOfDatabaseIfNeeded();
    EXPECT_FALSE(fs::exists(writableDir + levelFile));
    EXPECT_TRUE(writableFilesStartingWith(std::string(levelFile) + ".broken-").empty());
}

// The damages that make any file unreadable.
std::vector<Damage> unreadable() {
    std::vector<Damage> all = damages();
    // Six entries: zeroLength, zeroHeader, randomBytes, otherTable, noFoundWordColumn and
    // truncatedAt512. Later damages may leave a readable database, which would be copied and break
    // this test's expectations.
    return std::vector<Damage>(all.begin(), all.begin() + 6);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedShippedLevels, ::testing::ValuesIn(unreadable()),
                         [](const auto& test) { return test.param.name; });

TEST_F(ReturningPlayer, EveryDamagedCopyIsKeptAsideUnderItsOwnName) {
    // The virtual clock stands still, so each move aside happens in the same second.
    std::vector<std::string> copies;
    for (int i = 0; i < 3; ++i) {
        // Each text is different, because keptAside looks for a file by its contents. If a later
        // move had overwritten an earlier one, the earlier text would be missing.
        copies.push_back("not a database, copy " + std::to_string(i));
        writeFile(writableDir + levelFile, copies.back());
        engine::LogCapture quiet;
        app.createEditableCopyOfDatabaseIfNeeded();
    }
    for (const std::string& copy : copies) EXPECT_TRUE(keptAside(levelFile, copy)) << copy;
}

class DamagedSettings : public GameRun, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettings, AreKeptAsideAndTheGameStartsAfresh) {
    const std::string path = writableDir + "settings.sqlite";
    settings().setInt(storeKeys::glyphtaleLevel, 9);
    // The runtime has to let go of its store before the file is read, damaged and replaced
    // underneath it.
    runtime.setSettings(nullptr);
    const std::string damaged = GetParam().apply(readText(path));
    fs::remove(path);
    writeFile(path, damaged);

    // The capture starts before the store is opened, since the complaint comes from open() and not
    // from the game's start.
    engine::LogCapture capture;
    runtime.setSettings(engine::SettingsStore::open(path));
    start();
    EXPECT_TRUE(capture.mentions("Settings store " + path + " cannot be opened"));
    EXPECT_TRUE(keptAside("settings.sqlite", damaged));
    EXPECT_TRUE(capture.contains("Inited first time")) << "the home screen opened, and handed the new player over";
    // The level 9 saved above is gone with the damaged store, so the game treats the player as new
    // and goes on to the puzzle panel.
    EXPECT_NE(driver.find("class=GlyphtalePanel"), nullptr);
    EXPECT_TRUE(settings().flush()) << "the fresh store takes writes";
}

// The last row is a sound SQLite file without the settings table. It must be set aside like the
// garbage, so opening without an error is not enough to accept a store.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedSettings,
                         ::testing::Values(Damage{"zeroLength", [](std::string) { return std::string(); }},
                                           Damage{"garbage", [](std::string) { return std::string(3000, 'x'); }},
                                           Damage{"truncated", [](std::string b) { return b.substr(0, 1500); }},
                                           Damage{"zeroHeader",
                                                  [](std::string b) {
                                                      std::fill_n(b.begin(), std::min<std::size_t>(100, b.size()),
                                                                  '\0');
                                                      return b;
                                                  }},
                                           Damage{"otherTable",
                                                  [](std::string) { return sqliteFile("CREATE TABLE t (x)"); }}),
                         [](const auto& test) { return test.param.name; });

TEST_F(GameRun, SettingsDamagedTwiceInOneSecondLeaveBothCopiesAside) {
    const std::string path = writableDir + "settings.sqlite";
    runtime.setSettings(nullptr);
    for (const char* damaged : {"first damaged store", "second damaged store"}) {
        writeFile(path, damaged);
        engine::LogCapture quiet;
        // The returned store is dropped at once; only its side effect counts, which is moving the
        // damaged file aside. The next round then writes new damage to the same path.
        engine::SettingsStore::open(path);
    }
    EXPECT_TRUE(keptAside("settings.sqlite", "first damaged store"));
    EXPECT_TRUE(keptAside("settings.sqlite", "second damaged store"));
}

// The own-ad catalogue among the assets, damaged in every way a file can be.
struct CatalogueCase {
    std::string name;
    // A function and not a string, so that large inputs such as the million nested arrays are
    // built when their test runs and not while the tests are being registered.
    std::function<std::string()> bytes;
    // False for lists that parse correctly but hold no usable records. The test then makes no
    // claim about the log either way.
    bool logged;
};
void PrintTo(const CatalogueCase& c, std::ostream* out) { *out << c.name; }

std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

std::string nested(int depth) {
    std::string body;
    // An opening and a closing tag take 7 + 8 = 15 characters, so a depth of 1,000,000 needs 15 MB
    // and the text is allocated once.
    body.reserve(static_cast<std::size_t>(depth) * 15);
    for (int i = 0; i < depth; ++i) body += "<array>";
    for (int i = 0; i < depth; ++i) body += "</array>";
    return plistOf(body);
}

// A binary list of a few hundred bytes whose objects each name the next one twice: read
// naively it unfolds into 2^levels values.
std::string unfoldingBinary(int levels) {
    std::string objects;
    std::vector<std::size_t> offsets;
    for (int i = 0; i < levels; ++i) {
        // The 8 is the length of the "bplist00" header, which is put in front only after all
        // objects are built.
        offsets.push_back(8 + objects.size());
        objects += static_cast<char>(0xA2);
        objects += static_cast<char>(i + 1);
        objects += static_cast<char>(i + 1);
    }
    offsets.push_back(8 + objects.size());
    objects += static_cast<char>(0x50);
    std::string out = "bplist00" + objects;
    std::size_t table = out.size();
    for (std::size_t offset : offsets) {
        // Offsets are two bytes each with the high byte first, which is the width trailer[6]
        // declares. References take one byte, as trailer[7] says.
        out += static_cast<char>(offset >> 8);
        out += static_cast<char>(offset & 0xFF);
    }
    std::string trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(offsets.size());
    trailer[30] = static_cast<char>(table >> 8);
    trailer[31] = static_cast<char>(table & 0xFF);
    return out + trailer;
}

// A binary catalogue of one record under `key` (libplist's own readers end the program on a
// text or a key that holds a NUL byte, which a binary list can).
std::string binaryCatalogue(const std::string& key, const std::string& record) {
    std::string out = "bplist00";
    std::vector<std::size_t> offsets;
    // Appends a text object and records where it starts. The length is a byte of its own, so a NUL
    // inside the text is carried like any other character.
    auto ascii = [&](const std::string& text) {
        offsets.push_back(out.size());
        out += static_cast<char>(0x50 | 0x0F);
        out += static_cast<char>(0x10);
        out += static_cast<char>(text.size());
        out += text;
    };
    // An object's number is its place in offsets, and the dictionaries below refer to those
    // numbers. The pushes must therefore stay in this order: top dictionary, its key, the games,
    // the record's key, the record.
    offsets.push_back(out.size());  // 0: the top dictionary, zemaad -> 2
    out += "\xD1\x01\x02";
    ascii(catalogue::gamesKey);     // 1
    offsets.push_back(out.size());  // 2: the games, g -> 4
    out += "\xD1\x03\x04";
    ascii(key);     // 3
    ascii(record);  // 4
    std::size_t table = out.size();
    // One byte per offset, so the objects must end below 256. With the key "g" and a 31-byte
    // record they start at 8, 11, 20, 23 and 27, and the table starts at 61.
    for (std::size_t offset : offsets) out += static_cast<char>(offset);
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(offsets.size());
    trailer[31] = static_cast<char>(table);
    return out + trailer;
}

// Record 2 reads "Game 2,com.example.g2,icon.png,92" under the key g2. Every key is different, so
// no record replaces another and the list should have exactly count entries.
std::string manyRecords(int count) {
    std::string body = "<dict><key>zemaad</key><dict>";
    for (int i = 0; i < count; ++i)
        body += "<key>g" + std::to_string(i) + "</key><string>Game " + std::to_string(i) + ",com.example.g" +
                std::to_string(i) + ",icon.png,9" + std::to_string(i) + "</string>";
    return plistOf(body + "</dict></dict>");
}

class DamagedCatalogue : public ReturningPlayer, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(DamagedCatalogue, GivesAnEmptyListAndTheQuitPanelStillOpens) {
    replaceAsset(folders::plistPath + catalogue::fileName, GetParam().bytes());
    start();
    ASSERT_TRUE(homeScreenShown());
    // Started after the home screen is up, so that the messages checked are those of the init()
    // call below.
    engine::LogCapture capture;
    AdsManager::sharedManager()->init();
    EXPECT_TRUE(AdsManager::sharedManager()->adsList.empty());
    if (GetParam().logged) {
        EXPECT_TRUE(capture.mentions("Images/Plist/online-config.plist"));
    }

    // The back key opens the quit panel, which has to cope with a list that holds no ads to show.
    driver.keyReleased(engine::keys::back);
    driver.frames(2);
    EXPECT_NE(driver.find("class=QuitPromoPanel"), nullptr);
    driver.frames(30);
    EXPECT_TRUE(homeScreenShown());
}

// The "truncated" row ends inside the first record's closing tag: 110 characters come before the
// record's text, the text takes 33, and 7 of the tag's 9 are left at 150. The two rows with false
// are well-formed lists holding the wrong kinds of value.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedCatalogue,
    ::testing::Values(
        CatalogueCase{"empty", [] { return std::string(); }, true},
        CatalogueCase{"truncated", [] { return manyRecords(3).substr(0, 150); }, true},
        CatalogueCase{"binaryGarbage", [] { return "bplist00" + std::string(200, '\x7f'); }, true},
        CatalogueCase{"gamesAsAList", [] { return plistOf("<dict><key>zemaad</key><array/></dict>"); }, false},
        CatalogueCase{"recordsAsNumbers",
                      [] {
                          return plistOf(
                              "<dict><key>zemaad</key><dict><key>a</key><integer>7</integer>"
                              "</dict></dict>");
                      },
                      false},
        CatalogueCase{"nestedAMillionDeep", [] { return nested(1'000'000); }, true},
        CatalogueCase{"unfoldsIntoBillions", [] { return unfoldingBinary(31); }, true},
        CatalogueCase{"keyHoldingANul",
                      [] { return binaryCatalogue(std::string("g\0h", 3), "One,com.example.one,o.png,9"); }, true}),
    [](const auto& test) { return test.param.name; });

TEST_F(ReturningPlayer, ABinaryCatalogueRecordHoldingANulReadsUpToIt) {
    replaceAsset(folders::plistPath + catalogue::fileName,
                 binaryCatalogue("g", std::string("One,com.example.one\0,one.png,9", 31)));
    start();
    AdsManager::sharedManager()->init();
    ASSERT_EQ(AdsManager::sharedManager()->adsList.size(), 1u);
    EXPECT_EQ(AdsManager::sharedManager()->getAdsBundleId(0), "com.example.one");
    // Up to the NUL the record is "One,com.example.one", which splits at the comma into a name and
    // a bundle id. Reading on would have added the picture and the number, making four fields.
    EXPECT_EQ(AdsManager::sharedManager()->adsList[0].size(), 2u) << "the record ends at the NUL";
}

TEST_F(ReturningPlayer, AHugeCatalogueIsReadWhole) {
    replaceAsset(folders::plistPath + catalogue::fileName, manyRecords(5000));
    start();
    AdsManager::sharedManager()->init();
    // The exact count shows that no limit on size cuts a long but well-formed catalogue short.
    EXPECT_EQ(AdsManager::sharedManager()->adsList.size(), 5000u);
    driver.keyReleased(engine::keys::back);
    driver.frames(2);
    EXPECT_NE(driver.find("class=QuitPromoPanel"), nullptr);
}

TEST_F(ReturningPlayer, AMissingPictureFontOrSoundIsLoggedAndTheHomeScreenOpens) {
    struct Missing {
        std::string path, line;
    };
    const Missing cases[] = {
        {"Images/Glyphtale/btn-play.png", "Image not found: Images/Glyphtale/btn-play.png"},
        {"fonts/Raleway-Medium.ttf", "Font not found: fonts/Raleway-Medium.ttf"},
        {"Sound/Glyphtale/music-background.mp3", "Sound not found: Sound/Glyphtale/music-background.mp3"},
    };
    // All three are taken away before one start, so the game has to get past each missing file and
    // go on to report the next.
    for (const Missing& c : cases) removeAsset(c.path);
    engine::LogCapture capture;
    start();
    EXPECT_TRUE(homeScreenShown());
    for (const Missing& c : cases) EXPECT_TRUE(capture.contains(c.line)) << c.line;
}

// A PNG whose header claims another size than its pixels: a 2 x 2 picture with its header
// rewritten (and its checksum made right again, so only the size lies).
std::string lyingPng(std::uint32_t width, std::uint32_t height) {
    engine::Image small;
    small.width = small.height = 2;
    // Four bytes for each of the 2 x 2 pixels makes 16.
    small.pixels.assign(16, 200);
    std::vector<std::uint8_t> png = engine::encodePng(small);
    // Overwrites four bytes with the high byte first, as PNG stores its numbers: 5000 becomes 00
    // 00 13 88.
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };
    // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
    // hence 16. The height comes right after it at 20.
    put32(16, width);
    put32(20, height);
    std::uint32_t crc = 0xFFFFFFFFu;
    // Covers bytes 12 to 28: four of the type and 13 of data. The length field before them is not
    // part of a PNG checksum. The subtraction in the inner loop gives a mask of all ones when the
    // low bit is set and zero otherwise, which replaces a branch.
    for (std::size_t i = 12; i < 29; ++i) {  // chunk type and data of IHDR
        crc ^= png[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return std::string(png.begin(), png.end());
}

TEST(LyingPng, IsRefusedBeforeItsClaimedSizeIsAllocated) {
    struct Case {
        std::uint32_t width, height;
    };
    // At four bytes a pixel the first two claim about 1 GB and 100 MB, far above the 32 MiB limit
    // below. The third claims only 144,000 bytes, so for that one the refusal itself is the real
    // check.
    for (Case c : {Case{16000, 16000}, Case{5000, 5000}, Case{12000, 3}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string bytes = lyingPng(c.width, c.height);
        ASSERT_EQ(engine::readPngSize(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                  (engine::Size{static_cast<float>(c.width), static_cast<float>(c.height)}))
            << "the header is well formed";
        // Memory in use is noted before the peak is reset, so the difference covers the decoding
        // and not what the process already held.
        long before = Memory::currentKb();
        Memory::resetPeak();
        EXPECT_FALSE(engine::decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).has_value());
        EXPECT_LT(Memory::peakKb() - before, 32 * 1024) << "KiB allocated for a picture of a few bytes";
    }
}

TEST(LyingPng, AChunkBeforeTheHeaderMakesItNoPictureForEitherReader) {
    std::string png = lyingPng(2, 2);  // a true 2 x 2 header
    // An unknown ancillary chunk (empty, with a made-up checksum) before the header.
    png.insert(8, std::string("\0\0\0\0iHDR\x12\x34\x56\x78", 12));
    // The 12 inserted bytes are a length of zero, a type and a checksum. They push the true width
    // from offset 16 to 28, so a reader that trusts fixed offsets would take its size from the
    // wrong bytes.
    std::vector<std::uint8_t> bytes(png.begin(), png.end());
    EXPECT_FALSE(engine::readPngSize(bytes).has_value());
    EXPECT_FALSE(engine::decodePng(bytes).has_value()) << "a size the texture never learns";
}

TEST_F(ReturningPlayer, APictureWithALyingHeaderIsLoggedWhenDrawn) {
    // The header is well formed and only the size is false, so the start gets through to the home
    // screen and the failure shows when the pixels are needed.
    replaceAsset("Images/Glyphtale/topBar.png", lyingPng(5000, 5000));
    start();
    ASSERT_TRUE(homeScreenShown());
    // The capture begins after the start, so the line checked below has to come from drawing the
    // frame for the screenshot.
    engine::LogCapture capture;
    ASSERT_TRUE(driver.screenshot(root.string() + "/frame.png"));
    EXPECT_TRUE(capture.contains("Image cannot be decoded: Images/Glyphtale/topBar.png"));
    // The game keeps running frames after the failed picture, which shows that the failure does
    // not end the screen.
    driver.frames(5);
    EXPECT_TRUE(homeScreenShown());
}

}  // namespace
}  // namespace robust
