// PanelView: the panel read as the player sees it while a level is played — tiles at home and in
// the row, the judging of a filled row, the letters given in the boxes, the level's lists — and
// a view that outlives its panel.
#include <gtest/gtest.h>

#include "game/puzzle/PanelView.h"
#include "game/puzzle/PuzzleFixture.h"

namespace {

class View : public puzzletest::PuzzleTest {};

TEST_F(View, FollowsAWordFromTheFirstTileToTheWin) {
    GlyphtalePanel* panel = openPanel(3);  // EXAT: final AXE, T is surplus
    const PanelView view = PanelView::running();
    ASSERT_TRUE(view.isRunning());
    EXPECT_TRUE(view == PanelView(panel));
    EXPECT_EQ(view.levelIndex(), 3);
    EXPECT_FALSE(view.playsOpeningStory());
    EXPECT_EQ(view.finalWords(3), std::vector<std::string>{"AXE"});
    EXPECT_EQ(view.otherWords(3), (std::vector<std::string>{"TAX", "EAT", "TEA", "ATE"}));
    EXPECT_TRUE(view.finalWords(99).empty());
    EXPECT_TRUE(view.finalWords(-1).empty());
    EXPECT_EQ(view.rowLength(), 3u);
    EXPECT_TRUE(view.isRowShown());
    EXPECT_EQ(view.tiles().size(), 4u);
    EXPECT_EQ(view.tilesAtHome().size(), 4u);

    form(panel, "AX");
    EXPECT_EQ(view.tiles().size(), 4u);
    EXPECT_EQ(view.tilesAtHome().size(), 2u) << "two tiles stand in the row";
    EXPECT_FALSE(view.isJudging());
    form(panel, "E");
    EXPECT_TRUE(view.isJudging()) << "a filled row is judged";
    EXPECT_FALSE(view.isWon()) << "the win comes after the feedback";
    driver.seconds(4);
    EXPECT_TRUE(view.isWon());
}

TEST_F(View, ShowsTheLettersGivenInTheBoxes) {
    openPanel(5);  // THINK, its first two letters given
    const PanelView view = PanelView::running();
    EXPECT_EQ(view.revealedCount(), 2);
    using Shown = std::pair<std::size_t, char>;
    EXPECT_EQ(view.revealedLetters(), (std::vector<Shown>{{0, 'T'}, {1, 'H'}}));
}

TEST_F(View, AViewOfAPanelThatIsGoneAnswersEmpty) {
    GlyphtalePanel* panel = openPanel(3);
    const PanelView view = PanelView::running();
    scene->removeChild(panel);
    driver.frames(1);
    EXPECT_FALSE(PanelView::running().exists());
    ASSERT_FALSE(view.exists()) << "the panel has been destroyed";
    EXPECT_FALSE(view.isRunning());
    EXPECT_TRUE(view.tiles().empty());
    EXPECT_EQ(view.rowLength(), 0u);
    EXPECT_FALSE(view.isRowShown());
    EXPECT_EQ(view.pauseButton(), nullptr);
    EXPECT_TRUE(view.finalWords(3).empty());
}

}  // namespace
