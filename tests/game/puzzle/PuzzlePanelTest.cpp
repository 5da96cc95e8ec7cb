// The puzzle panel: setting up a level (answer row, start letters, tiles), judging a formed
// word in its order with the feedback, the blow-up and how-to-play tutorials, the level
// picked after the last one, an empty level store and the hand-over on removal.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/scene/ColorLayer.h"
#include "game/app/GameHud.h"
#include "game/puzzle/PuzzleFixture.h"

namespace {

using puzzletest::deviceScale;
constexpr float s = deviceScale;
// The middle of this size, (360, 640), is the point from which the expected places below are
// reckoned.
const engine::Size panelSize{720, 1280};

class Puzzle : public puzzletest::PuzzleTest {
protected:
    // Reads the database file directly, so it shows what was really stored. Rows count from 1
    // while level indices count from 0: index 3 is row 4, the same row the tests pass to
    // updateRow.
    std::string foundWords(int levelIndex) const { return gametest::readColumn(databasePath, levelIndex + 1, "c1"); }
    engine::Node* labelWithText(const std::string& text) const { return driver.find("text=\"" + text + "\""); }
    static void expectAt(const engine::Node* node, engine::Vec2 expected, const std::string& what) {
        EXPECT_NEAR(node->positionX(), expected.x, 1e-3) << what;
        EXPECT_NEAR(node->positionY(), expected.y, 1e-3) << what;
    }
    // Compares addresses and never reads through t, so it may be asked about a tile that has
    // already been destroyed. Do not pass null: an emptied weak entry in the list would match it.
    static bool hasTile(const GlyphtalePanel* panel, const Letter* t) {
        for (const auto& weak : panel->letters)
            if (weak.get() == t) return true;
        return false;
    }
};

// --- setting up a level ---

// The expected places are written out for a 720 x 1280 panel at s = 1.5: a box is 50 x 54 at
// s * 1.3 (97.5 x 105.3), a tile 60 x 64 at s * 1.05 (94.5 x 100.8).
TEST_F(Puzzle, TheAnswerRowHasOneBoxPerLetterCentredWithItsGap) {
    struct Case {
        int level;
        std::vector<float> x;  // every box at y = 105.3 + 640
    };
    // The step between boxes is the box width plus the gap. For three boxes it is 97.5 + 15 =
    // 112.5, giving 360 - 112.5 = 247.5. Seven boxes at that step would start at 22.5 and stick
    // out on the left, so their gap shrinks to 3.75: the step is 101.25 and the first box stands
    // at 360 - 3 * 101.25 = 56.25.
    const Case cases[] = {
        {3, {247.5f, 360, 472.5f}},                                     // gap 10 s: 15
        {0, {191.25f, 303.75f, 416.25f, 528.75f}},                      // even: the middle two straddle it
        {5, {135, 247.5f, 360, 472.5f, 585}},                           // odd: the middle box at it
        {6, {56.25f, 157.5f, 258.75f, 360, 461.25f, 562.5f, 663.75f}},  // seven: gap 2.5 s
    };
    for (const Case& c : cases) {
        GlyphtalePanel* panel = openPanel(c.level);
        ASSERT_EQ(panel->boxes.size(), c.x.size()) << c.level;
        EXPECT_EQ(panel->finalWordLength, static_cast<int>(c.x.size()));
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            LetterBox* b = box(panel, i);
            expectAt(b, {c.x[i], 745.3f}, std::to_string(c.x.size()) + " boxes, box " + std::to_string(i));
            EXPECT_FLOAT_EQ(b->scale(), s * 1.3f);
            EXPECT_EQ(b->localZOrder(), 3);
            EXPECT_EQ(b->parent(), panel);
        }
        // Exactly one box blinks, the leftmost, because the cursor starts at box 0.
        EXPECT_EQ(blinking(panel), "1" + std::string(c.x.size() - 1, '0'));
        scene->removeChild(panel);
    }
}

