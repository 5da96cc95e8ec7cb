// The readers of the host's arguments: every number from the host is range-checked before it
// is converted, so a huge double, NaN, an infinity or a huge integer text reads as the empty
// value with a log line instead of being converted out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "game/app/NativeEntryPoints.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The cases sit on both sides of the int limits: 2147483647 is read as it is, while 2147483648 is
// refused as a number and as text. A fraction is cut towards zero, so -7.9 gives -7. Text is read
// up to its first character that is not part of the number, and text without any gives 0 with no
// log line, because nothing was out of range.
TEST(HostArguments, AWholeNumberOutOfRangeReadsAsZeroWithALogLine) {
    struct Case {
        engine::HostValue value;
        int expected;
        bool refused;
    };
    const Case cases[] = {
        {1e308, 0, true},
        {-1e308, 0, true},
        {infinity, 0, true},
        {-infinity, 0, true},
        {notANumber, 0, true},
        {2147483648.0, 0, true},
        {-2147483649.0, 0, true},
        {2147483647.0, 2147483647, false},
        {-2147483648.0, -2147483647 - 1, false},
        {-7.9, -7, false},
        {std::string("99999999999999999999"), 0, true},
        {std::string("-99999999999999999999"), 0, true},
        {std::string("2147483648"), 0, true},
        {std::string("2147483647"), 2147483647, false},
        {std::string("-12 apples"), -12, false},
        {std::string("apples"), 0, false},
        {700006, 700006, false},
        {true, 1, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a log line from an earlier value cannot count for
        // this one.
        engine::LogCapture log;
        const int read = entrypoints::integer({c.value}, 0);
        // The value itself is printed as text on a failure, since the cases have no names.
        EXPECT_EQ(read, c.expected) << entrypoints::text({c.value}, 0);
        EXPECT_EQ(log.mentions("out of range"), c.refused) << entrypoints::text({c.value}, 0);
    }
}

// Text needs the same check as numbers: "1e999" is too large for a double, and "nan" and "-inf"
// are spellings that the standard parsers accept. 1e308 is large but finite, so it passes here
// although the whole-number reader refuses it.
TEST(HostArguments, ARealThatIsNotFiniteReadsAsZeroWithALogLine) {
    struct Case {
        engine::HostValue value;
        double expected;
        bool refused;
    };
    const Case cases[] = {
        {infinity, 0, true},
        {-infinity, 0, true},
        {notANumber, 0, true},
        {std::string("1e999"), 0, true},
        {std::string("nan"), 0, true},
        {std::string("-inf"), 0, true},
        {1e308, 1e308, false},
        {-2.5, -2.5, false},
        {std::string("10.5"), 10.5, false},
        {7, 7, false},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        const double read = entrypoints::real({c.value}, 0);
        // Exact comparison is fine, as no arithmetic is done on the values. A NaN that slipped
        // through would fail here, since it equals nothing.
        EXPECT_EQ(read, c.expected) << entrypoints::text({c.value}, 0);
        EXPECT_EQ(log.mentions("out of range"), c.refused) << entrypoints::text({c.value}, 0);
    }
}

}  // namespace
