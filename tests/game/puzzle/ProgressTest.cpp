// Progress around the words: the day bar and the completed day, the coins for a newly
// completed level, the interstitial every second win in a row, the continue button, and the
// attention animations after two invalid words.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/ParticleSystem.h"
#include "game/app/GameHud.h"
#include "game/puzzle/AidsFixture.h"

namespace {

// Adds to the aids fixture a way to count the panels a hud holds, which the two continue tests use
// to prove that pressing the button leaves exactly one.
class ProgressTest : public aidstest::AidsTest {
protected:
    // Looks at the direct children only and keeps their order. The pointers are plain ones, so
    // fetch the list again after anything that can remove a panel.
    static std::vector<GlyphtalePanel*> puzzlePanels(GameHud* hud) {
        std::vector<GlyphtalePanel*> panels;
        for (engine::Node* child : hud->children())
            if (auto* panel = dynamic_cast<GlyphtalePanel*>(child)) panels.push_back(panel);
        return panels;
    }
};

TEST_F(ProgressTest, TheDayBarCountsFromTheFirstLevelAfterTheStoryAndTheSignShowsTheDayJustWon) {
    struct Case {
        int storedLevel;
        const char* dayBar;
        const char* completed;
    };
    // The day is the level index less 2, so index 3 is day 1 and index 5 is day 3.
    const Case cases[] = {{3, "Day: 1", "1"}, {5, "Day: 3", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedLevel);
        GlyphtalePanel* panel = openPanel(c.storedLevel);
        engine::Node* day = driver.find(std::string("text=\"") + c.dayBar + "\"");
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->parent()->imagePath(), "Images/Glyphtale/day-bar.png");

        // With index 3 the stored level is now 4, yet the sign must read 1. The sign therefore
        // counts one day less than a bar drawn for the same stored level, and calling these two
        // lines in the other order would test the wrong day.
        GlyphtalePanel::updateLevel();  // the win stores the next level before the sign
        panel->loadDayCompletedSprite();
        engine::Node* sign = driver.find(std::string("text=") + c.completed);
        ASSERT_NE(sign, nullptr);
        EXPECT_EQ(sign->parent()->imagePath(), "Images/Glyphtale/btn-complete.png");
        EXPECT_TRUE(capture.contains("Load Day Completed Sprite"));
        // Takes this case's panel off the scene so that the next search by text cannot hit its
        // labels.
        panel->removeFromParent();
        driver.frames(1);
    }
}

