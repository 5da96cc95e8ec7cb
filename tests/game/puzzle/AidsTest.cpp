// The player's aids: bombs (free, paid, once per level, the tutorial), the automatic hint,
// the hint and coin-video buttons with the video ad manager, and the shuffle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/runtime/Runtime.h"
#include "game/puzzle/AidsFixture.h"

namespace {

using aidstest::AidsTest;
using aidstest::surplusLevel;

// True only when the bomb button has both a visible "60" label and a coin picture among its direct
// children. The coin only has to be there; its visibility is not looked at.
bool showsPrice(engine::MenuItem* bomb) {
    bool label = false, coin = false;
    for (engine::Node* child : bomb->children()) {
        label |= child->text() == "60" && child->isVisible();
        coin |= child->imagePath() == "Images/Glyphtale/Button/btn-coin.png";
    }
    return label && coin;
}

// --- bombs ---

TEST_F(AidsTest, TheBombLabelCountsFreeBombsAndShowsThePriceOnceNoneIsLeft) {
    // Stored before the panel opens, since the label is expected to show the count from its first
    // frame.
    GlyphtalePanel::setBombNumber(1);
    GlyphtalePanel* panel = openPanel(surplusLevel);
    engine::MenuItem* bomb = panel->bombButton.get();
    ASSERT_NE(bomb, nullptr);
    // The cast gives null when the tagged child is missing or is no label, and the next line
    // catches both.
    auto* free = dynamic_cast<engine::Label*>(bomb->childByTag(GlyphtalePanel::labelTag));
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->text(), "FREE(1)");
    EXPECT_TRUE(free->isVisible());
    EXPECT_FALSE(showsPrice(bomb));

    press(bomb);
    // The text still counts down to zero although the label is hidden by the same press.
    EXPECT_EQ(free->text(), "FREE(0)");
    EXPECT_FALSE(free->isVisible());
    EXPECT_TRUE(showsPrice(bomb));
    EXPECT_EQ(GlyphtalePanel::getBombNumber(), 0);
    EXPECT_TRUE(played("word-bomb.mp3"));
}

TEST_F(AidsTest, WithNoFreeBombTheButtonShowsThePriceFromTheStart) {
    GlyphtalePanel::setBombNumber(0);
    GlyphtalePanel* panel = openPanel(surplusLevel);
    ASSERT_TRUE(panel->bombButton);
    // The free label exists even when there is nothing to count; it is only hidden, so looking it
    // up by tag still works.
    EXPECT_FALSE(panel->bombButton->childByTag(GlyphtalePanel::labelTag)->isVisible());
    EXPECT_TRUE(showsPrice(panel->bombButton.get()));
}

