// The level selection: 130 cells on 15 pages, which cells are unlocked, a tap that replays a
// level in a fresh puzzle, locked cells and drags that select nothing, the strip's margins.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "game/menus/GTPausePanel.h"
#include "game/menus/LevelContainer.h"
#include "game/menus/MenusFixture.h"

namespace {

using namespace menustest;

// Opens the level selection over a puzzle and a pause panel, then reads its cells or sends touches
// to them, and checks the stored level and which panels are left. P is the size of a page on
// screen and the distance from one page to the next. Cells are numbered from 1 here but indexed
// from 0 in the list, and cell n replays level n + 2. A cell must be scrolled into view before it
// can be tapped.
const float P = 495 * deviceScale;

class LevelSelection : public MenusTest {
protected:
    // The level selection as the pause panel opens it, over a puzzle and the pause panel.
    LevelContainer* openFromPause(int maxCompleted, int current) {
        // Stored before any panel is created, so that the cells are built from this progress.
        progress(maxCompleted, current);
        puzzle = openPuzzle();
        pause = GTPausePanel::create();
        hud->addChild(pause, 6);
        LevelContainer* levels = LevelContainer::create();
        hud->addChild(levels, 6);
        driver.frames(1);
        return levels;
    }
    // Takes the number from 1. at() throws for a number outside the list, 0 included, instead of
    // reading beyond it.
    static ScrollableButton* cell(LevelContainer* levels, int number) {
        return levels->cells.at(static_cast<std::size_t>(number - 1)).get();
    }
    // Scrolls so that the page of a cell is the one on screen.
    static void showPageOf(LevelContainer* levels, int number) {
        // Nine cells to a page: cell 9 is on page 0 and cell 10 on page 1. Cell 20 gives 19 / 9 =
        // 2, an offset of -2 P; the offset is negative because the content moves left.
        const int page = (number - 1) / 9;
        levels->scrollView->setContentOffset({-P * static_cast<float>(page), 0});
    }

    // A strong reference keeps the panel alive after the hud drops it. Otherwise a fresh panel
    // could get the same address, and the check that the old one is gone would fail.
    engine::Strong<GlyphtalePanel> puzzle;
    GTPausePanel* pause = nullptr;
};

TEST_F(LevelSelection, HoldsOneHundredAndThirtyCellsOnFifteenPages) {
    engine::LogCapture log;
    LevelContainer* levels = openFromPause(3, 3);
    ASSERT_EQ(levels->cells.size(), 130u);
    engine::Node* content = levels->scrollView->container();
    std::vector<engine::Node*> pages;
    // Pages are recognised by their background picture, so other children of the strip are not
    // counted.
    for (engine::Node* child : content->children())
        if (child->imagePath() == "Images/Glyphtale/LVContainer/market-bg.png") pages.push_back(child);
    ASSERT_EQ(pages.size(), 15u);

    std::set<int> tags;
    for (std::size_t j = 0; j < levels->cells.size(); ++j) {
        ScrollableButton* c = levels->cells[j].get();
        ASSERT_NE(c, nullptr);
        tags.insert(c->tag());
        // Cells fill the pages in order: the last one has j = 129, and 129 / 9 = 14 is the
        // fifteenth page.
        EXPECT_EQ(c->parent(), pages[j / 9]) << "cell " << j + 1;
        ASSERT_NE(c->childByTag(LevelContainer::numberSpriteTag), nullptr);
        EXPECT_TRUE(log.contains("PNG No " + std::to_string(j + 1)));
    }
    // A set drops duplicates, so 130 entries prove that no two cells share a tag.
    EXPECT_EQ(tags.size(), 130u);
    EXPECT_EQ(*tags.rbegin(), 129);

    // Page 15: three cells in its first row and one in its second, then nothing.
    std::vector<engine::Vec2> last;
    for (engine::Node* child : pages.back()->children()) last.push_back(child->position());
    // In the page's own unscaled units, with y upwards: top is 397.5 and left is 97.5, and
    // neighbouring cells are 145 apart.
    const float top = 495 - 25 - 72.5f, left = 25 + 72.5f;
    // Fourteen full pages hold 126 cells, which leaves four. Comparing the whole list also fails
    // on an extra child.
    EXPECT_EQ(last, (std::vector<engine::Vec2>{{left, top}, {left + 145, top}, {left + 290, top}, {left, top - 145}}));
}

TEST_F(LevelSelection, TheStripCentresThePageOnScreenWithEqualMargins) {
    LevelContainer* levels = openFromPause(3, 3);
    engine::ScrollView* view = levels->scrollView.get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->viewSize(), (engine::Size{W, P}));
    EXPECT_EQ(view->position(), (engine::Vec2{0, H * 0.5f - 220 * deviceScale}));
    EXPECT_EQ(view->direction(), engine::ScrollDirection::Horizontal);
    EXPECT_TRUE(view->bounces());
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_EQ(view->localZOrder(), 10);
    // Fifteen pages of P and a margin of (W - P) / 2 at each end add up to W + 14 P.
    EXPECT_NEAR(view->container()->contentSize().width, W + 14 * P, 0.01f);
    auto centreX = [&](int page) {
        // Measures the page through the parent of its first cell; for page 14 that is cell 127.
        return engine::HeadlessDriver::worldBounds(*cell(levels, page * 9 + 1)->parent()).center().x;
    };
    EXPECT_NEAR(centreX(0), W * 0.5f, 0.01f) << "page 1 is centred";
    // The smallest offset is the far end of the strip: W - (W + 14 P) = -14 P, exactly fourteen
    // pages along.
    view->setContentOffset(view->minContentOffset());
    EXPECT_NEAR(centreX(14), W * 0.5f, 0.01f) << "scrolled to the end, page 15 is centred";
}