TEST_F(Puzzle, TilesAreLaidOutInLetterOrderInTheFirstLayout) {
    struct Case {
        int level;
        std::string letters;
        std::vector<engine::Vec2> at;
    };
    // Neighbouring tiles are 94.5 + 15 = 109.5 apart. The three-tile row lies at 640 - 1.5 * 94.5
    // = 498.25. The other rows use the tile height: 640 - 1.5 * 100.8 = 488.8, and the next row is
    // 100.8 + 15 lower, at 373.
    const Case cases[] = {
        // Three tiles: one row 1.5 tile widths under the middle.
        {8, "ODG", {{250.5f, 498.25f}, {360, 498.25f}, {469.5f, 498.25f}}},
        // Otherwise pairs about the centre, four to a row, rows 1.5 tile heights under the middle.
        {0, "LAND", {{305.25f, 488.8f}, {195.75f, 488.8f}, {414.75f, 488.8f}, {524.25f, 488.8f}}},
        {6,
         "SGNAREO",
         {{305.25f, 488.8f},
          {195.75f, 488.8f},
          {414.75f, 488.8f},
          {524.25f, 488.8f},
          {305.25f, 373},
          {195.75f, 373},
          {414.75f, 373}}},
    };
    for (const Case& c : cases) {
        // The capture must exist before the panel is opened, because the shuffle lines are logged
        // while the level is being set up.
        engine::LogCapture capture;
        GlyphtalePanel* panel = openPanel(c.level);
        ASSERT_EQ(panel->letters.size(), c.letters.size());
        std::string spaced;
        for (std::size_t i = 0; i < c.letters.size(); ++i) {
            Letter* t = tile(panel, i);
            EXPECT_EQ(t->letter, c.letters[i]);
            expectAt(t, c.at[i], c.letters + " tile " + std::to_string(i));
            EXPECT_FLOAT_EQ(t->scale(), s);
            EXPECT_FLOAT_EQ(t->rotation(), 0) << "no spin-in at the start";
            EXPECT_EQ(t->localZOrder(), 3);
            spaced += std::string(1, c.letters[i]) + " ";
        }
        // Both lines are expected with the same letters in the same order: the opening layout
        // leaves the list as the level gives it.
        EXPECT_TRUE(capture.contains("Shuffle before " + spaced));
        EXPECT_TRUE(capture.contains("Shuffle after " + spaced));
        scene->removeChild(panel);
    }
}

TEST_F(Puzzle, StartLettersShowInsideTheFirstBoxesAtHalfSize) {
    engine::LogCapture capture;
    GlyphtalePanel* panel = openPanel(5);  // THINK, start 2
    EXPECT_TRUE(capture.contains("Level 5 start with 2"));
    EXPECT_EQ(panel->revealedCount, 2);
    const char* expected[] = {"Images/Glyphtale/Alphabet/T.png", "Images/Glyphtale/Alphabet/H.png"};
    for (std::size_t i = 0; i < 2; ++i) {
        LetterBox* b = box(panel, i);
        Letter* shown = nullptr;
        for (engine::Node* child : b->children())
            if (auto* l = dynamic_cast<Letter*>(child)) shown = l;
        ASSERT_NE(shown, nullptr) << "box " << i;
        EXPECT_EQ(shown->imagePath, expected[i]);
        EXPECT_FLOAT_EQ(shown->scale(), 0.5f);
        // The place is in the box's own unscaled coordinates, half of 50 x 54. The box's scale of
        // 1.95 applies on top, so the half-size letter appears at 0.975 of its picture size.
        EXPECT_EQ(shown->position(), (engine::Vec2{25, 27}));
    }
    for (std::size_t i = 2; i < 5; ++i)
        for (engine::Node* child : box(panel, i)->children()) EXPECT_EQ(dynamic_cast<Letter*>(child), nullptr);
    // Given letters do not move the cursor on. The first box blinks although a letter already
    // shows in it.
    EXPECT_EQ(blinking(panel), "10000");
    EXPECT_EQ(panel->letters.size(), 5u) << "the player still fills every box";
}