TEST_F(AidsTest, ABombBlowsUpTheSurplusTilesAtHomeOncePerLevel) {
    struct Case {
        int freeBombs, coins;
        bool blows;
        int freeAfter, coinsAfter;
        bool offersCoinVideo;
    };
    // Every case presses the bomb twice, and only the first press may count. With 65 coins the
    // price of 60 leaves 5; a second payment could not be covered, so the rows with 2 bombs or 100
    // coins are the ones that would reveal a double charge.
    const Case cases[] = {
        {2, 0, true, 1, 0, false},      // free: one bomb fewer, not two
        {1, 100, true, 0, 100, false},  // the second press does not pay for another
        {0, 65, true, 0, 5, false},     // paid
        {0, 60, true, 0, 0, false},     // exactly the price
        {0, 59, false, 0, 59, true},    // too poor: the coin video is offered, once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("free " + std::to_string(c.freeBombs) + " coins " + std::to_string(c.coins));
        GlyphtalePanel::setBombNumber(c.freeBombs);
        GlyphtalePanel::setCoin(c.coins);
        GlyphtalePanel* panel = openPanel(surplusLevel);
        Letter* s = tileShowing(panel, 'S');
        // T may be destroyed by the bomb, so it is held weakly, while S is expected to stay and
        // can be a plain pointer.
        engine::Weak<Letter> t = tileShowing(panel, 'T');
        // S is surplus in SAXET just like T. Putting it on a box before the bomb leaves T as the
        // only surplus tile at home.
        driver.tap(*s);
        ASSERT_TRUE(s->toggled) << "S stands on box 0";

        press(panel->bombButton.get());
        press(panel->bombButton.get());
        driver.seconds(0.5);

        EXPECT_EQ(GlyphtalePanel::getBombNumber(), c.freeAfter);
        EXPECT_EQ(GlyphtalePanel::getCoin(), c.coinsAfter);
        EXPECT_EQ(panel->coinLabel->text(), std::to_string(c.coinsAfter));
        // The tiles are listed in the order of the level's letters, SAXET. T is the last of them,
        // so appending it gives the full list for the case where nothing blows up.
        std::vector<char> expected = {'S', 'A', 'X', 'E'};
        if (!c.blows) expected.push_back('T');
        EXPECT_EQ(lettersInPlay(panel), expected);
        // A tile that was destroyed and one that was only detached from the panel both count as
        // gone.
        EXPECT_EQ(!t || !t->parent(), c.blows) << "the T tile left the panel";
        EXPECT_TRUE(s->toggled && s->parent() == panel) << "a surplus tile on a box is kept";
        // In the case with 59 coins both presses are refused, yet there must be one video button,
        // not two.
        EXPECT_EQ(driver
                      .findAll(*engine::NodeSelector::parse(
                          "class=MenuItem image=Images/Glyphtale/Button/btn-coinViewAd.png"))
                      .size(),
                  c.offersCoinVideo ? 1u : 0u);
        // The panel is taken away before the next case, so the search for video buttons above
        // cannot find one left by an earlier case.
        panel->removeFromParent();
        driver.frames(1);
    }
}

TEST_F(AidsTest, TheBombsAttentionOffersTheCoinVideoBelowTheBombsPriceOnly) {
    GlyphtalePanel::setBombNumber(1);
    // Every amount up to the price is tried: 0 to 59 coins must bring the offer, and exactly 60
    // must not. The free bomb in store does not hold the offer back.
    for (int coins = 0; coins <= 60; ++coins) {
        SCOPED_TRACE("coins " + std::to_string(coins));
        GlyphtalePanel::setCoin(coins);
        GlyphtalePanel* panel = openPanel(surplusLevel);
        // The offer must not be there on opening; otherwise the check below would not show that
        // loadBombAnimation made it.
        ASSERT_FALSE(panel->coinVideoMenu);
        panel->loadBombAnimation();
        EXPECT_EQ(static_cast<bool>(panel->coinVideoMenu), coins < 60);
    }
}

