// The puzzle's persisted progress: defaults of a fresh install, the maximum level that
// follows the stored level, and every write flushed at once.
#include <gtest/gtest.h>

#include <functional>

#include "engine/services/SettingsStore.h"
#include "game/GameFixture.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

class Accessors : public gametest::GameTest {};

TEST_F(Accessors, AFreshInstallReadsZeroCountsAndPendingTutorials) {
    EXPECT_EQ(GlyphtalePanel::getCoin(), 0);
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), 0);
    EXPECT_EQ(GlyphtalePanel::getBombNumber(), 0);
    EXPECT_EQ(GlyphtalePanel::getLevel(), 0);
    EXPECT_EQ(GlyphtalePanel::getMaxCompletedLevel(), 0);
    EXPECT_EQ(GlyphtalePanel::getContinuousWinNo(), 0);
    EXPECT_FALSE(GlyphtalePanel::isBombUsed());
    EXPECT_TRUE(GlyphtalePanel::isInitedForFirstTime());
    EXPECT_TRUE(GlyphtalePanel::isVibrateEnabled());
    EXPECT_TRUE(GlyphtalePanel::willLoadHowToPlayTutorial());
    EXPECT_TRUE(GlyphtalePanel::willBlowUnusefulLetter());
    EXPECT_TRUE(GlyphtalePanel::willLoadBombTutorial());
}

TEST_F(Accessors, SetLevelRaisesTheMaximumButNeverLowersIt) {
    settings().setInt("GTMaxCompletedLevelKey", 5);
    GlyphtalePanel::setLevel(7);
    EXPECT_EQ(settings().getInt("glyphtaleLevelKey"), 7);
    EXPECT_EQ(settings().getInt("GTMaxCompletedLevelKey"), 7);
    GlyphtalePanel::setLevel(3);
    EXPECT_EQ(GlyphtalePanel::getLevel(), 3);
    EXPECT_EQ(GlyphtalePanel::getMaxCompletedLevel(), 7);
    GlyphtalePanel::updateLevel();
    EXPECT_EQ(GlyphtalePanel::getLevel(), 4);
}

TEST_F(Accessors, TheMaximumReadsTheLevelWhileItWasNeverStored) {
    settings().setInt("glyphtaleLevelKey", 4);
    EXPECT_EQ(GlyphtalePanel::getMaxCompletedLevel(), 4);
}

// Each writer on its own, read back through a second connection with nothing written after
// it: a writer that leaves its value unflushed is caught even when the next one would flush it.
TEST_F(Accessors, EveryWriterPutsItsValueOnDiskAtOnce) {
    struct Case {
        const char* key;
        std::function<void()> write;
        int stored;  // bools read as 0 or 1
    };
    const Case cases[] = {
        {"gtTotalCoinKey", [] { GlyphtalePanel::setCoin(13); }, 13},
        {"gtAvailHintKey", [] { GlyphtalePanel::setAvailableHintNumber(4); }, 4},
        {"glyphtaleBombNumberKey", [] { GlyphtalePanel::setBombNumber(2); }, 2},
        {"glyphtaleLevelKey", [] { GlyphtalePanel::setLevel(7); }, 7},
        {"GTMaxCompletedLevelKey", [] { GlyphtalePanel::setMaxCompletedLevel(9); }, 9},
        {"hueBladeLevelFailedKey", [] { GlyphtalePanel::setContinuousWinNo(3); }, 3},
        {"glyphtaleIsBombUsed", [] { GlyphtalePanel::setBombUsed(true); }, 1},
        {"initForFirstTimeKey", [] { GlyphtalePanel::setInitedForFirstTime(false); }, 0},
        {"vibrateEnableKey", [] { GlyphtalePanel::setVibrate(false); }, 0},
        {"howToPlayTutorialKey", [] { GlyphtalePanel::setHowToPlayTutorialEnabled(false); }, 0},
        {"blowUpUnusefulLetterKey", [] { GlyphtalePanel::setBlowUnusefulLetter(false); }, 0},
        {"useBombKey", [] { GlyphtalePanel::setBombTutorialEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(settingsOnDisk()->getInt(c.key, -1), c.stored) << c.key;
    }
}

}  // namespace
