// The table view: which cells exist, where they stand, their reuse, and taps on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/HeadlessFixture.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/TableView.h"

namespace engine {
namespace {

// A list whose cells are 450 wide and `heights` tall (300 each unless set), recording what
// the table asks and reports.
struct Cards : TableViewDataSource, TableViewDelegate {
    int count = 20;
    // When set, this needs at least `count` entries, because it is indexed without a check.
    std::vector<float> heights;
    // Grows only when the table had no cell to hand back, so its size tells new cells from reused
    // ones.
    std::vector<TableViewCell*> made;
    std::vector<std::string> events;

    int tableCellCount(TableView*) override { return count; }
    Size tableCellSize(TableView*) override { return {450, 300}; }
    Size tableCellSizeAt(TableView* table, int index) override {
        if (heights.empty()) return tableCellSize(table);
        return {450, heights[static_cast<std::size_t>(index)]};
    }
    TableViewCell* tableCellAt(TableView* table, int index) override {
        // The table is asked for a used cell first, and a null answer means that none is waiting.
        // The index is not needed here: the table numbers the cell itself.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            made.push_back(cell);
        }
        return cell;
    }
    void tableCellTapped(TableView*, TableViewCell* cell) override { note("tapped", cell); }
    void tableCellHighlighted(TableView*, TableViewCell* cell) override { note("highlighted", cell); }
    void tableCellUnhighlighted(TableView*, TableViewCell* cell) override { note("unhighlighted", cell); }
    void tableCellRecycling(TableView*, TableViewCell* cell) override { note("recycling", cell); }
    void note(const std::string& what, TableViewCell* cell) {
        // The index is read during the callback, so a recycled cell must still carry its old
        // number when the table reports it.
        events.push_back(what + " " + std::to_string(cell->index()));
    }
};

// A 450×1000 table at (100, 100).
class TableViewCells : public testing::HeadlessTest {
protected:
    TableViewCells() {
        table = TableView::create(&cards, {450, 1000});
        table->setDelegate(&cards);
        table->setPosition(100, 100);
        scene->addChild(table);
    }
    ~TableViewCells() override {
        // The cards are destroyed before the base fixture and its scene, where the table lives.
        // Without this the table would be left pointing at a source and delegate that are gone.
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }

    // Indexes of the cells in the container, in index order.
    std::vector<int> shownIndexes() const {
        std::vector<int> out;
        for (Node* child : table->container()->children())
            if (auto* cell = dynamic_cast<TableViewCell*>(child)) out.push_back(cell->index());
        // The container's child order is not part of what is tested, and recycling may shuffle it,
        // so the indexes are sorted before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    // All phases use the same touch number, so a began, its moves and its end belong to one
    // finger.
    void touch(TouchPhase phase, Vec2 point) { runtime.events().dispatchTouch(phase, 1, point); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) runtime.director().frame(1.0 / 60);
    }

    Cards cards;
    TableView* table = nullptr;
};

using Indexes = std::vector<int>;

TEST_F(TableViewCells, OnlyTheCellsInViewExistAndCellZeroIsAtTheBottomUnlessTopDown) {
    struct Case {
        TableFillOrder order;
        Indexes atStart;   // after loading, the top of the list shows
        float cellZeroY;   // in the container
        Indexes atBottom;  // scrolled to the bottom
    };
    // Twenty cells of 300 make 6000, and the view shows 1000 of it. After loading it covers 5000
    // to 6000 of the container, which cell 16 (4800 to 5100) enters from below. Top-down, cell 0
    // stands at 6000 - 300 = 5700.
    for (const Case& c : {Case{TableFillOrder::BottomUp, {16, 17, 18, 19}, 0, {0, 1, 2, 3}},
                          Case{TableFillOrder::TopDown, {0, 1, 2, 3}, 5700, {16, 17, 18, 19}}}) {
        SCOPED_TRACE(static_cast<int>(c.order));
        table->setFillOrder(c.order);
        table->reloadData();
        EXPECT_EQ(table->container()->contentSize(), (Size{450, 6000}));
        EXPECT_EQ(shownIndexes(), c.atStart);
        EXPECT_EQ(table->cellOrigin(0), (Vec2{0, c.cellZeroY}));
        // Offset 0 puts the container's lower edge on the view's, whichever way the cells are
        // filled.
        table->setContentOffset({0, 0});
        EXPECT_EQ(shownIndexes(), c.atBottom);
        for (int i : shownIndexes()) EXPECT_EQ(table->cellAtIndex(i)->position(), table->cellOrigin(i));
    }
    // Bottom-up, the bottom of the view shows cell 0.
    table->setFillOrder(TableFillOrder::BottomUp);
    table->reloadData();
    table->setContentOffset({0, 0});
    // The point is in world coordinates: y = 101 is one unit above the table's lower edge at 100.
    EXPECT_EQ(table->indexAt({300, 101}), 0);
    EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace({0, 0}), (Vec2{100, 100}));
}

