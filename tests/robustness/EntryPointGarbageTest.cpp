// Every native entry point of the game called with garbage — nothing, empty texts, a megabyte
// of text, bytes that are not UTF-8, values of the wrong type, numbers no int or finite double
// holds — while the game runs: no crash (nor undefined behaviour under the sanitizers), and
// the game goes on at its home screen.
#include <gtest/gtest.h>

#include <limits>

#include "engine/runtime/EventDispatcher.h"
#include "game/app/Constants.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/services/HostContract.h"
#include "robustness/RobustFixture.h"

namespace {

class EntryPointGarbage : public robust::GameRun {
protected:
    EntryPointGarbage() {
        settings().setBool(storeKeys::initForFirstTime, false);
        settings().setInt(storeKeys::glyphtaleLevel, 4);
        settings().flush();
    }
};

TEST_F(EntryPointGarbage, EveryEntryPointTakesAnyArguments) {
    start();
    ASSERT_TRUE(homeScreenShown());
    const std::string megabyte(1 << 20, 'x');
    const std::string notUtf8 = "\xff\xfe\xc3(\xed\xa0\x80";
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const std::vector<engine::HostArgs> garbage = {
        {},
        {std::string(), std::string(), 0.0},
        {megabyte, megabyte, 1e308},
        {notUtf8, notUtf8, -1.0},
        {123, true, std::string("10")},
        {std::string("&#?= 🦖"), -2147483647, false, 3.5, std::monostate{}},
        {1e308, 1e308, 1e308},
        {-1e308, -1e308, -1e308},
        {nan, nan, nan},
        {infinity, infinity, infinity},
        {-infinity, -infinity, -infinity},
        {std::string("99999999999999999999"), std::string("-1e999"), std::string("nan")},
        {std::string("1e999"), std::string("-99999999999999999999"), std::string("inf")},
    };
    for (const auto& entry : hostcontract::nativeEntryPoints) {
        for (const engine::HostArgs& args : garbage) {
            SCOPED_TRACE(std::string(entry.className) + "." + std::string(entry.method));
            EXPECT_TRUE(engine::NativeEntryPoints::shared().invoke(std::string(entry.className),
                                                                   std::string(entry.method), args))
                << "every listed entry point is registered";
        }
        driver.frames(2);
    }
    driver.seconds(5);
    EXPECT_TRUE(homeScreenShown()) << "the game goes on";
    EXPECT_EQ(GlyphtalePanel::getLevel(), 4) << "garbage from the host changes no progress";
}

}  // namespace