// Day 9 (OUYB): BUY blows up the surplus B by itself; the bomb then has nothing to do. Nor has
// it when every surplus tile stands on a box (S and T of SAXET).
TEST_F(AidsTest, ABombWithNothingLeftToBlowUpIsNeitherSpentNorPaidFor) {
    struct Case {
        const char* name;
        int levelIndex;
        const char* first;  // formed (and judged) before the bomb, or only placed
        bool judged;
        int freeBombs, coins;
    };
    const Case cases[] = {
        {"free bomb after BUY", 9, "BUY", true, 1, 0},
        {"paid bomb after BUY", 9, "BUY", true, 0, 100},
        {"free bomb, surplus tiles on boxes", surplusLevel, "ST", false, 1, 0},
    };
    std::vector<gametest::LevelRow> levels = aidstest::aidsLevels();
    // The shared list has rows 0 to 8, so the appended row gets index 9, which the first two cases
    // open.
    levels.push_back({"OUYB", "YOU", 0, "BUY,BOY", ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useLevels(levels);
        GlyphtalePanel::setBombNumber(c.freeBombs);
        GlyphtalePanel::setCoin(c.coins);
        GlyphtalePanel* panel = openPanel(c.levelIndex);
        engine::MenuItem* bomb = panel->bombButton.get();
        ASSERT_NE(bomb, nullptr);
        const std::string label = bomb->childByTag(GlyphtalePanel::labelTag)->text();
        // BUY fills all three boxes and is judged. ST covers only two of them, so both surplus
        // tiles simply stay where they were put.
        form(panel, c.first);
        driver.seconds(1);
        const std::vector<char> before = lettersInPlay(panel);
        // Read after the word was formed, because the coin for BUY must not be mistaken for a
        // change made by the bomb: in the second case the expected amount is 101, not 100.
        const int coins = GlyphtalePanel::getCoin();  // BUY earned one
        // Only effects added after this point are searched for the bomb's sound, so whatever
        // forming the word played does not matter.
        const std::size_t effectsBefore = audio->effects().size();

        press(bomb);
        driver.seconds(0.5);
        EXPECT_EQ(GlyphtalePanel::getBombNumber(), c.freeBombs);
        EXPECT_EQ(GlyphtalePanel::getCoin(), coins);
        EXPECT_FALSE(GlyphtalePanel::isBombUsed()) << "a later bomb in the level still works";
        EXPECT_EQ(bomb->childByTag(GlyphtalePanel::labelTag)->text(), label);
        // The price stays in view only where no free bomb is owned; the press must not switch the
        // button from one look to the other.
        EXPECT_EQ(showsPrice(bomb), c.freeBombs == 0);
        for (std::size_t i = effectsBefore; i < audio->effects().size(); ++i)
            EXPECT_NE(audio->effects()[i].path, "Sound/Glyphtale/word-bomb.mp3");
        EXPECT_EQ(lettersInPlay(panel), before);
        EXPECT_FLOAT_EQ(bomb->scale(), puzzletest::deviceScale * 0.6f) << "only the press pulse, and back";
        if (!c.judged) {
            // The two placed tiles must still be on their boxes after the press.
            EXPECT_EQ(panel->formWord(), "ST");
        }
        panel->removeFromParent();
        driver.frames(1);
    }
}

TEST_F(AidsTest, ALevelWithoutSurplusTilesHasNoBombButton) {
    GlyphtalePanel::setBombNumber(2);
    // SGNAREO has seven tiles for the seven letters of ORANGES, so there is nothing a bomb could
    // remove.
    GlyphtalePanel* panel = openPanel(6);  // ORANGES needs every tile
    EXPECT_EQ(panel->removableCount, 0);
    EXPECT_FALSE(panel->bombMenu);
    EXPECT_EQ(driver.find("image=Images/Glyphtale/bomb-circle.png"), nullptr);
}

TEST_F(AidsTest, TheBombTutorialOnLevelSixEndsWithTheFirstBomb) {
    std::vector<gametest::LevelRow> rows = aidstest::aidsLevels();
    // The usual row 6 has no surplus tile and so no bomb button. This one adds an X that STONE
    // does not use, and it has to be in place before the panel opens.
    rows[6] = {"TOSNEX", "STONE", 0, "NOTE", ""};
    useLevels(rows);
    settings().setBool("useBombKey", true);
    // Two bombs are stored so that a second press that spent another would show: 1 must be left,
    // not 0.
    GlyphtalePanel::setBombNumber(2);
    GlyphtalePanel* panel = openPanel(6);
    ASSERT_NE(driver.find("text=\"Bomb can help you to\""), nullptr);
    ASSERT_NE(driver.find("text=\"remove the unusefull letters.\""), nullptr);
    ASSERT_TRUE(panel->tutorialHand);
    ASSERT_TRUE(panel->hintMenu);
    EXPECT_FALSE(panel->hintMenu->isVisible());
    // Just past the ten seconds after which a hint would otherwise come.
    driver.seconds(10.5);
    EXPECT_FALSE(capture.mentions("Hint Available")) << "no automatic hint during the tutorial";

    press(panel->bombButton.get());
    press(panel->bombButton.get());
    driver.seconds(0.5);
    EXPECT_EQ(lettersInPlay(panel), (std::vector<char>{'T', 'O', 'S', 'N', 'E'}));
    EXPECT_EQ(driver.find("text=\"Bomb can help you to\""), nullptr);
    EXPECT_EQ(driver.find("text=\"remove the unusefull letters.\""), nullptr);
    EXPECT_FALSE(panel->tutorialHand);
    EXPECT_TRUE(panel->hintMenu->isVisible());
    EXPECT_EQ(GlyphtalePanel::getBombNumber(), 1) << "one bomb for both presses";
    EXPECT_TRUE(GlyphtalePanel::willLoadBombTutorial()) << "the flag is stored after 1.1 s";
    // Together with the half second above this passes the 1.1 s mark, so the flag is seen both
    // before and after it is stored.
    driver.seconds(0.7);
    EXPECT_FALSE(GlyphtalePanel::willLoadBombTutorial());
}

// --- the automatic hint ---

TEST_F(AidsTest, AfterTenIdleSecondsOneWordIsHintedAndNoOtherUntilAWordIsJudged) {
    GlyphtalePanel* panel = openPanel(surplusLevel);
    // 9.5 s and then one more second lie on either side of the ten-second limit, so a hint that
    // came too early or too late would fail.
    driver.seconds(9.5);
    EXPECT_FALSE(capture.mentions("Hint Available"));
    driver.seconds(1.0);
    // The number is the word's index in the level's list SET,TAX,AXE, counted from 0.
    EXPECT_TRUE(capture.contains("Hint Available No 0 Hint SET"));
    EXPECT_TRUE(capture.contains("Hint letters S E T "));
    EXPECT_TRUE(panel->hintRepeating);

    // The wiggle goes through S, E and T, one every 1.5 s.
    std::set<char> wiggled;
    // The tiles are looked at before each single frame and gathered in a set, so it matters which
    // letters wiggle, not how often or in what order.
    for (int frame = 0; frame < 200; ++frame) {
        for (const auto& tile : panel->letters)
            if (tile && tile->hintAction) wiggled.insert(tile->letter);
        driver.frames(1);
    }
    EXPECT_EQ(wiggled, (std::set<char>{'S', 'E', 'T'}));

    // Cleared so that the hint already logged cannot satisfy the check; the 12 s that follow are
    // longer than the wait for a hint.
    capture.clear();
    driver.seconds(12);
    EXPECT_FALSE(capture.mentions("Hint Available"));

    form(panel, "TAX");  // found: SET was hinted, TAX is found, AXE is next
    EXPECT_FALSE(panel->hintRepeating) << "a touch stops the wiggle";
    // Gives the word time to be judged before the log is cleared and the new wait is measured.
    driver.seconds(1);
    capture.clear();
    driver.seconds(10.5);
    EXPECT_TRUE(capture.contains("Hint Available No 2 Hint AXE"));
}

TEST_F(AidsTest, TheAutomaticHintSkipsWordsThatNeedABlownUpTile) {
    GlyphtalePanel::setBombNumber(1);
    GlyphtalePanel* panel = openPanel(surplusLevel);
    // S and T are both at home, so the bomb takes both. SET and TAX can no longer be formed, which
    // makes index 2, AXE, the first word left to hint.
    press(panel->bombButton.get());
    driver.seconds(0.5);
    capture.clear();
    driver.seconds(10.5);
    EXPECT_FALSE(capture.mentions("Hint SET"));
    EXPECT_FALSE(capture.mentions("Hint TAX"));
    EXPECT_TRUE(capture.contains("Hint Available No 2 Hint AXE"));
}

// --- the hint button and the videos ---

TEST_F(AidsTest, TheHintButtonSpendsAnOwnedHintOnTheNextLetter) {
    GlyphtalePanel::setAvailableHintNumber(2);
    GlyphtalePanel* panel = openPanel(5);  // THINK, its first two letters shown
    driver.seconds(1.1);
    press(panel->hintButton.get());
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), 1);
    // Two letters were shown from the start and the hint adds one. The next letter of THINK is I,
    // in the box with index 2.
    EXPECT_EQ(panel->revealedCount, 3);
    EXPECT_TRUE(capture.contains("Hint letter from panel I"));
    Letter* shown = nullptr;
    // The revealed letter is found as a child of its box, since a box may also hold nodes that are
    // not letters.
    for (engine::Node* child : panel->boxes.at(2)->children())
        if (auto* letter = dynamic_cast<Letter*>(child)) shown = letter;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->letter, 'I');
    EXPECT_FLOAT_EQ(shown->scale(), 0.5f);
}