TEST_F(Puzzle, ALayoutLeavesTilesOnBoxesInPlaceAndMovesOnlyTheirHome) {
    GlyphtalePanel* panel = openPanel(5);  // H I T N K
    Letter* h = tile(panel, 0);
    Letter* i = tile(panel, 1);
    driver.tap(*h);
    driver.tap(*i);
    engine::Vec2 onBox0 = h->position(), onBox1 = i->position();
    panel->layoutList = {panel->letters[2], panel->letters[3], panel->letters[4], h, i};
    panel->loadPositioningStyle(3);
    // Style 3: five tiles in row 1 from the left edge, 109.5 apart.
    const engine::Vec2 expected[] = {
        {62.25f, 488.8f}, {171.75f, 488.8f}, {281.25f, 488.8f}, {390.75f, 488.8f}, {500.25f, 488.8f}};
    EXPECT_EQ(h->position(), onBox0);
    EXPECT_EQ(i->position(), onBox1);
    EXPECT_NEAR(h->initialPoint.x, expected[3].x, 1e-3);
    EXPECT_NEAR(h->initialPoint.y, expected[3].y, 1e-3);
    EXPECT_NEAR(i->initialPoint.x, expected[4].x, 1e-3);
    EXPECT_NEAR(i->initialPoint.y, expected[4].y, 1e-3);
    expectAt(tile(panel, 2), {360, 373}, "spin-in from below the centre");
    driver.seconds(0.8);
    for (std::size_t k = 0; k < 3; ++k) expectAt(tile(panel, k + 2), expected[k], "tile " + std::to_string(k));
    EXPECT_TRUE(h->toggled);
    EXPECT_EQ(panel->formWord(), "HI");
    // Tapping a tile that stands in the row sends it home. It must travel to the place assigned by
    // the new layout, not to the one it was tapped from.
    driver.tap(*i);
    expectAt(i, expected[4], "sent home to its new place");
}

// --- judging ---

TEST_F(Puzzle, TheFinalWordWinsEvenWhenListedAmongTheOtherWords) {
    GlyphtalePanel* panel = openPanel(4);  // AXET, final AXE, others AXE and EAT
    engine::LogCapture capture;
    form(panel, "AXE");
    EXPECT_FALSE(capture.mentions("Other valid words candidate")) << "the final-word test comes first";
    // AXE is also listed as an other word of this level. If that list were tested first, the word
    // would be recorded here, the tiles would turn yellow and a haptic would be sent.
    EXPECT_EQ(foundWords(4), "");
    EXPECT_TRUE(hapticKinds().empty());
    EXPECT_EQ(panel->invalidAttempts, 0);
    for (const auto& t : panel->letters) {
        EXPECT_FALSE(t->hasRedBack);
        EXPECT_FALSE(t->hasYellowBack);
    }
    EXPECT_EQ(labelWithText("Already Found"), nullptr);
}

TEST_F(Puzzle, AnInvalidWordTurnsItsTilesRedAndCountsTheAttempt) {
    struct Case {
        bool vibration;
        std::vector<int> haptics;
    };
    // The setting silences the haptic alone. The sound, the red tiles and the counted attempt are
    // expected in both cases.
    const Case cases[] = {{true, {2}}, {false, {}}};
    for (const Case& c : cases) {
        // hapticKinds() reads all host calls recorded so far, so the calls of the case before have
        // to go first.
        host->calls.clear();
        GlyphtalePanel::setVibrate(c.vibration);
        GlyphtalePanel* panel = openPanel(3);  // E X A T, final AXE
        form(panel, "XAT");
        EXPECT_EQ(panel->invalidAttempts, 1);
        EXPECT_TRUE(panel->wordJudged);
        EXPECT_FALSE(tile(panel, 0)->hasRedBack) << "E stayed home";
        for (std::size_t k = 1; k < 4; ++k) EXPECT_TRUE(tile(panel, k)->hasRedBack);
        EXPECT_EQ(hapticKinds(), c.haptics) << "vibration " << c.vibration;
        EXPECT_TRUE(played("word-not-matched.mp3"));
        EXPECT_EQ(foundWords(3), "");
        driver.seconds(0.5);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_FALSE(tile(panel, k)->hasRedBack);
            EXPECT_FALSE(tile(panel, k)->toggled);
        }
        EXPECT_EQ(panel->letters.size(), 4u) << "an invalid word removes nothing";
        scene->removeChild(panel);
    }
}