TEST_F(ProgressTest, OnlyTheFirstCompletionOfTheNewestLevelPaysThreeCoins) {
    struct Case {
        const char* what;
        int highestLevel;
        int coinsAfter;
    };
    // Both cases win level 3 with 10 coins. With 3 as the highest level the win pays 10 + 3 = 13;
    // with 5 as the highest it is a replay and the coins stay at 10.
    const Case cases[] = {{"newest level", 3, 13}, {"replayed level", 5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The highest level is reset first, or the value from the case before could survive.
        // setLevel then raises it, and the lower setLevel(3) inside openPanel leaves it alone: the
        // second case expects "current level 3 max level 5" in the log.
        settings().setInt("GTMaxCompletedLevelKey", 0);
        GlyphtalePanel::setLevel(c.highestLevel);
        GlyphtalePanel::setCoin(10);
        GlyphtalePanel* panel = openPanel(3);  // EXAT: the final word AXE
        driver.seconds(1.1);
        capture.clear();
        form(panel, "AXE");
        // One second is enough for the coins and the hidden aids, but less than the 2.5 s after
        // which a normal win stores the next level.
        driver.seconds(1);
        EXPECT_TRUE(capture.contains("current level 3 max level " + std::to_string(c.highestLevel)));
        EXPECT_EQ(GlyphtalePanel::getCoin(), c.coinsAfter);
        EXPECT_EQ(panel->coinLabel->text(), std::to_string(c.coinsAfter));
        EXPECT_TRUE(played("word-matched-perfect.mp3"));
        ASSERT_TRUE(panel->hintMenu);
        EXPECT_FALSE(panel->hintMenu->isVisible()) << "the aids are hidden once the word is found";
        panel->removeFromParent();
        driver.frames(1);
    }
}

TEST_F(ProgressTest, EverySecondWinInARowShowsOneInterstitialWithoutReward) {
    struct Case {
        const char* what;
        bool adsStarted, hostHasAd;
        std::size_t shown;
        int winsAfter;
    };
    // The counter goes back to 0 only when an ad was really shown. When none could be shown it
    // stays at 2, so the wins are not lost.
    const Case cases[] = {
        {"an ad is ready", true, true, 1, 0},
        {"no ad loaded", true, false, 0, 2},
        {"before the first-ad timer", false, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host->calls.clear();
        adsReady(c.hostHasAd);
        app.adsStarted = c.adsStarted;
        VideoAdsManager::sharedManager()->init();
        // The counter is reached through static calls and does not belong to a panel, so each case
        // has to set it back itself.
        GlyphtalePanel::setContinuousWinNo(0);
        GlyphtalePanel* panel = openPanel(4);
        // Both flags are raised beforehand so that the checks below can see the interstitial clear
        // them. An ad without reward must not settle a hint or coin video still marked as pending.
        panel->hintVideoPending = panel->coinVideoPending = true;

        // Each direct call counts as one win, without playing a level: 0 to 1 here, then 2 on the
        // next call, where the ad is due. After a shown ad the third call only brings the count
        // from 0 to 1, so the total stays at one ad.
        panel->loadDayCompletedSprite();
        EXPECT_EQ(adsShown(), 0u) << "not after the first win";
        EXPECT_EQ(GlyphtalePanel::getContinuousWinNo(), 1);
        panel->loadDayCompletedSprite();
        EXPECT_EQ(adsShown(), c.shown);
        EXPECT_EQ(GlyphtalePanel::getContinuousWinNo(), c.winsAfter);
        if (c.shown) {
            EXPECT_FALSE(panel->hintVideoPending);
            EXPECT_FALSE(panel->coinVideoPending);
            EXPECT_FALSE(VideoAdsManager::sharedManager()->rewardDelivered);
            EXPECT_EQ(VideoAdsManager::sharedManager()->delegate.get(), static_cast<VideoAdsDelegate*>(panel));
            panel->loadDayCompletedSprite();
            EXPECT_EQ(adsShown(), 1u) << "the count starts again";
        }
        panel->removeFromParent();
        driver.frames(1);
    }
}

TEST_F(ProgressTest, ContinueOpensExactlyOneNewPanelAtTheStoredLevel) {
    GameHud* hud = addRouter();
    GlyphtalePanel::setLevel(3);
    engine::Weak<GlyphtalePanel> old = GlyphtalePanel::create();
    hud->addChild(old.get(), 6);
    driver.frames(1);
    // The old panel was created for level 3 and the store now says 4, so the index 4 checked at
    // the end can only come from a panel that read the store anew.
    GlyphtalePanel::setLevel(4);  // the level just won has been stored
    old->loadContinueButton();
    auto* button = dynamic_cast<engine::MenuItem*>(driver.find("image=Images/Glyphtale/Button/btn-continue.png"));
    ASSERT_NE(button, nullptr);
    press(button);
    driver.frames(1);

    EXPECT_FALSE(old) << "the old panel is gone";
    std::vector<GlyphtalePanel*> panels = puzzlePanels(hud);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->levelIndex, 4);
    EXPECT_EQ(GlyphtalePanel::sharedManager(), panels[0]);
}

TEST_F(ProgressTest, AWonLevelWithoutSceneEndsWithTheSignAndContinueToTheNextDay) {
    GameHud* hud = addRouter();
    GlyphtalePanel::setLevel(aidstest::surplusLevel);  // the last level of the store, no scene
    engine::Weak<GlyphtalePanel> panel = GlyphtalePanel::create();
    hud->addChild(panel.get(), 6);
    driver.frames(1);
    form(panel.get(), "AXE");
    // Checks at 2.4 s and again at 2.6 s enclose the moment of the win, so a delay that becomes
    // shorter or longer fails one of the two.
    driver.seconds(2.4);
    EXPECT_EQ(GlyphtalePanel::getLevel(), aidstest::surplusLevel) << "the level is won after 2.5 s";
    driver.seconds(0.2);
    EXPECT_EQ(GlyphtalePanel::getLevel(), aidstest::surplusLevel + 1);
    engine::Node* sign = driver.find("text=6");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->parent()->imagePath(), "Images/Glyphtale/btn-complete.png");
    driver.seconds(0.6);
    auto* button = dynamic_cast<engine::MenuItem*>(driver.find("image=Images/Glyphtale/Button/btn-continue.png"));
    ASSERT_NE(button, nullptr);
    press(button);
    driver.frames(1);

    EXPECT_FALSE(panel);
    std::vector<GlyphtalePanel*> panels = puzzlePanels(hud);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_GE(panels[0]->levelIndex, 5) << "past the last level a later level is replayed";
    // The bar goes one past the 6 on the sign although the level played is a replay, so the day
    // follows the stored level and not the index the panel picked.
    EXPECT_NE(driver.find("text=\"Day: 7\""), nullptr) << "the days count on";
}

