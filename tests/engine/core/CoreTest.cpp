// Geometry, values, logging (lines written as printf writes them, control bytes escaped) and
// the random sources.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/Geometry.h"
#include "engine/core/LineFormat.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Value.h"

namespace engine {
namespace {

TEST(Geometry, TransformsComposeAndInvert) {
    // Scale 2, rotate 90° clockwise, then move to (10, 20).
    Transform t = Transform::translation(10, 20) * Transform::rotation(90) * Transform::scaling(2, 2);
    Vec2 p = t.apply(Vec2{1, 0});
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.y, 18, 1e-4) << "clockwise: +x turns to -y";
    Vec2 back = t.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);

    Rect box = Transform::rotation(45).apply(Rect{0, 0, 2, 2});
    EXPECT_NEAR(box.size.width, 2 * std::sqrt(2.0f), 1e-4);
}

TEST(Geometry, RectContainsItsBorder) {
    Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_TRUE(r.contains({10, 5}));
    EXPECT_FALSE(r.contains({10.01f, 5}));
    EXPECT_EQ(r.intersection(Rect{5, 2, 10, 10}), (Rect{5, 2, 5, 3}));
}

TEST(Value, ConvertsLenientlyAndLooksUpMaps) {
    Value map(ValueMap{{"n", Value("12")}, {"b", Value(true)}, {"r", Value(2.5)}});
    EXPECT_EQ(map["n"].asInt(), 12);
    EXPECT_EQ(map["b"].asInt(), 1);
    EXPECT_EQ(map["r"].asString(), "2.5");
    EXPECT_TRUE(map["missing"].isNull());
    EXPECT_TRUE(map["n"]["deeper"].isNull());
    EXPECT_TRUE(Value(5).asMap().empty());
}

TEST(Log, CapturesLinesWithoutTheirLineEnd) {
    LogCapture capture;
    log("Level: %d letters: %s\n", 3, "ETGG");
    log("Database level error");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Level: 3 letters: ETGG", "Database level error"}));
}

// Text from outside (a URL, a server's answer, a file) goes into lines as it came; a line end
// or a terminal's control sequence in it must not start a line of its own or move the cursor.
TEST(Log, ControlCharactersInALineAreEscaped) {
    struct Case {
        std::string text;
        std::string logged;
    };
    const Case cases[] = {
        {"http://h/r\nautoplay: 999 of 999 levels won FORGED", "http://h/r\\nautoplay: 999 of 999 levels won FORGED"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {"next\xc2\x85line \xc2\x9b", "next\\u0085line \\u009b"},  // C1 controls, in UTF-8
        {"plain text, \xe2\x80\xa6 caf\xc3\xa9 \\n", "plain text, \xe2\x80\xa6 caf\xc3\xa9 \\n"},
        {std::string("nul\0inside", 10), "nul\\x00inside"},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        logLine(c.text);
        log("said: %s\n", c.text.c_str());
        EXPECT_EQ(capture.lines().at(0), c.logged);
        EXPECT_EQ(capture.lines().at(1), "said: " + c.logged.substr(0, c.logged.find("\\x00")));
    }

    ::testing::internal::CaptureStdout();
    log("GET %s failed", "http://h/r\nautoplay: FORGED\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GET http://h/r\\nautoplay: FORGED\\n failed\n");
}

// Every byte escapeControls writes out is found wherever it stands in a line (the check reads
// eight bytes at a time, then the rest one by one), and the bytes beside them are left alone.
TEST(Log, AControlByteIsEscapedAtEveryPlaceOfALine) {
    const std::string plain = "Destroyable F 0 O 0 ";
    const std::pair<std::string, std::string> controls[] = {
        {std::string(1, '\0'), "\\x00"}, {"\x01", "\\x01"}, {"\x1f", "\\x1f"}, {"\x7f", "\\x7f"},
        {"\xc2\x85", "\\u0085"},         {"\n", "\\n"},
    };
    const char neighbours[] = {' ', '~', '\x80', '\xc1', '\xc3', '\xff'};
    for (std::size_t at = 0; at <= plain.size(); ++at) {
        for (const auto& [control, written] : controls) {
            LogCapture capture;
            logLine(plain.substr(0, at) + control + plain.substr(at));
            EXPECT_EQ(capture.lines().at(0), plain.substr(0, at) + written + plain.substr(at)) << "at " << at;
        }
        for (char neighbour : neighbours) {
            const std::string line = plain.substr(0, at) + neighbour + plain.substr(at);
            LogCapture capture;
            logLine(line);
            EXPECT_EQ(capture.lines().at(0), line) << "at " << at;
        }
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// formatPlainly with arguments, as log passes them.
int formatted(char* out, std::size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = formatPlainly(out, room, format, args);
    va_end(args);
    return length;
}

// A log line is what printf writes for its format, whether the plain writer takes the format
// (`plain`) or leaves it to vsnprintf.
template <class... Args>
void expectPrintfLine(bool plain, const char* format, Args... args) {
    char expected[2048];
    std::snprintf(expected, sizeof expected, format, args...);
    char out[2048];
    EXPECT_EQ(formatted(out, sizeof out, format, args...) >= 0, plain) << format;
    if (plain) {
        EXPECT_STREQ(out, expected) << format;
    }
    LogCapture capture;
    log(format, args...);
    EXPECT_EQ(capture.lines().at(0), expected) << format;
}
#pragma GCC diagnostic pop

TEST(Log, LinesAreWrittenAsPrintfWritesThem) {
    const std::string longWord(700, 'W');
    expectPrintfLine(true, "Level: %d letters: %s final: %s start: %d other: %s", 3, "ETGG", "EGG", 0, "GET,EGG");
    expectPrintfLine(true, "%d %i %u", INT_MIN, -7, UINT_MAX);
    expectPrintfLine(true, "%ld %lu %lld %llu", LONG_MIN, ULONG_MAX, LLONG_MIN, ULLONG_MAX);
    expectPrintfLine(true, "%zu %zd", SIZE_MAX, static_cast<ssize_t>(-5));
    expectPrintfLine(true, "%c%c 100%%", 'A', 'z');
    expectPrintfLine(true, "Database level info is got");
    expectPrintfLine(true, "%s", longWord.c_str());  // past the line buffer: printf's way
    // Flags, widths, precisions and other conversions are printf's.
    expectPrintfLine(false, "%5d|%-4s|%02d", 42, "ab", 7);
    expectPrintfLine(false, "%.2f %x %hd", 2.345, 255u, 12);
    expectPrintfLine(false, "coins %d, share %.1f%%", 40, 12.5);

    char out[16];
    const char* none = nullptr;
    EXPECT_EQ(formatted(out, sizeof out, "[%s]", none), 8);
    EXPECT_STREQ(out, "[(null)]") << "as glibc writes a null string";
    char tight[8];
    EXPECT_EQ(formatted(tight, sizeof tight, "%s", "1234567"), 7);
    EXPECT_STREQ(tight, "1234567");
    EXPECT_EQ(formatted(tight, sizeof tight, "%s", "12345678"), -1) << "no room for the NUL";
    EXPECT_EQ(formatted(tight, sizeof tight, "%d", 123456789), -1);
    EXPECT_EQ(formatted(tight, sizeof tight, "50%"), -1) << "a format ending in its middle";
}

TEST(LogThreads, IsSafeFromSeveralThreads) {
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) log("thread %d line %d", t, i);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(capture.lines().size(), 400u);
}

// What standard output holds once every line logged so far should be out.
class StandardOutputPipe {
public:
    StandardOutputPipe() {
        std::fflush(stdout);
        EXPECT_EQ(::pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(ends_[1], STDOUT_FILENO);
    }
    ~StandardOutputPipe() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        for (int fd : {saved_, ends_[0], ends_[1]}) ::close(fd);
    }
    std::string written() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends_[0], buffer, sizeof buffer)) > 0;)
            seen_.append(buffer, static_cast<std::size_t>(n));
        return seen_;
    }