TEST_F(Puzzle, ANewOtherWordIsRecordedPaysOneCoinAndItsSurplusTileExplodes) {
    GlyphtalePanel::setCoin(10);
    GlyphtalePanel* panel = openPanel(3);
    // Starts from one failed attempt, otherwise the later check for 0 could not tell a reset from
    // a count that was never touched.
    panel->invalidAttempts = 1;
    Letter* t = tile(panel, 3);
    ASSERT_EQ(t->letter, 'T');
    ASSERT_TRUE(t->removable);
    std::vector<engine::Vec2> homes;
    for (const auto& weak : panel->letters) homes.push_back(weak->position());
    engine::LogCapture capture;
    form(panel, "TAX");
    EXPECT_EQ(foundWords(3), "TAX");
    EXPECT_EQ(panel->invalidAttempts, 0);
    EXPECT_EQ(hapticKinds(), std::vector<int>{3});
    EXPECT_TRUE(played("word-matched.mp3"));
    for (std::size_t k = 1; k < 4; ++k) EXPECT_TRUE(tile(panel, k)->hasYellowBack);
    // The tiles count as home as soon as the word is judged, while they are still moving and still
    // yellow. Code that needs them in place cannot rely on toggled alone.
    EXPECT_FALSE(panel->isAnyLetterToggled()) << "cleared at once; the tiles travel home";
    EXPECT_EQ(labelWithText("Already Found"), nullptr);
    driver.seconds(0.8);
    EXPECT_EQ(GlyphtalePanel::getCoin(), 11);
    EXPECT_EQ(panel->coinLabel->text(), "11");
    // Only the address of the T is used from here on, as the tile itself no longer exists.
    EXPECT_FALSE(hasTile(panel, t));
    EXPECT_EQ(panel->letters.size(), 3u);
    EXPECT_TRUE(capture.contains("position found 3 "));
    EXPECT_TRUE(capture.contains("letter container size before 4 "));
    EXPECT_TRUE(capture.contains("letter container size after 3 "));
    EXPECT_EQ(driver.findAll(*engine::NodeSelector::parse("class=Letter")).size(), 3u) << "the T is gone";
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(tile(panel, k)->hasYellowBack);
        // The T was last in the list, so removing it shifts no index and homes[k] still belongs to
        // tile k.
        EXPECT_EQ(tile(panel, k)->position(), homes[k]) << "back home";
    }
    // E, X and A are left, which is just enough for the final word: removing a surplus tile must
    // never make the level unwinnable.
    form(panel, "AXE");
    EXPECT_EQ(foundWords(3), "TAX") << "the final word is never recorded";
}

TEST_F(Puzzle, AnAlreadyFoundWordShowsTheLabelNoCoinAndStillExplodesItsSurplusTile) {
    // Row 4 is level index 3. It is written before the panel opens, so the word counts as found
    // from the start.
    DBGTLevel::updateRow(4, "TAX");  // found in an earlier session
    GlyphtalePanel::setCoin(10);
    GlyphtalePanel* panel = openPanel(3);
    Letter* t = tile(panel, 3);
    form(panel, "TAX");
    engine::Node* label = labelWithText("Already Found");
    ASSERT_NE(label, nullptr);
    // The label stands above the answer row, at 640 + 105.3 + 187.5 = 932.8.
    EXPECT_EQ(label->position(), (engine::Vec2{360, 640 + 54 * s * 1.3f + s * 125}));
    EXPECT_TRUE(tile(panel, 1)->hasYellowBack);
    // The haptic of kind 3 belongs to a newly found word. A repeated one gets the sound and the
    // yellow tiles, but neither haptic nor coin.
    EXPECT_TRUE(hapticKinds().empty());
    EXPECT_TRUE(played("word-matched.mp3"));
    driver.seconds(1);
    EXPECT_EQ(labelWithText("Already Found"), nullptr) << "it fades and goes";
    EXPECT_EQ(GlyphtalePanel::getCoin(), 10);
    EXPECT_EQ(foundWords(3), "TAX");
    EXPECT_FALSE(hasTile(panel, t));
    EXPECT_FALSE(tile(panel, 0)->hasYellowBack);
}

