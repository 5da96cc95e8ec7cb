// LevelContainer.cpp: the strip of pages and cells, and a tap on a cell.
#include "game/menus/LevelContainer.h"

#include <string>

#include "engine/core/Log.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {
// Builds a sideways-scrolling strip of pages with numbered level cells, and opens the puzzle at
// the level of an unlocked cell that is tapped. The layout numbers must be set before the strip is
// built from them. Each cell carries its own state: its tag is its index from 0 and its name says
// whether it is locked, and the tap handler relies on these two alone. A successful choice clears
// the hud before loading the puzzle.
const std::string& pictureFolder() {
    static const std::string folder = folders::glyphtaleImagesPath + "LVContainer/";
    return folder;
}
}  // namespace

LevelContainer* LevelContainer::create() { return engine::createObject<LevelContainer>(); }

bool LevelContainer::init() {
    if (!initWithTouch()) return false;
    loadBackground(folders::glyphtaleImagesPath + "bg.png");
    loadBackgroundColor();
    if (colorLayer) {
        colorLayer->setOpacity(191);
        colorLayer->setLocalZOrder(0);
    }
    loadCrossButton();
    selectedCell = GlyphtalePanel::getLevel();
    // loadScrollView takes its page count, cell count and sizes from here, so this call must come
    // first.
    loadInitialVariable();
    loadScrollView();
    return true;
}

void LevelContainer::loadInitialVariable() {
    const float s = deviceScale();
    firstCellNumber = 1;
    pageCount = 15;
    // Fifteen pages of nine have room for 135 cells, so the last page is only partly filled.
    cellCount = 130;
    cellsPerPage = 9;
    // The page size includes s, but the pitch and margin below do not: cells are children of the
    // page picture, which is itself scaled by s.
    pageWidth = pageHeight = 495 * s;
    cellPitchX = cellPitchY = 145;
    pageMargin = 25;
}

engine::Size LevelContainer::cellSizeOfScrollView() const { return {pageWidth, pageHeight}; }

engine::Sprite* LevelContainer::getSpriteByNumber(int n) {
    engine::Sprite* sprite = engine::Sprite::create(pictureFolder() + "levelBG.png");
    engine::Label* label = createLabel(std::to_string(n), fonts::raleway, 70);
    const engine::Size size = sprite->contentSize();
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    label->setColor(engine::colors::white);
    label->setAlignment(engine::HorizontalAlign::Center, engine::VerticalAlign::Center);
    label->setBold(true);
    label->setOutline({0, 0, 0, 255}, 2);
    sprite->addChild(label, 1);
    return sprite;
}

void LevelContainer::loadScrollView() {
    const float s = deviceScale();
    const float W = visibleSize.width, H = visibleSize.height;
    const engine::Size page = cellSizeOfScrollView();
    // With W at 640 and a page 495 wide this is 72.5, which puts the centre of page 0 at 72.5 +
    // 247.5 = 320, mid-screen.
    const float margin = W * 0.5f - page.width * 0.5f;
    const int maxCompleted = GlyphtalePanel::getMaxCompletedLevel();

    // The margin on the left centres page 0 on the screen.
    engine::Node* content = engine::Node::create();
    content->setContentSize({margin, page.height});
    for (int i = 0; i < pageCount; ++i) {
        engine::Sprite* pageImage = engine::Sprite::create(pictureFolder() + "market-bg.png");
        pageImage->setScale(s);
        engine::Size size = content->contentSize();
        // The content's width so far is the left edge of the new page; it grows by one page after
        // each picture.
        pageImage->setPosition(size.width + page.width * 0.5f, size.height * 0.5f);
        content->addChild(pageImage);
        content->setContentSize({size.width + page.width, size.height});

        const float imageHeight = pageImage->contentSize().height;
        for (int k = 0; k < 3; ++k) {
            // The limit counts cells over all pages: 14 full pages hold 126, so the last gets 4,
            // three in its top row and one below.
            for (int c = 0; c < 3 && static_cast<int>(cells.size()) < cellCount; ++c) {
                const int j = cellsPerPage * i + 3 * k + c;
                ScrollableButton* cell =
                    ScrollableButton::create(pictureFolder() + "cell.png", pictureFolder() + "cell.png");
                cell->setCallback([this](ScrollableButton* sender) { menuItemCallBack(sender); });
                // Columns run rightwards and rows downwards from the top of the picture: the first
                // column is centred at 25 + 72.5 = 97.5, the third at 387.5.
                cell->setPosition(pageMargin + cellPitchX * c + cellPitchX * 0.5f,
                                  imageHeight - pageMargin - cellPitchY * k - cellPitchY * 0.5f);

                engine::log("PNG No %d\n", j + 1);
                engine::Sprite* number = getSpriteByNumber(j + 1);
                number->setVisible(true);
                number->setPosition(0, 0);
                number->setScale(0.7f);
                cell->addChild(number, 1, numberSpriteTag);
                addShader(number);
                // The index starts at 0 while the printed number is one higher.
                cell->setTag(j);
                // Cell j opens level j + firstCellLevel, so this locks the levels above
                // maxCompleted. If firstCellLevel were 1 and maxCompleted 5, cells 0 to 4 would be
                // open and cell 5 locked.
                if (j > maxCompleted - firstCellLevel) {
                    cell->setName(lockedName);
                } else {
                    // Every number gets the shader first; an open cell has it taken off again and
                    // is drawn larger, at 0.9 instead of 0.7.
                    resetShader(number);
                    number->setScale(0.9f);
                    cell->setName(unlockedName);
                }
                pageImage->addChild(cell);
                cells.emplace_back(cell);
            }
        }
    }
    engine::Size size = content->contentSize();
    // The same margin on the right lets the last page be centred as well.
    content->setContentSize({size.width + margin, size.height});

    engine::ScrollView* view = engine::ScrollView::create({W, content->contentSize().height}, content);
    view->setDelegate(this);
    view->setPosition(0, H * 0.5f - 220 * s);
    view->setDirection(engine::ScrollDirection::Horizontal);
    view->setBounces(true);
    view->setClipsToBounds(false);
    view->setTouchEnabled(true);
    addChild(view, 10);
    scrollView = view;
}

void LevelContainer::menuItemCallBack(ScrollableButton* sender) {
    if (!sender) return;
    // Set before the lock test, so a tap on a locked cell changes the selection too, but nothing
    // more.
    selectedCell = sender->tag() + 1;
    if (sender->name() == lockedName) return;
    GlyphtalePanel::setLevel(sender->tag() + firstCellLevel);
    // Fetched before the container removes itself, since its members may be gone afterwards.
    GameHud* hud = application ? application->gameHud : nullptr;
    removeLevelContainer();
    if (!hud) return;
    // The pause panel and the puzzle under it go too, without handing over.
    hud->removeAllChildren(true);
    // Loading comes after the clearing, so that the new puzzle is not removed with the old one.
    hud->loadStorePanel(GameHud::puzzlePanelCode);
}

void LevelContainer::removeLevelContainer() { removeFromParent(true); }
