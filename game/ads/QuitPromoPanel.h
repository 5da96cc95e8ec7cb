// QuitPromoPanel: the panel the back key opens. It asks whether to quit the game, with Yes
// and No, below a scrolling list of the publisher's other games, one card per game that
// opens the game or its store page.
#pragma once

#include <string>

#include "engine/core/Weak.h"
#include "engine/scene/TableView.h"
#include "game/ui/StorePanel.h"

class ScrollableButton;

class QuitPromoPanel : public StorePanel, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr const char* panelName = "QuitPromoPanel";
    // The source text of a card's click.
    static constexpr const char* clickSource = "QuitPromoPanel";
    // The side of a card before scaling.
    static constexpr float cardSide = 450;
    static constexpr int yesTag = 1;
    static constexpr int noTag = 2;

    static QuitPromoPanel* create();
    // The open quit panel, or null.
    static QuitPromoPanel* sharedManager();
    bool init() override;
    // Forgets this panel as the open one, then removes it like any panel.
    void removeFromParent(bool cleanup = true) override;  // NOLINT(google-default-arguments)

    // The panel claims every touch and never closes on a tap.
    bool onTouchBegan(engine::Touch&) override { return true; }
    void onTouchMoved(engine::Touch&) override {}
    void onTouchEnded(engine::Touch&) override {}

    // The game list: one card per catalogue entry, each (450 s, 450 s).
    int tableCellCount(engine::TableView* table) override;
    engine::Size tableCellSize(engine::TableView* table) override;
    engine::Size tableCellSizeAt(engine::TableView* table, int index) override;
    engine::TableViewCell* tableCellAt(engine::TableView* table, int index) override;
    // The cards are buttons of their own; the table's cell events change nothing.
    void tableCellTapped(engine::TableView*, engine::TableViewCell*) override {}
    void tableCellHighlighted(engine::TableView*, engine::TableViewCell*) override {}
    void tableCellUnhighlighted(engine::TableView*, engine::TableViewCell*) override {}
    void tableCellRecycling(engine::TableView*, engine::TableViewCell*) override {}

    // The same questions under the names the panel's flow gives them.
    int numberOfCellsInTableView(engine::TableView* table) { return tableCellCount(table); }
    engine::Size cellSizeForTable(engine::TableView* table) { return tableCellSize(table); }
    engine::Size tableCellSizeForIndex(engine::TableView* table, int index) { return tableCellSizeAt(table, index); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, int index) { return tableCellAt(table, index); }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) { tableCellTapped(table, cell); }
    void tableCellHighlight(engine::TableView* table, engine::TableViewCell* cell) {
        tableCellHighlighted(table, cell);
    }
    void tableCellUnhighlight(engine::TableView* table, engine::TableViewCell* cell) {
        tableCellUnhighlighted(table, cell);
    }
    void tableCellWillRecycle(engine::TableView* table, engine::TableViewCell* cell) {
        tableCellRecycling(table, cell);
    }

    // A card: opens its game, or the game's store page.
    void buttonClicked(ScrollableButton* sender);
    // Yes (tag 1) ends the program; No closes the panel.
    void ExitCallBack(engine::MenuItem* sender);
    // The decorative bars' action.
    void blankClicked(engine::MenuItem*) {}

    engine::Weak<engine::TableView> gameTable;

private:
    // The header; returns its height.
    float loadTopBar();
    // The list, from the bottom controls up to the header of `header` pixels.
    void loadGameTable(float header);
    void loadBottomControls();
    // A Yes or No button in a menu of its own.
    void loadExitButton(const std::string& text, int tag, float x);
    // "lblCenterText": a Georgia Bold label of size 46, centred on `parent`.
    static void addCenterText(engine::Node* parent, const std::string& text, float y);
};