TEST_F(Puzzle, TheCursorComesBackToBoxZeroWhenTheFeedbackIsOver) {
    struct Case {
        const char* word;
        bool foundBefore;
        double reset;
    };
    // An already found word holds the row 0.2 s longer than the other two outcomes, 0.65 s instead
    // of 0.45 s.
    const Case cases[] = {{"XAT", false, 0.45}, {"TAX", false, 0.45}, {"TAX", true, 0.65}};
    for (const Case& c : cases) {
        // The second case stores TAX as found, so each case begins with a fresh store and sets the
        // found state it needs.
        useLevels(puzzletest::fixtureLevels);
        if (c.foundBefore) DBGTLevel::updateRow(4, "TAX");
        GlyphtalePanel* panel = openPanel(3);
        form(panel, c.word);
        // Looks 0.05 s before the reset and 0.05 s after it, at 0.40 and 0.50 s for instance.
        // Until the reset no box blinks and wordPending stays set.
        driver.seconds(c.reset - 0.05);
        EXPECT_EQ(blinking(panel), "000") << c.word << " " << c.foundBefore;
        EXPECT_TRUE(panel->wordPending);
        driver.seconds(0.1);
        EXPECT_EQ(panel->cursor, 0);
        EXPECT_EQ(blinking(panel), "100") << c.word << " " << c.foundBefore;
        EXPECT_FALSE(panel->wordPending);
        scene->removeChild(panel);
    }
}

// --- the blow-up tutorial on level index 2 ---

TEST_F(Puzzle, TheBlowUpTutorialRemovesALetterOnTheFirstWordAndWinsOnTheSecond) {
    struct Case {
        const char* first;
        std::size_t blownUp;  // index in the letter list E T G G
        const char* log;
        const char* second;
    };
    // The first word decides which letter must go so that the other can still be formed. After GET
    // the T goes, which leaves E G G; after EGG the first G goes, which leaves E T G.
    const Case cases[] = {{"GET", 1, "Delete T", "EGG"}, {"EGG", 2, "Delete G", "GET"}};
    for (const Case& c : cases) {
        // Winning the tutorial switches this setting off, so it is switched on again for the
        // second case.
        settings().setBool("blowUpUnusefulLetterKey", true);
        GlyphtalePanel* panel = openPanel(2);
        Letter* doomed = tile(panel, c.blownUp);
        engine::LogCapture capture;
        form(panel, c.first);
        EXPECT_TRUE(capture.contains(c.log)) << c.first;
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(tile(panel, k)->removable, k == c.blownUp) << c.first << " " << k;
        EXPECT_EQ(panel->tutorialWords, std::vector<std::string>{c.first});
        EXPECT_EQ(panel->blowUpWordCount, 1);
        engine::Node* label = labelWithText("Great! You find unuseful letter, blow-up!");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->tag(), GlyphtalePanel::labelTag);
        EXPECT_EQ(label->position(), (engine::Vec2{360, 640 + s * 250}));
        EXPECT_TRUE(capture.contains("blow up label"));
        EXPECT_EQ(foundWords(2), "") << "tutorial words are not recorded";
        driver.seconds(0.8);
        EXPECT_FALSE(hasTile(panel, doomed));
        driver.seconds(2);
        EXPECT_EQ(labelWithText("Great! You find unuseful letter, blow-up!"), nullptr);

        form(panel, c.second);
        // The default passed is true, so the check holds only if false was really stored; a
        // missing key would fail.
        EXPECT_FALSE(settings().getBool("blowUpUnusefulLetterKey", true));
        EXPECT_TRUE(played("word-matched-perfect.mp3"));
        for (const auto& t : panel->letters) EXPECT_TRUE(t->hasGreenBack);
        EXPECT_FALSE(capture.mentions("current level")) << "not the normal final word";
        // The tutorial win is enclosed between 1.1 and 1.3 s. It comes sooner than a normal win,
        // which takes 2.5 s.
        driver.seconds(1.1);
        EXPECT_EQ(GlyphtalePanel::getLevel(), 2);
        driver.seconds(0.2);
        EXPECT_EQ(GlyphtalePanel::getLevel(), 3) << "the level is won after 1.2 s";
        scene->removeChild(panel);
    }
}

