// A watched video pays the puzzle panel through the manager: 5 coins for the coin video, a
// letter for the hint video, nothing once the level is won, and the flags wait for the next
// watched ad when an ad is closed early.
#include <gtest/gtest.h>

#include "game/puzzle/AidsFixture.h"

namespace {

class PuzzleRewards : public aidstest::AidsTest {
protected:
    PuzzleRewards() {
        GlyphtalePanel::setBombNumber(0);
        GlyphtalePanel::setCoin(10);
        GlyphtalePanel::setAvailableHintNumber(0);
        adsReady(true);
    }

    // The host reports the ad on show as watched (or not), then closed; a frame later the
    // manager has acted on it.
    void finishAd(bool watched) {
        engine::NativeEntryPoints& entries = engine::NativeEntryPoints::shared();
        if (watched)
            entries.invoke("FirebaseManager", "onFireAdMobRewarded", {std::string("unit"), std::string("coins"), 10.0});
        entries.invoke("FirebaseManager", "onFireAdmobRewardedVideoAdClosed", {std::string("unit")});
        driver.frames(1);
    }
};

TEST_F(PuzzleRewards, TheCoinVideoPaysFiveCoins) {
    GlyphtalePanel* panel = openPanel(aidstest::surplusLevel);
    press(panel->bombButton.get());  // too poor for a bomb: the coin video is offered
    ASSERT_TRUE(panel->coinVideoButton);
    driver.seconds(1.1);
    press(panel->coinVideoButton.get());
    ASSERT_TRUE(panel->coinVideoPending);
    finishAd(true);
    driver.seconds(0.6);
    EXPECT_EQ(GlyphtalePanel::getCoin(), 15);
    EXPECT_FALSE(panel->coinVideoPending);
}

TEST_F(PuzzleRewards, TheHintVideoRevealsTheNextLetter) {
    GlyphtalePanel* panel = openPanel(5);  // THINK, its first two letters shown
    driver.seconds(1.1);
    int revealed = panel->revealedCount;
    press(panel->hintButton.get());
    ASSERT_TRUE(panel->hintVideoPending);
    finishAd(true);
    EXPECT_EQ(panel->revealedCount, revealed + 1);
    EXPECT_FALSE(panel->hintVideoPending);
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), 0) << "a video hint costs no owned hint";
}

TEST_F(PuzzleRewards, AnAdClosedEarlyKeepsTheRequestForTheNextWatchedAd) {
    GlyphtalePanel* panel = openPanel(5);
    driver.seconds(1.1);
    int revealed = panel->revealedCount;
    press(panel->hintButton.get());
    finishAd(false);
    EXPECT_TRUE(panel->hintVideoPending);
    EXPECT_EQ(panel->revealedCount, revealed);
    finishAd(true);
    EXPECT_EQ(panel->revealedCount, revealed + 1);
}

TEST_F(PuzzleRewards, NothingIsPaidOnceTheLevelIsWon) {
    GlyphtalePanel* panel = openPanel(5);
    driver.seconds(1.1);
    int revealed = panel->revealedCount;
    press(panel->hintButton.get());
    panel->coinVideoPending = true;
    panel->levelWon = true;
    finishAd(true);
    driver.seconds(0.6);
    EXPECT_EQ(panel->revealedCount, revealed);
    EXPECT_EQ(GlyphtalePanel::getCoin(), 10);
}

}  // namespace
