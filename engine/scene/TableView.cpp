// TableView.cpp: cell layout along the list, showing and recycling cells, taps on cells.
#include "engine/scene/TableView.h"

#include <algorithm>

namespace engine {

// Lays cells out along a scrolling list and keeps nodes only for those in view. reloadData turns
// the source's sizes into running start positions, and refreshCells compares these with the scroll
// offset, recycling cells that left and asking the source for those that entered. Recycled cells
// wait in a queue until the source takes them back through dequeueCell. Presses are tracked
// separately and end in a tap only if the same cell is still shown under the finger.
TableViewCell* TableViewCell::create() { return createObject<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    return createObject<TableView>(dataSource, viewSize);
}

bool TableView::init(TableViewDataSource* dataSource, Size viewSize) {
    dataSource_.reset(dataSource);
    if (!ScrollView::init(viewSize, nullptr)) return false;
    setDirection(ScrollDirection::Vertical);
    return true;
}

void TableView::reloadData() {
    Strong<TableView> keep(this);
    releasePress();
    // A copy, because recycle erases from shown_ while this loop runs.
    std::vector<Strong<TableViewCell>> previous = shown_;
    for (const auto& cell : previous) recycle(cell.get());

    TableViewDataSource* source = dataSource();
    int count = source ? std::max(0, source->tableCellCount(this)) : 0;
    starts_.assign(1, 0);
    for (int i = 0; i < count; ++i) {
        Size size = source->tableCellSizeAt(this, i);
        // Sizes 40, 60 and 50 give starts 0, 40, 100, 150: one entry more than there are cells.
        // Negative sizes count as zero, which keeps the list ascending for the binary searches.
        starts_.push_back(starts_.back() + std::max(0.0f, horizontal() ? size.width : size.height));
    }
    float length = starts_.back();
    Size view = viewSize();
    container()->setContentSize(horizontal() ? Size{length, view.height} : Size{view.width, length});
    setContentOffset(horizontal() ? Vec2{0, 0} : Vec2{0, minContentOffset().y});
    refreshCells();
}

TableViewCell* TableView::dequeueCell() {
    if (reuse_.empty()) return nullptr;
    Strong<TableViewCell> cell = reuse_.front();
    reuse_.pop_front();
    // The retain and autorelease pair keeps the cell alive for the caller once the queue's
    // reference and the local one are gone.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(int index) const {
    for (const auto& cell : shown_)
        if (cell->index() == index) return cell.get();
    return nullptr;
}

float TableView::alongList(float containerCoordinate) const {
    if (horizontal() || fillOrder_ == TableFillOrder::BottomUp) return containerCoordinate;
    // Top-down lists run against the container's y axis: with a length of 150, y = 110 is 40 along
    // the list. The same subtraction converts back.
    return starts_.back() - containerCoordinate;
}

Vec2 TableView::cellOrigin(int index) const {
    if (index < 0 || index >= cellCount()) return {};
    auto i = static_cast<std::size_t>(index);
    if (horizontal()) return {starts_[i], 0};
    if (fillOrder_ == TableFillOrder::BottomUp) return {0, starts_[i]};
    // A cell's origin is its lower edge, so the end of the cell is subtracted, not its start. With
    // starts 0, 40, 100, 150, cell 0 sits at y = 110.
    return {0, starts_.back() - starts_[i + 1]};
}

int TableView::indexAt(Vec2 world) const {
    if (cellCount() == 0) return -1;
    Vec2 local = container()->convertToNodeSpace(world);
    float along = alongList(horizontal() ? local.x : local.y);
    if (along < 0 || along >= starts_.back()) return -1;
    // Finds the first start beyond the point; the cell before it holds the point. A point exactly
    // on a boundary belongs to the cell that starts there.
    auto after = std::upper_bound(starts_.begin(), starts_.end(), along);
    return std::clamp(static_cast<int>(after - starts_.begin()) - 1, 0, cellCount() - 1);
}

void TableView::layoutChanged() { refreshCells(); }

void TableView::refreshCells() {
    // The source and delegate callbacks below may scroll the table and come back here; the flag
    // stops a nested pass from changing shown_ under this one.
    if (refreshing_ || !container()) return;
    refreshing_ = true;
    Strong<TableView> keep(this);

    // The stretch of the list inside the view.
    Vec2 offset = contentOffset();
    float scale = horizontal() ? container()->scaleX() : container()->scaleY();
    float viewLength = horizontal() ? viewSize().width : viewSize().height;
    float position = horizontal() ? offset.x : offset.y;
    int first = 0, last = 0;
    if (scale > 0 && cellCount() > 0) {
        float a = alongList(-position / scale), b = alongList((viewLength - position) / scale);
        // A top-down list reverses the two ends, so they are put in order before searching.
        float lo = std::min(a, b), hi = std::max(a, b);
        auto begin = starts_.begin();
        // The range is first up to but not including last. With starts 0, 40, 100, 150 and a view
        // from 50 to 100, first is 1 and last is 2: cells that merely touch an edge stay out.
        first = static_cast<int>(std::upper_bound(begin + 1, starts_.end(), lo) - (begin + 1));
        last = static_cast<int>(std::lower_bound(begin, begin + cellCount(), hi) - begin);
    }

    std::vector<Strong<TableViewCell>> current = shown_;
    for (const auto& cell : current)
        if (cell->index() < first || cell->index() >= last) recycle(cell.get());

    for (int i = first; i < last; ++i) {
        // Fetched anew for each cell, since a callback may have changed the source.
        TableViewDataSource* source = dataSource();
        if (!source) break;
        if (cellAtIndex(i)) continue;
        Strong<TableViewCell> cell = source->tableCellAt(this, i);
        if (!cell) continue;
        // A cell handed out again without going through the queue leaves its old place.
        std::erase_if(shown_, [&](const Strong<TableViewCell>& c) { return c.get() == cell.get(); });
        std::erase_if(reuse_, [&](const Strong<TableViewCell>& c) { return c.get() == cell.get(); });
        cell->setIndex(i);
        cell->setPosition(cellOrigin(i));
        if (cell->parent() != container()) {
            if (cell->parent()) cell->removeFromParent(false);
            container()->addChild(cell.get());
        }
        // Inserting before the first higher index keeps shown_ in list order.
        auto at = std::find_if(shown_.begin(), shown_.end(), [i](const auto& c) { return c->index() > i; });
        shown_.insert(at, cell);
    }
    refreshing_ = false;
}

void TableView::recycle(TableViewCell* cell) {
    Strong<TableViewCell> keep(cell);
    std::erase_if(shown_, [cell](const Strong<TableViewCell>& c) { return c.get() == cell; });
    // The highlight ends before the delegate hears of the recycling, and the index is cleared only
    // afterwards, so both callbacks can still read which entry the cell showed.
    if (pressed_ == cell) releasePress();
    if (TableViewDelegate* d = tableDelegate()) d->tableCellRecycling(this, cell);
    cell->removeFromParent(true);
    cell->setIndex(-1);
    reuse_.push_back(keep);
}

void TableView::pressBegan(Vec2 world) {
    releasePress();
    TableViewCell* cell = cellAtIndex(indexAt(world));
    if (!cell) return;
    pressed_ = cell;
    if (TableViewDelegate* d = tableDelegate()) d->tableCellHighlighted(this, cell);
}

void TableView::pressBecameDrag() { releasePress(); }

void TableView::pressCancelled() { releasePress(); }

void TableView::pressEnded(Vec2 world) {
    Strong<TableViewCell> cell = pressed_.get();
    if (!cell) return;
    Strong<TableView> keep(this);
    // Unhighlighting comes before the tap, and its callback may reload or scroll the table, so the
    // cell's place is checked again afterwards.
    releasePress();
    if (cell->index() < 0 || cellAtIndex(cell->index()) != cell.get() || indexAt(world) != cell->index()) return;
    if (TableViewDelegate* d = tableDelegate()) d->tableCellTapped(this, cell.get());
}

void TableView::releasePress() {
    TableViewCell* cell = pressed_.get();
    // Cleared before the callback, so a nested call finds no press and the delegate is told once.
    pressed_.reset();
    if (!cell) return;
    if (TableViewDelegate* d = tableDelegate()) d->tableCellUnhighlighted(this, cell);
}

}  // namespace engine