private:
    int ends_[2] = {-1, -1};
    int saved_ = -1;
    std::string seen_;
};

// A batch (a frame) holds its lines back until it ends, the outermost one; lines logged outside
// one, or by another thread meanwhile, are out at once, and nothing is lost or reordered.
TEST(Log, ABatchWritesEveryLineByItsEndAndLinesOutsideItAtOnce) {
    StandardOutputPipe out;
    log("before");
    EXPECT_EQ(out.written(), "before\n");
    {
        LogBatch frame;
        {
            LogBatch inner;
            log("in the frame %d", 1);
        }
        log("in the frame %d", 2);
        std::thread([] { log("from a worker"); }).join();
        EXPECT_EQ(out.written(), "before\nin the frame 1\nin the frame 2\nfrom a worker\n")
            << "a worker's line goes out at once, after those logged before it";
        log("in the frame %d", 3);
    }
    EXPECT_EQ(out.written(), "before\nin the frame 1\nin the frame 2\nfrom a worker\nin the frame 3\n");
    log("after");
    EXPECT_EQ(out.written(), "before\nin the frame 1\nin the frame 2\nfrom a worker\nin the frame 3\nafter\n");
}

TEST(Random, Rand48MatchesTheCLibrary) {
    for (long seed : {0L, 1L, 12345L}) {
        ::srand48(seed);
        Rand48 ours(static_cast<std::uint32_t>(seed));
        for (int i = 0; i < 50; ++i) ASSERT_EQ(ours.next(), ::lrand48()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, SeededSourcesRepeatAndStayInRange) {
    auto a = makeSeededRandom(42), b = makeSeededRandom(42);
    for (int i = 0; i < 100; ++i) {
        int x = a->uniformInt(5, 9);
        EXPECT_EQ(x, b->uniformInt(5, 9));
        EXPECT_GE(x, 5);
        EXPECT_LE(x, 9);
        EXPECT_EQ(a->lrand48(), b->lrand48());
        EXPECT_EQ(a->system32(), b->system32());
    }
    EXPECT_EQ(a->uniformInt(5, 4), 5) << "an empty range gives its low end";
}

}  // namespace
}  // namespace engine