TEST_F(TableViewCells, ScrollingRecyclesCellsAndTheDataSourceGetsTheSameObjectsBack) {
    table->reloadData();
    ASSERT_EQ(cards.made.size(), 4u);
    // The first four cells are remembered before any scrolling, to be compared with those in use
    // at the end.
    const std::set<TableViewCell*> original(cards.made.begin(), cards.made.end());
    // One cell height at a time from the top to the bottom: one cell leaves, one comes.
    for (int step = 1; step <= 16; ++step) {
        // This has to be fetched before the offset changes, since afterwards the index no longer
        // has a cell.
        TableViewCell* leaving = table->cellAtIndex(20 - step);
        // Step 1 gives -4700, so the view covers 4700 to 5700: cell 15 comes in, and cell 19,
        // which starts at exactly 5700, goes. Touching the edge does not count as being in view.
        table->setContentOffset({0, -5000.0f + 300.0f * step});
        TableViewCell* coming = table->cellAtIndex(16 - step);
        // The pointers match only if the table takes back the leaving cell before it asks for the
        // new one; the other order would make a fifth cell.
        ASSERT_EQ(coming, leaving) << "step " << step;
        EXPECT_EQ(shownIndexes(), (Indexes{16 - step, 17 - step, 18 - step, 19 - step}));
    }
    EXPECT_EQ(cards.made.size(), 4u);
    for (int i : shownIndexes()) EXPECT_TRUE(original.count(table->cellAtIndex(i)));
    // One cell is recycled at each of the sixteen steps. The search for "recycling" at position 0
    // picks those entries out of the other events.
    EXPECT_EQ(std::count_if(cards.events.begin(), cards.events.end(),
                            [](const std::string& e) { return e.rfind("recycling", 0) == 0; }),
              16);
    // Half a cell off the grid, five cells overlap the view.
    table->setContentOffset({0, -250});
    // The view covers 250 to 1250, which catches the top of cell 0 and the bottom of cell 4. All
    // four existing cells are still in use, so a fifth has to be made.
    EXPECT_EQ(shownIndexes(), (Indexes{0, 1, 2, 3, 4}));
    EXPECT_EQ(cards.made.size(), 5u);
}

TEST_F(TableViewCells, CellsTakeTheirOwnSizes) {
    cards.count = 5;
    cards.heights = {100, 200, 300, 400, 500};
    // A view of 450 is shorter than the tallest cell, so a single cell can fill it.
    table->setViewSize({450, 450});
    table->reloadData();
    EXPECT_EQ(table->container()->contentSize().height, 1500);
    // Each origin is the sum of the heights below it: cell 3 starts at 100 + 200 + 300 = 600.
    const float bottoms[] = {0, 100, 300, 600, 1000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table->cellOrigin(i), (Vec2{0, bottoms[i]}));

    struct Case {
        float offset;
        Indexes shown;
    };
    // Offsets run from -1050 (the top shows) to 0 (the bottom shows).
    for (const Case& c : {Case{-1050, {4}}, Case{-700, {3, 4}}, Case{-300, {2, 3}}, Case{0, {0, 1, 2}}}) {
        SCOPED_TRACE(c.offset);
        table->setContentOffset({0, c.offset});
        EXPECT_EQ(shownIndexes(), c.shown);
    }
    // At offset 0, the view's y = 100 + 350 is inside cell 2 (300 to 600).
    EXPECT_EQ(table->indexAt({300, 450}), 2);
}

TEST_F(TableViewCells, ATouchLiftedWithoutDraggingTapsTheCellUnderIt) {
    table->reloadData();
    table->setContentOffset({0, 0});  // cell k covers world y from 100 + 300k
    struct Case {
        std::vector<Vec2> moves;
        std::vector<std::string> events;
    };
    // Cell 1 covers world y from 400 to 700, so the touch begins well inside it.
    const Vec2 onCellOne{300, 500};
    // A move of about 4.5 units still counts as a tap. Sinking by 60 is a drag: the highlight is
    // taken back and no tap follows.
    for (const Case& c : {Case{{}, {"highlighted 1", "unhighlighted 1", "tapped 1"}},
                          Case{{{302, 504}}, {"highlighted 1", "unhighlighted 1", "tapped 1"}},
                          Case{{{300, 480}, {300, 440}}, {"highlighted 1", "unhighlighted 1"}}}) {
        SCOPED_TRACE(c.moves.size());
        // The dragging case scrolls the table, so each case starts again from the bottom.
        table->setContentOffset({0, 0});
        cards.events.clear();
        touch(TouchPhase::Began, onCellOne);
        Vec2 at = onCellOne;
        // The assignment inside the call keeps the last position, where the finger is then lifted.
        for (Vec2 move : c.moves) touch(TouchPhase::Moved, at = move);
        frames(1);
        touch(TouchPhase::Ended, at);
        EXPECT_EQ(cards.events, c.events);
        // Two seconds pass so that movement left over from a drag does not run into the next case.
        frames(120);
    }
}

TEST_F(TableViewCells, ADataSourceThatIsANodeIsForgottenWhenItIsGone) {
    struct NodeCards : Node, TableViewDataSource, TableViewDelegate {
        // Three cells of 300 are shorter than the view, so all of them are shown at once.
        int tableCellCount(TableView*) override { return 3; }
        Size tableCellSize(TableView*) override { return {450, 300}; }
        TableViewCell* tableCellAt(TableView* table, int) override {
            TableViewCell* cell = table->dequeueCell();
            return cell ? cell : TableViewCell::create();
        }
    };
    auto* owner = new NodeCards();
    table->setDataSource(owner);
    table->setDelegate(owner);
    table->reloadData();
    EXPECT_EQ(shownIndexes(), (Indexes{0, 1, 2}));
    // This drops the only reference and destroys the node. The table is not told by the caller, so
    // it has to notice for itself and clear both pointers.
    owner->release();
    EXPECT_EQ(table->dataSource(), nullptr);
    EXPECT_EQ(table->delegate(), nullptr);
    // A touch and a reload are what would use the old pointers; without a source the reload leaves
    // no cells.
    touch(TouchPhase::Began, {300, 200});
    touch(TouchPhase::Ended, {300, 200});
    table->reloadData();
    EXPECT_TRUE(shownIndexes().empty());
}

}  // namespace
}  // namespace engine