TEST_F(AidsTest, WithoutHintsOrVideoTheHintButtonOnlySaysSo) {
    // No hint is stored, and the fixture leaves the ads not started, so neither way to a letter is
    // open.
    GlyphtalePanel* panel = openPanel(5);
    driver.seconds(1.1);
    press(panel->hintButton.get());
    EXPECT_NE(driver.find("text=\"You have no Available hint.\""), nullptr);
    EXPECT_EQ(panel->revealedCount, 2);
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), 0);
    driver.seconds(2.6);
    EXPECT_EQ(driver.find("text=\"You have no Available hint.\""), nullptr);
}

TEST_F(AidsTest, AHintVideoRevealsALetterOnceWatchedButNotAfterTheLevelIsWon) {
    // The video must win over the owned hints, which is why both are made available before the
    // press.
    adsReady(true);
    GlyphtalePanel::setAvailableHintNumber(3);
    GlyphtalePanel* panel = openPanel(5);
    driver.seconds(1.1);
    press(panel->hintButton.get());
    VideoAdsManager* ads = VideoAdsManager::sharedManager();
    EXPECT_EQ(adsShown(), 1u);
    EXPECT_TRUE(panel->hintVideoPending);
    EXPECT_FALSE(ads->rewardDelivered);
    // The cast turns the panel into the delegate base, so that both sides are pointers of the same
    // type.
    EXPECT_EQ(ads->delegate.get(), static_cast<VideoAdsDelegate*>(panel));
    EXPECT_EQ(GlyphtalePanel::getHintNumber(), 3) << "owned hints are kept";
    EXPECT_EQ(panel->revealedCount, 2) << "nothing before the video is watched";

    // The test stands in for the end of the video by calling the reward method itself.
    panel->loadVideoReward();
    EXPECT_EQ(panel->revealedCount, 3);
    EXPECT_FALSE(panel->hintVideoPending);
    // With the level won, another reward must change nothing: the count stays at 3 instead of
    // going to 4.
    panel->levelWon = true;
    panel->loadVideoReward();
    EXPECT_EQ(panel->revealedCount, 3);
}

