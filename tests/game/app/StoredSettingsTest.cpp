// The game's reads and writes of its settings store: each write is on disk at once, and a
// runtime without a store reads the fallbacks and takes no writes.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "game/GameFixture.h"
#include "game/app/StoredSettings.h"

namespace {

// Writes through the storedSettings functions and reads back twice, once from the settings file on
// disk and once through the same functions. The second fixture starts the engine without a
// settings store, so the functions must cope with a null store().
class StoredSettings : public gametest::GameTest {};

TEST_F(StoredSettings, EachWriteIsOnDiskAtOnceAndReadsBack) {
    storedSettings::writeInt("count", 42);
    // Checked straight after the write, with no flush or shutdown in between that could have saved
    // it.
    EXPECT_EQ(settingsOnDisk()->getInt("count"), 42);
    storedSettings::writeBool("flag", true);
    EXPECT_TRUE(settingsOnDisk()->getBool("flag"));
    storedSettings::writeText("text", "a$b#");
    EXPECT_EQ(settingsOnDisk()->getString("text"), "a$b#");

    EXPECT_EQ(storedSettings::readInt("count"), 42);
    EXPECT_TRUE(storedSettings::readBool("flag"));
    EXPECT_EQ(storedSettings::readText("text"), "a$b#");
    EXPECT_EQ(storedSettings::store(), runtime.settings());
}

TEST_F(StoredSettings, AValueNeverWrittenReadsAsItsFallback) {
    EXPECT_EQ(storedSettings::readInt("never"), 0);
    EXPECT_FALSE(storedSettings::readBool("never"));
    EXPECT_TRUE(storedSettings::readBool("never", true));
    EXPECT_EQ(storedSettings::readText("never"), "");
}

class WithoutAStore : public engine::testing::HeadlessTest {};

TEST_F(WithoutAStore, ReadsGiveTheFallbacksAndWritesDoNothing) {
    // The premise of the test: with a store present, the reads below would return what was
    // written.
    ASSERT_EQ(storedSettings::store(), nullptr);
    storedSettings::writeInt("count", 42);
    storedSettings::writeBool("flag", true);
    storedSettings::writeText("text", "x");
    EXPECT_EQ(storedSettings::readInt("count"), 0);
    // The true written above has left no trace, and the answer follows the fallback: false by
    // default, true when the caller passes true.
    EXPECT_FALSE(storedSettings::readBool("flag"));
    EXPECT_TRUE(storedSettings::readBool("flag", true));
    EXPECT_EQ(storedSettings::readText("text"), "");
}

}  // namespace
