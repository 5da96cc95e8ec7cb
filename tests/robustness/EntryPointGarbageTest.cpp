// Every native entry point of the game called with garbage — nothing, empty texts, a megabyte
// of text, bytes that are not UTF-8, values of the wrong type — while the game runs: no crash,
// and the game goes on at its home screen.
#include <gtest/gtest.h>

#include "engine/runtime/EventDispatcher.h"
#include "game/app/Constants.h"
#include "game/app/NativeEntryPoints.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "host/jni/HostMethods.h"
#include "robustness/RobustFixture.h"

namespace {

class EntryPointGarbage : public robust::GameRun {
protected:
    EntryPointGarbage() {
        settings().setBool(storeKeys::initForFirstTime, false);
        settings().setInt(storeKeys::glyphtaleLevel, 4);
        settings().flush();
        entrypoints::registerAll();
    }
};

TEST_F(EntryPointGarbage, EveryEntryPointTakesAnyArguments) {
    start();
    ASSERT_TRUE(homeScreenShown());
    const std::string megabyte(1 << 20, 'x');
    const std::string notUtf8 = "\xff\xfe\xc3(\xed\xa0\x80";
    const std::vector<engine::HostArgs> garbage = {
        {},
        {std::string(), std::string(), 0.0},
        {megabyte, megabyte, 1e308},
        {notUtf8, notUtf8, -1.0},
        {123, true, std::string("10")},
        {std::string("&#?= 🦖"), -2147483647, false, 3.5, std::monostate{}},
    };
    for (const auto& entry : host::nativeEntryPoints) {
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