TEST_F(AidsTest, TheCoinVideoIsOfferedOnlyOnceAdsStartedAndPaysFiveCoins) {
    GlyphtalePanel::setBombNumber(0);
    GlyphtalePanel::setCoin(10);
    // adsReady also sets adsStarted, so it has to come before the line that clears it. In the
    // other order the first press would show an ad.
    adsReady(true);
    app.adsStarted = false;  // the host has an ad, but the first-ad timer has not run
    GlyphtalePanel* panel = openPanel(surplusLevel);
    press(panel->bombButton.get());  // too poor for a bomb
    ASSERT_TRUE(panel->coinVideoButton);
    driver.seconds(1.1);

    press(panel->coinVideoButton.get());
    EXPECT_EQ(adsShown(), 0u) << "the first-ad timer has not run";
    EXPECT_FALSE(panel->coinVideoPending);

    // The host's answers were already set; what changes is adsStarted. The same button must work
    // now, although its first press was refused.
    adsReady(true);
    press(panel->coinVideoButton.get());
    EXPECT_EQ(adsShown(), 1u);
    EXPECT_TRUE(panel->coinVideoPending);
    EXPECT_FALSE(VideoAdsManager::sharedManager()->rewardDelivered);

    panel->loadCoinVideoReward();
    driver.frames(1);
    // The stored 10 coins and the reward of 5 make 15.
    EXPECT_EQ(GlyphtalePanel::getCoin(), 15);
    EXPECT_EQ(panel->coinLabel->text(), "15");
    EXPECT_FALSE(panel->coinVideoPending);
    // Counts coin pictures that are direct children of the panel, so the one inside the bomb
    // button's price is left out.
    auto flying = [&] {
        int count = 0;
        for (engine::Node* child : panel->children())
            count += child->imagePath() == "Images/Glyphtale/Button/btn-coin.png";
        return count;
    };
    EXPECT_EQ(flying(), 1);
    driver.seconds(0.6);
    EXPECT_EQ(flying(), 0) << "the coin is gone once it reached the bar";

    // A reward after the win must pay nothing: 15 coins, not 20.
    panel->levelWon = true;
    panel->loadCoinVideoReward();
    driver.frames(2);
    EXPECT_EQ(GlyphtalePanel::getCoin(), 15);
}