// --- the how-to-play and bomb tutorials ---

TEST_F(Puzzle, TheHowToPlayHandGuidesTheTapsTileByTile) {
    settings().setBool("howToPlayTutorialKey", true);
    GlyphtalePanel* panel = openPanel(0);  // L A N D
    // The test supplies the overlay itself, so that it can see the tutorial remove it after the
    // last tap.
    engine::ColorLayer* overlay = engine::ColorLayer::create({238, 232, 170, 255}, panelSize);
    panel->addChild(overlay, 2);
    panel->storyOverlay = overlay;
    panel->loadHowToPlayTutorial();
    ASSERT_TRUE(panel->tutorialHand);
    engine::Sprite* hand = panel->tutorialHand.get();
    const engine::Vec2 l = tile(panel, 0)->position();
    // The hand starts 150 below the tile. With its anchor on the top edge, its position is the
    // fingertip and the picture hangs below it, which is why the tile stays visible.
    EXPECT_EQ(hand->position(), (engine::Vec2{l.x, l.y - s * 100}));
    EXPECT_EQ(hand->anchorPoint(), (engine::Vec2{0.4f, 1.0f}));
    EXPECT_FLOAT_EQ(hand->scale(), s);
    EXPECT_EQ(hand->localZOrder(), 3);
    driver.seconds(0.75);
    EXPECT_NEAR(hand->positionX(), l.x, 1e-3);
    EXPECT_NEAR(hand->positionY(), l.y - tile(panel, 0)->contentSize().height * s * 0.5f, 1e-3)
        << "the fingertip on the tile's lower edge, the tile in sight";

    // The tutorial expects the tile at tutorialIndex, 0 at this point, so a tap on tile 1 must
    // change nothing.
    driver.tap(*tile(panel, 1));
    EXPECT_FALSE(tile(panel, 1)->toggled) << "only the guided tile reacts";
    driver.tap(*tile(panel, 0));
    EXPECT_TRUE(tile(panel, 0)->toggled);
    EXPECT_EQ(panel->tutorialIndex, 1);
    const engine::Vec2 a = tile(panel, 1)->position();
    EXPECT_FLOAT_EQ(hand->positionX(), a.x) << "under the next tile";
    // The wide tolerance allows for the distance the hand has covered since the tap; its x must
    // already be exact.
    EXPECT_NEAR(hand->positionY(), a.y - s * 100, 5) << "one frame into its move up";
    EXPECT_FLOAT_EQ(hand->scale(), s);
    // The index counts the tiles tapped correctly. At 4 no tile is left to guide to, so the hand
    // and the overlay go together.
    for (std::size_t k = 1; k < 4; ++k) driver.tap(*tile(panel, k));
    EXPECT_EQ(panel->tutorialIndex, 4);
    EXPECT_FALSE(panel->tutorialHand);
    EXPECT_FALSE(panel->hasChild(overlay));
    // Asks the panel directly, since a tap through the driver would not show whether the touch was
    // claimed.
    engine::Touch touch(0, tile(panel, 0)->position());
    EXPECT_FALSE(panel->onTouchBegan(touch)) << "no more touches until the story moves on";
}

TEST_F(Puzzle, TheHandNeedsTilesAndBoxes) {
    GlyphtalePanel* panel = openPanel(0);
    // Emptying the list after the panel has opened creates the state the tutorial must refuse: it
    // logs a line and creates no hand.
    panel->letters.clear();
    engine::LogCapture capture;
    panel->loadHowToPlayTutorial();
    EXPECT_TRUE(capture.contains("letter or box not present"));
    EXPECT_FALSE(panel->tutorialHand);
}

TEST_F(Puzzle, TapsOnTilesAreIgnoredDuringTheBombTutorial) {
    settings().setBool("useBombKey", true);
    GlyphtalePanel* panel = openPanel(6);
    driver.tap(*tile(panel, 0));
    EXPECT_FALSE(tile(panel, 0)->toggled);
    EXPECT_EQ(panel->cursor, 0);
}

