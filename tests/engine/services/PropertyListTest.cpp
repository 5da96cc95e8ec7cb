// Property lists: files written by another implementation (Python's plistlib, XML and
// binary), malformed input, and our own serializer read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"
#include "engine/services/PropertyList.h"

namespace engine {
namespace {

// The build must define this macro as a string naming the folder of the data files.
const std::string dataDirectory = TELLO_TEST_DATA;

// What data/make_plists.py writes.
Value catalogue() {
    // The data files hold these same values, so a change here needs a matching change in the
    // script and its output.
    ValueMap games0{{"name", Value("Lumipuck")}, {"storeId", Value("1234567890")}, {"order", Value(1)}};
    ValueMap games1{{"name", Value("Hueblade")},
                    {"storeId", Value("0987654321")},
                    {"order", Value(2)},
                    {"tags", Value(ValueVector{Value("arcade"), Value("saws")})}};
    // The entries cover what the formats can confuse: an integer beyond 32 bits, a real with no
    // exact binary form, non-ASCII text, data bytes with 0 and 255, and containers with no
    // elements.
    return Value(ValueMap{
        {"title", Value("Tellosaur — Ünïcode ✓")},
        {"count", Value(3)},
        {"negative", Value(-42)},
        {"large", Value(std::int64_t{1} << 40)},
        {"ratio", Value(0.1)},
        {"scale", Value(-2.5)},
        {"enabled", Value(true)},
        {"hidden", Value(false)},
        {"blob", Value(Bytes{0, 1, 2, 254, 255})},
        {"empty", Value(ValueVector{})},
        {"nothing", Value(ValueMap{})},
        {"games", Value(ValueVector{Value(games0), Value(games1)})},
    });
}

// Copies by iterator, so NUL bytes inside the text are kept.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(PropertyList, FilesWrittenByPlistlibReadAsTheExpectedValues) {
    for (const char* name : {"catalogue.plist", "catalogue.bplist"}) {
        SCOPED_TRACE(name);
        auto value = readPropertyList(dataDirectory + "/" + name);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, catalogue());
    }
}

TEST(PropertyList, RelativePathsAreReadThroughTheRuntimesFiles) {
    // readPropertyList is not handed a runtime, so this one must exist and have its files set
    // before a bare name is read.
    Runtime runtime;
    runtime.setFiles(std::make_unique<FileSystem>(std::vector<std::string>{dataDirectory}, ""));
    auto value = readPropertyList("catalogue.bplist");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)["games"].asArray().at(1)["name"].asString(), "Hueblade");

    LogCapture capture;
    EXPECT_FALSE(readPropertyList("absent.plist").has_value());
    EXPECT_TRUE(capture.mentions("absent.plist"));
}

TEST(PropertyList, MalformedInputGivesALogLineAndNoValue) {
    // Well formed up to where it stops: the dict and the plist are never closed.
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>";
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The 100 arrays are all closed again below, so depth is the only thing wrong with this input.
    for (int i = 0; i < 100; ++i) deep += "<array>";
    deep += "<true/>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    deep += "</plist>";
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // In the broken table case the explicit length 11 covers the eight header characters and three
    // bytes. The 40 bytes of 0x7f then fill the 32-byte trailer that ends a binary list, so its
    // counts and offsets point far outside the input.
    const std::vector<Case> cases{
        {"empty", {}},
        {"unclosed xml", bytesOf(xml)},
        {"text", bytesOf("just some words, no list at all")},
        {"binary header only", bytesOf("bplist00")},
        {"binary with a broken table", bytesOf(std::string("bplist00\xd1\x01\x02", 11) + std::string(40, '\x7f'))},
        {"nested too deep", bytesOf(deep)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each input, so a line from an earlier case cannot satisfy the check.
        LogCapture capture;
        EXPECT_FALSE(parsePropertyList(c.bytes, c.name).has_value());
        EXPECT_TRUE(capture.mentions(c.name)) << "no log line naming the input";
    }

    // An existing file with no bytes: opening works, and the failure must still be reported under
    // its path.
    std::string emptyFile = ::testing::TempDir() + "tello-empty.plist";
    std::ofstream(emptyFile).close();
    LogCapture capture;
    EXPECT_FALSE(readPropertyList(emptyFile).has_value());
    EXPECT_TRUE(capture.mentions(emptyFile));
    std::remove(emptyFile.c_str());
}

TEST(PropertyList, SerializedValuesParseBackEqual) {
    Value value = catalogue();
    // Adds the ends of the 64-bit range, very large and very small reals, characters that XML must
    // escape, and an empty string.
    value.mutableMap()["extremes"] = Value(ValueVector{Value(std::numeric_limits<std::int64_t>::min()),
                                                       Value(std::numeric_limits<std::int64_t>::max()), Value(1e300),
                                                       Value(-1e-300), Value("<&>\"' escaped"), Value("")});
    for (auto format : {PropertyListFormat::Xml, PropertyListFormat::Binary}) {
        SCOPED_TRACE(format == PropertyListFormat::Xml ? "xml" : "binary");
        Bytes bytes = serializePropertyList(value, format);
        auto back = parsePropertyList(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, value);
    }
}

}  // namespace
}  // namespace engine