// --- the shuffle ---

TEST(ShuffleStyle, ANewStyleIsNeverTheOneBeforeAndEveryStyleComesUp) {
    // Each seed gets a runtime of its own, so the result does not hang on one lucky sequence.
    for (std::uint64_t seed : {1ULL, 7ULL, 42ULL, 2024ULL, 987654321ULL}) {
        SCOPED_TRACE(seed);
        engine::RuntimeOptions options;
        options.seed = seed;
        engine::Runtime runtime(options);
        std::set<int> seen;
        // No style has the value -1, so the first draw has all nine to choose from.
        int last = -1;
        for (int i = 0; i < 200; ++i) {
            int style = GlyphtalePanel::randomValueExcept(9, last);
            ASSERT_GE(style, 1);
            ASSERT_LE(style, 9);
            ASSERT_NE(style, last);
            seen.insert(style);
            last = style;
        }
        EXPECT_EQ(seen.size(), 9u);
    }
}

TEST(ShuffleStyle, ARangeOfOneGivesOneEvenWhenOneIsExcluded) {
    engine::Runtime runtime;
    // Excluding the only value would leave nothing to return, so the range wins over the exclusion
    // and 1 comes back.
    EXPECT_EQ(GlyphtalePanel::randomValueExcept(1, 1), 1);
    EXPECT_EQ(GlyphtalePanel::randomValueExcept(1, -1), 1);
    // With two values and one excluded a single answer is left. The draw is repeated because one
    // correct result could be chance.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(GlyphtalePanel::randomValueExcept(2, 1), 2);
        EXPECT_EQ(GlyphtalePanel::randomValueExcept(2, 2), 1);
    }
}

TEST_F(AidsTest, ShufflingReordersTheTilesAtHomeKeepsTheOnesOnBoxesAndNeverRepeatsAStyle) {
    GlyphtalePanel* panel = openPanel(surplusLevel);
    ASSERT_TRUE(panel->shuffleButton);
    Letter* e = tileShowing(panel, 'E');
    driver.tap(*e);
    ASSERT_TRUE(e->toggled);
    // Remembered so that the end of the test can show that 40 shuffles did not move the tile on
    // the box.
    const engine::Vec2 onBox = e->position();

    std::vector<int> styles;
    std::set<std::string> orders;
    for (int i = 0; i < 40; ++i) {
        press(panel->shuffleButton.get());
        styles.push_back(panel->lastShuffleStyle);
        std::string order;
        // An empty slot becomes a question mark instead of being dereferenced, and the comparison
        // with ASTX then fails if it is among the first four.
        for (const auto& tile : panel->layoutList) order += tile ? tile->letter : '?';
        ASSERT_EQ(order.size(), 5u);
        EXPECT_EQ(order.back(), 'E') << "tiles on boxes come last";
        std::string home = order.substr(0, 4);
        // Stored before the sort, which would make all the orders equal.
        orders.insert(home);
        std::sort(home.begin(), home.end());
        // Once sorted, the four tiles at home must be the same letters after every press, so none
        // is lost or doubled.
        EXPECT_EQ(home, "ASTX");
    }
    // Starts at 1 because each style is compared with the one just before it; the same style may
    // come back later.
    for (std::size_t i = 1; i < styles.size(); ++i) EXPECT_NE(styles[i], styles[i - 1]) << "press " << i;
    EXPECT_GT(orders.size(), 1u) << "the order at home changes";
    EXPECT_TRUE(e->toggled);
    EXPECT_EQ(e->position(), onBox);
    EXPECT_TRUE(played("word-suffle.mp3"));
    EXPECT_TRUE(capture.mentions("Shuffle before "));
    EXPECT_TRUE(capture.mentions("Shuffle after "));
}

}  // namespace