TEST_F(LevelSelection, CellsUpToTheMaximumLessThreeAreUnlocked) {
    struct Case {
        int maxCompleted;
        int lastUnlocked;
    };
    // Counted from 1, the last unlocked cell is the maximum less 2: 50 unlocks up to cell 48,
    // whose index from 0 is 47, the maximum less three. 132 is the lowest maximum that unlocks all
    // 130.
    for (const Case c : {Case{3, 1}, Case{50, 48}, Case{132, 130}}) {
        LevelContainer* levels = openFromPause(c.maxCompleted, c.maxCompleted);
        for (int n = 1; n <= 130; ++n) {
            ScrollableButton* b = cell(levels, n);
            auto* number = static_cast<engine::Sprite*>(b->childByTag(LevelContainer::numberSpriteTag));
            const bool unlocked = n <= c.lastUnlocked;
            EXPECT_EQ(b->name(), unlocked ? "YES" : "NO") << "max " << c.maxCompleted << " cell " << n;
            EXPECT_EQ(number->program(), unlocked ? engine::DrawProgram::Normal : engine::DrawProgram::GreyScale)
                << "max " << c.maxCompleted << " cell " << n;
            EXPECT_FLOAT_EQ(number->scale(), unlocked ? 0.9f : 0.7f);
        }
        // The next case opens its own three panels, so these must not stay in the hud.
        hud->removeAllChildren(true);
    }
}

TEST_F(LevelSelection, AfterTheOpeningStoryCellOneReplaysLevelThreeInAFreshPuzzle) {
    LevelContainer* levels = openFromPause(3, 3);
    driver.tap(*cell(levels, 1)->getImage());
    driver.frames(1);

    // Cell 1 stands for level 3, the level already stored, so the emptied hud and the new panel
    // are what show that the tap worked.
    EXPECT_EQ(GlyphtalePanel::getLevel(), 3);
    EXPECT_FALSE(hud->hasChild(levels));
    EXPECT_FALSE(hud->hasChild(pause));
    EXPECT_FALSE(hud->hasChild(puzzle.get()));
    ASSERT_EQ(hud->children().size(), 1u) << "only the fresh puzzle panel";
    EXPECT_NE(dynamic_cast<GlyphtalePanel*>(hud->children().front()), nullptr);
}

TEST_F(LevelSelection, ReplayingStoresTheLevelAndKeepsTheMaximum) {
    LevelContainer* levels = openFromPause(50, 50);
    // Cell 20 is on the third page, so the tap would miss it without this scroll.
    showPageOf(levels, 20);
    driver.tap(*cell(levels, 20)->getImage());
    EXPECT_EQ(GlyphtalePanel::getLevel(), 22);
    // Only the current level moves back on a replay; lowering the maximum would lock cells again.
    EXPECT_EQ(GlyphtalePanel::getMaxCompletedLevel(), 50);
}

TEST_F(LevelSelection, ALockedCellIgnoresTaps) {
    LevelContainer* levels = openFromPause(50, 50);
    // With a maximum of 50 the cells are open up to 48, so 49 is the first locked one.
    showPageOf(levels, 49);
    driver.tap(*cell(levels, 49)->getImage());
    // The tap is still noted here for a locked cell, so this field alone does not mean that a
    // level was started.
    EXPECT_EQ(levels->selectedCell, 49);
    EXPECT_EQ(GlyphtalePanel::getLevel(), 50);
    EXPECT_TRUE(hud->hasChild(levels));
    // The puzzle, the pause panel and the level selection are all still there.
    EXPECT_EQ(hud->children().size(), 3u);
}

TEST_F(LevelSelection, ADragAcrossCellsScrollsWithoutSelecting) {
    LevelContainer* levels = openFromPause(50, 50);
    // An unlocked cell, so a release taken for a tap would store level 4 and be noticed below.
    ScrollableButton* start = cell(levels, 2);
    engine::Vec2 at = engine::HeadlessDriver::worldBounds(*start->getImage()).center();
    const float before = levels->scrollView->contentOffset().x;
    driver.touchBegan(at);
    driver.frames(1);
    EXPECT_EQ(start->getImage()->color(), engine::colors::grey) << "pressed";
    // Six steps of 40 move the finger 240 to the left, with a frame after each so that the drag is
    // handled bit by bit.
    for (int step = 1; step <= 6; ++step) {
        driver.touchMoved({at.x - 40.0f * static_cast<float>(step), at.y});
        driver.frames(1);
    }
    EXPECT_EQ(start->getImage()->color(), engine::colors::white) << "the drag gave the press up";
    driver.touchEnded({at.x - 240, at.y});
    driver.frames(1);

    // Asks for more than 200 of the 240, so the strip need not follow the finger to the last unit.
    EXPECT_LT(levels->scrollView->contentOffset().x, before - 200);
    EXPECT_EQ(GlyphtalePanel::getLevel(), 50);
    EXPECT_TRUE(hud->hasChild(levels));
    // The pressed state is asked of the class and not of one button, so a press left behind by the
    // drag would show here whichever cell held it.
    EXPECT_FALSE(ScrollableButton::isAnyButtonPressed());
}

}  // namespace