// --- which level a panel plays ---

TEST_F(Puzzle, AfterTheLastLevelARandomOneIsReplayed) {
    struct Case {
        std::vector<gametest::LevelRow> levels;
        int low, high;
    };
    std::vector<gametest::LevelRow> four(puzzletest::fixtureLevels.begin(), puzzletest::fixtureLevels.begin() + 4);
    // Level 40 lies past the end of both stores. With nine levels the replay picks from index 5 to
    // 8; with four levels index 5 does not exist, so the whole range from 0 to 3 is open.
    const Case cases[] = {{puzzletest::fixtureLevels, 5, 8}, {four, 0, 3}};
    for (const Case& c : cases) {
        useLevels(c.levels);
        GlyphtalePanel::setLevel(40);
        std::set<int> picked;
        for (int k = 0; k < 40; ++k) {
            // The level is picked on creation, so these panels never need to join the scene.
            GlyphtalePanel* panel = GlyphtalePanel::create();
            ASSERT_NE(panel, nullptr);
            EXPECT_GE(panel->levelIndex, c.low);
            EXPECT_LE(panel->levelIndex, c.high);
            EXPECT_EQ(panel->letters.size(), c.levels[static_cast<std::size_t>(panel->levelIndex)].letters.size());
            picked.insert(panel->levelIndex);
        }
        EXPECT_GT(picked.size(), 1u) << "random, not fixed";
        driver.frames(1);
    }
}

TEST_F(Puzzle, AnEmptyLevelStoreShowsAMessageAndNoTiles) {
    useLevels({});
    engine::LogCapture capture;
    GlyphtalePanel* panel = openPanel(3);
    EXPECT_TRUE(capture.contains("DB size 0"));
    EXPECT_NE(labelWithText("No levels found"), nullptr);
    EXPECT_TRUE(panel->letters.empty());
    EXPECT_TRUE(panel->boxes.empty());
    EXPECT_TRUE(driver.findAll(*engine::NodeSelector::parse("class=Letter")).empty());
    EXPECT_NE(driver.find("image=Images/Glyphtale/Button/btn-pause.png"), nullptr) << "the way home stays open";
    // Taps where tiles and boxes would be, then lets 12 s pass, so that both the touch handling
    // and anything timed run with empty lists.
    driver.tap({360, 300});
    driver.tap({360, 900});
    driver.seconds(12);
    EXPECT_TRUE(scene->hasChild(panel));
}

// --- hand-over ---

TEST_F(Puzzle, RemovingThePanelOpensExactlyOneFreshPanel) {
    GameHud* hud = GameHud::create();
    scene->addChild(hud);
    driver.frames(2);
    GlyphtalePanel::setLevel(3);
    hud->loadStorePanel(GameHud::puzzlePanelCode);
    // Reads the children anew on each call, because every removal below may change them.
    auto panels = [&] {
        std::vector<GlyphtalePanel*> found;
        for (engine::Node* child : hud->children())
            if (auto* p = dynamic_cast<GlyphtalePanel*>(child)) found.push_back(p);
        return found;
    };
    ASSERT_EQ(panels().size(), 1u);
    GlyphtalePanel* old = panels().front();
    EXPECT_EQ(old->localZOrder(), 6);
    EXPECT_EQ(old->name(), "GlyphtalePanel");
    engine::Weak<GlyphtalePanel> weakOld = old;
    // The successor is opened within this call; no frame has to pass before it is there.
    old->removeFromParent(true);
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_NE(panels().front(), old);
    EXPECT_EQ(GlyphtalePanel::sharedManager(), panels().front());
    // The old panel is out of the tree but not yet destroyed, so this call is still allowed. Keep
    // it before the frames below, after which the pointer is dead, as weakOld shows.
    old->removeFromParent(true);
    EXPECT_EQ(panels().size(), 1u) << "a panel already gone opens nothing";
    driver.frames(2);
    EXPECT_FALSE(weakOld);
}

}  // namespace
