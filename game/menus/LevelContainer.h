// LevelContainer: the level selection — the 130 levels of normal play as numbered cells on
// pages of three by three in one horizontally scrolling strip. Levels reached can be tapped
// to replay them; the others are greyed out. Cell n stands for level index n + 2.
#pragma once

#include <vector>

#include "engine/core/Weak.h"
#include "engine/scene/ScrollView.h"
#include "game/ads/VideoAdsDelegate.h"
#include "game/ui/ScrollableButton.h"
#include "game/ui/StorePanel.h"

class LevelContainer : public StorePanel, public VideoAdsDelegate, public engine::ScrollViewDelegate {
public:
    static LevelContainer* create();
    bool init() override;

    void loadInitialVariable();
    void loadScrollView();
    // The page size (495 × s square).
    engine::Size cellSizeOfScrollView() const;
    // The "levelBG.png" sprite with the number n on it.
    engine::Sprite* getSpriteByNumber(int n);
    // A tap on a cell: an unlocked one replays its level in a fresh puzzle.
    void menuItemCallBack(ScrollableButton* sender);
    void removeLevelContainer();
    void provideContentForViewAdd(const std::string& text) override {}

    // Cell names and the tag of the number sprite on a cell.
    static constexpr const char* unlockedName = "YES";
    static constexpr const char* lockedName = "NO";
    static constexpr int numberSpriteTag = 500;
    // Cells run from this level index (the levels before belong to the opening story).
    static constexpr int firstCellLevel = 3;

    int firstCellNumber = 1;
    int pageCount = 15;
    int cellCount = 130;
    int cellsPerPage = 9;
    float pageWidth = 0;
    float pageHeight = 0;
    float cellPitchX = 145;
    float cellPitchY = 145;
    float pageMargin = 25;

    std::vector<engine::Weak<ScrollableButton>> cells;
    engine::Weak<engine::ScrollView> scrollView;
    int selectedCell = 0;
};
