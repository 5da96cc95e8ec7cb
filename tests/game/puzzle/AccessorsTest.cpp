// The puzzle's persisted progress: defaults of a fresh install, the maximum level that
// follows the stored level, and every write flushed at once.
#include <gtest/gtest.h>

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

TEST_F(Accessors, EveryWriteIsOnDiskAtOnce) {
    GlyphtalePanel::setCoin(13);
    GlyphtalePanel::setBombNumber(2);
    GlyphtalePanel::setVibrate(false);
    GlyphtalePanel::setInitedForFirstTime(false);
    // A second store on the same file sees only what was flushed.
    auto reopened = engine::SettingsStore::open(writableDir + "settings.sqlite");
    EXPECT_EQ(reopened->getInt("gtTotalCoinKey"), 13);
    EXPECT_EQ(reopened->getInt("glyphtaleBombNumberKey"), 2);
    EXPECT_FALSE(reopened->getBool("vibrateEnableKey", true));
    EXPECT_FALSE(reopened->getBool("initForFirstTimeKey", true));
}

}  // namespace
