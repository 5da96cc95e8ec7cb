// Text across the JNI boundary: UTF-8 to UTF-16 and back at every encoding boundary, and the
// replacement of ill-formed input on either side.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "host/jni/JniStrings.h"

namespace host {
namespace {

struct WellFormed {
    const char* name;
    // A std::string keeps its own length, so a row can hold a NUL byte in the middle of its text.
    std::string utf8;
    std::u16string utf16;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of a dump
// of the struct's bytes.
void PrintTo(const WellFormed& c, std::ostream* out) { *out << c.name; }

class WellFormedText : public ::testing::TestWithParam<WellFormed> {};

TEST_P(WellFormedText, ConvertsBothWaysUnchanged) {
    // One row drives both directions, so it must be the single valid encoding of its text on each
    // side.
    const WellFormed& c = GetParam();
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
}

// Most rows sit on either side of a change in encoded length. For example, DF BF is 0x1F shifted
// left by 6 plus 0x3F, or U+07FF, the last code point that fits two bytes. The dinosaur U+1F996
// needs a surrogate pair: less 0x10000 it is 0xF996, which gives D83E and DD96. The "nul" row
// passes its length, as the text would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    JniStrings, WellFormedText,
    ::testing::Values(WellFormed{"empty", "", u""},
                      WellFormed{"nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      WellFormed{"lastAscii", "\x7F", u"\x7F"}, WellFormed{"firstTwoByte", "\xC2\x80", u"\x80"},
                      WellFormed{"lastTwoByte", "\xDF\xBF", u"\u07FF"},
                      WellFormed{"firstThreeByte", "\xE0\xA0\x80", u"\u0800"},
                      WellFormed{"beforeSurrogates", "\xED\x9F\xBF", u"\uD7FF"},
                      WellFormed{"afterSurrogates", "\xEE\x80\x80", u"\uE000"},
                      WellFormed{"lastThreeByte", "\xEF\xBF\xBF", u"\uFFFF"},
                      WellFormed{"firstFourByte", "\xF0\x90\x80\x80", u"\U00010000"},
                      WellFormed{"dinosaur", "\xF0\x9F\xA6\x96", u"\U0001F996"},
                      WellFormed{"lastCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                      WellFormed{"mixed", "Dino \xC3\xA9\xE6\x97\xA5\xF0\x9F\xA5\x9A!", u"Dino é日🥚!"}),
    [](const auto& test) { return std::string(test.param.name); });

// Tested in one direction only, because the replacement characters cannot be turned back into the
// bytes they stand for.
struct IllFormed {
    const char* name;
    std::string utf8;
    std::u16string expected;
};

void PrintTo(const IllFormed& c, std::ostream* out) { *out << c.name; }

class IllFormedUtf8 : public ::testing::TestWithParam<IllFormed> {};

// One U+FFFD per maximal ill-formed part; the byte that broke a sequence starts the next.
TEST_P(IllFormedUtf8, IsReplacedPartByPart) { EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().expected); }

// ED A0 80 gives three replacements, since A0 may not follow ED and each byte then fails alone. E2
// 82 at the end of the text gives one, as both bytes are a valid start that was cut short. The
// "byteFF" literal is split in two because a b directly after \xFF would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    JniStrings, IllFormedUtf8,
    ::testing::Values(IllFormed{"strayContinuation", "\x80x", u"\uFFFDx"},
                      IllFormed{"neverLeadC1", "\xC1\xBF", u"\uFFFD\uFFFD"},
                      IllFormed{"overlongNul", "\xC0\x80", u"\uFFFD\uFFFD"},
                      IllFormed{"overlongThreeByte", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
                      IllFormed{"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      IllFormed{"overlongFourByte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      IllFormed{"aboveLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      IllFormed{"neverLeadF5", "\xF5\x80", u"\uFFFD\uFFFD"},
                      IllFormed{"byteFF",
                                "a\xFF"
                                "b",
                                u"a\uFFFDb"},
                      IllFormed{"truncatedAtEnd", "ok\xE2\x82", u"ok\uFFFD"},
                      IllFormed{"truncatedFourByte", "\xF0\x9F\xA6", u"\uFFFD"},
                      IllFormed{"truncatedThenAscii", "\xE2\x82x", u"\uFFFDx"},
                      IllFormed{"truncatedThenLead", "\xC3\xC3\xA9", u"\uFFFDé"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(JniStrings, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(utf16ToUtf8(u"\xD800x"), replacement + "x");
    EXPECT_EQ(utf16ToUtf8(u"x\xDC00"), "x" + replacement);
    EXPECT_EQ(utf16ToUtf8(u"\xDC00\xD800"), replacement + replacement) << "a low before a high is no pair";
    // The first D800 is followed by another high surrogate, so it is replaced alone. The second
    // joins DC00 to make U+10000, which is F0 90 80 80.
    EXPECT_EQ(utf16ToUtf8(u"\xD800\xD800\xDC00"), replacement + "\xF0\x90\x80\x80") << "the second high pairs";
}

}  // namespace
}  // namespace host
