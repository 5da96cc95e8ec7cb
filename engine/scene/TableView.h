// TableView: a scroll view that shows a long list of cells from a data source, keeping only
// the cells on screen and recycling the ones scrolled away for the data source to reuse.
#pragma once

#include <deque>
#include <vector>

#include "engine/scene/ScrollView.h"

namespace engine {

class TableView;

// One entry of a table; its index is the position it shows, -1 while it waits for reuse.
class TableViewCell : public Node {
public:
    static TableViewCell* create();

    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

private:
    int index_ = -1;
};

// Where the cells come from.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int tableCellCount(TableView* table) = 0;
    // The size of every cell, unless `tableCellSizeAt` says otherwise for an index.
    virtual Size tableCellSize(TableView* table) = 0;
    virtual Size tableCellSizeAt(TableView* table, int index) { return tableCellSize(table); }
    // The cell to show at `index`: one from `dequeueCell()` or a new one; null shows nothing.
    virtual TableViewCell* tableCellAt(TableView* table, int index) = 0;
};

// What a table reports besides scrolling; every callback does nothing by default.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A touch lifted on the cell without dragging.
    virtual void tableCellTapped(TableView* table, TableViewCell* cell) {}
    // A touch came down on the cell, and left it again (lifted or turned into a drag).
    virtual void tableCellHighlighted(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlighted(TableView* table, TableViewCell* cell) {}
    // The cell scrolled out of sight and goes to the reuse queue.
    virtual void tableCellRecycling(TableView* table, TableViewCell* cell) {}
};

// Vertical lists put cell 0 at the bottom of the content by default.
enum class TableFillOrder { BottomUp, TopDown };

class TableView : public ScrollView {
public:
    // A vertical table; its cells appear on `reloadData`.
    static TableView* create(TableViewDataSource* dataSource, Size viewSize);
    bool init(TableViewDataSource* dataSource, Size viewSize);

    TableViewDataSource* dataSource() const { return dataSource_.get(); }
    void setDataSource(TableViewDataSource* dataSource) { dataSource_.reset(dataSource); }
    // The delegate given to `setDelegate`, when it is a table delegate.
    TableViewDelegate* tableDelegate() const { return dynamic_cast<TableViewDelegate*>(delegate()); }

    TableFillOrder fillOrder() const { return fillOrder_; }
    // Takes effect at the next `reloadData`.
    void setFillOrder(TableFillOrder order) { fillOrder_ = order; }

    // Asks the data source again for the count, the sizes and the visible cells, and shows
    // the start of the list: the top of a vertical table, the left of a horizontal one.
    // Horizontal tables run left to right; any other direction lays the cells out vertically.
    // The direction and fill order are read here, so set them before.
    void reloadData();
    // A recycled cell, or null when the reuse queue is empty. It is autoreleased like a new one.
    TableViewCell* dequeueCell();
    // The cell on show at `index`, or null.
    TableViewCell* cellAtIndex(int index) const;
    int cellCount() const { return static_cast<int>(starts_.size()) - 1; }
    // The cell's place in the container (its origin), and the index under a world point (-1: none).
    Vec2 cellOrigin(int index) const;
    int indexAt(Vec2 world) const;

protected:
    void layoutChanged() override;
    void pressBegan(Vec2 world) override;
    void pressBecameDrag() override;
    void pressEnded(Vec2 world) override;
    void pressCancelled() override;

private:
    bool horizontal() const { return direction() == ScrollDirection::Horizontal; }
    // Position along the list (from cell 0's start) of a container coordinate, and back.
    float alongList(float containerCoordinate) const;
    void recycle(TableViewCell* cell);
    void refreshCells();
    void releasePress();

    InterfaceRef<TableViewDataSource> dataSource_;
    TableFillOrder fillOrder_ = TableFillOrder::BottomUp;
    // Where each cell starts along the list; the last entry is the list's length.
    std::vector<float> starts_{0};
    std::vector<Strong<TableViewCell>> shown_;
    std::deque<Strong<TableViewCell>> reuse_;
    Weak<TableViewCell> pressed_;
    bool refreshing_ = false;
};

}  // namespace engine