TEST_F(ProgressTest, TwoInvalidWordsPulseTheBombWhenTilesAreSurplusAndMakeTheHintJumpOtherwise) {
    struct Case {
        int level;
        const char* invalid;
        bool bombPulse;
    };
    const Case cases[] = {
        {3, "EXA", true},     // EXAT for AXE: four tiles, three boxes
        {5, "HITNK", false},  // HITNK for THINK: as many tiles as boxes
    };
    const float s = puzzletest::deviceScale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GlyphtalePanel* panel = openPanel(c.level);
        driver.seconds(1.1);  // the hint button has slid in
        ASSERT_TRUE(panel->hintMenu);
        engine::Menu* hint = panel->hintMenu.get();
        const engine::Vec2 rest = hint->position();
        // With s = 1.5 the resting place is x = 720 - 60 = 660 and y = 640 - 37.5 = 602.5. It is
        // the reference for the jump measured below.
        EXPECT_NEAR(rest.x, 720 - 100 * s * 0.8f * 0.5f, 0.01);
        EXPECT_NEAR(rest.y, 640 - 25 * s, 0.01);
        capture.clear();

        form(panel, c.invalid);
        // The tiles must be home again before the same word can be formed once more, because
        // form() only taps tiles that are not in the row.
        driver.seconds(0.6);
        EXPECT_EQ(panel->invalidAttempts, 1);
        EXPECT_FALSE(capture.mentions("Bomb Animation")) << "one invalid word is not enough";
        form(panel, c.invalid);
        // The second invalid word starts the animation and sets the count back to 0 at once, so a
        // reading of 0 here means two attempts, not none.
        EXPECT_EQ(panel->invalidAttempts, 0);

        EXPECT_EQ(capture.contains("Bomb Animation"), c.bombPulse);
        int bursts = 0;
        for (engine::Node* child : panel->children()) bursts += dynamic_cast<engine::ParticleSystem*>(child) != nullptr;
        EXPECT_EQ(bursts, c.bombPulse ? 1 : 0);
        if (c.bombPulse) {
            ASSERT_TRUE(panel->bombButton) << "the pulse brings in the bomb button";
            EXPECT_GT(panel->bombButton->childByName("BOMB")->actionCount(), 0u);
            EXPECT_TRUE(panel->coinVideoMenu) << "fewer than 60 coins: the coin video is offered";
        }
        float highest = 0;
        // Samples the button on every frame, since a jump that ends where it began would not show
        // in a single check afterwards. The distance counts in both directions, and exactly 0
        // means that it never moved in these frames.
        for (int frame = 0; frame < 70; ++frame) {
            highest = std::max(highest, std::fabs(hint->position().y - rest.y));
            driver.frames(1);
        }
        if (c.bombPulse) {
            EXPECT_EQ(highest, 0.0f) << "no hint jump after the bomb pulse";
        } else {
            EXPECT_GT(highest, 5.0f) << "the hint button jumps";
            EXPECT_NEAR(hint->position().x, rest.x, 0.01);
            EXPECT_NEAR(hint->position().y, rest.y, 0.01);
        }
        panel->removeFromParent();
        driver.frames(1);
    }
}

}  // namespace
