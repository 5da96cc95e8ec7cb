// QuitPromoPanel.cpp: the layout, the game cards and the two buttons.
#include "game/ads/QuitPromoPanel.h"

#include <memory>

#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/SkeletonNode.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CrossPromoUnit.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/services/LocalizationManager.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/ui/ScrollableButton.h"

namespace {

// Builds the quit panel in init() and serves as data source and delegate of its game table. The
// cards are made on demand from AdsManager's list, with CrossPromoUnit supplying the logo; each
// card's tag holds its list index, which buttonClicked() turns back into a package id. The Yes and
// No buttons share ExitCallBack() and differ by tag. This weak reference is how the rest of the
// program finds the open panel, and it does not keep the panel alive.
engine::Weak<QuitPromoPanel> openPanel;

engine::Director& director() { return engine::Runtime::current().director(); }

std::string localized(const std::string& text) {
    return LocalizationManager::sharedManager()->getLocalizedString(text);
}

// The question's side margins and the height of its one line, in its own units (it is scaled by s).
constexpr float questionMargin = 20;
constexpr float questionHeight = 45;

// The logo window of a card, in the logo's own units: it crops the animation to the card.
const engine::Rect logoWindow{-384, 0, 768, 576};
// Divides both axes of the card, so a square card keeps the logo's proportions: a card 450 wide
// gives a scale of about 0.586, and the window becomes 450 by 337.5.
constexpr float logoUnits = 768;

}  // namespace

QuitPromoPanel* QuitPromoPanel::create() { return engine::createObject<QuitPromoPanel>(); }

QuitPromoPanel* QuitPromoPanel::sharedManager() { return openPanel.get(); }

bool QuitPromoPanel::init() {
    if (!initWithTouch()) return false;
    // Set only after the base initialisation has succeeded. A second panel simply takes the place
    // of the first here.
    openPanel = this;
    setName(panelName);

    // Built before the list, because loadGameTable() needs the header's height.
    const float header = loadTopBar();

    const float s = deviceScale();
    const float h = visibleSize.height;
    loadTitle("Try A New Game");
    if (engine::Label* title = titleLabel.get()) {
        title->setLocalZOrder(2);
        title->setColor(engine::colors::white);
        // Relative to where loadTitle() put the label, so this line must come after that call.
        title->setPosition(title->positionX(), title->positionY() - 40 * s);
        title->setFontSize(40 * s);
        title->setBold(true);
    }
    engine::Sprite* store = engine::Sprite::create(folders::quitPanelPath + "google-play.png");
    store->setScale(s);
    store->setPosition(120 * s, h - 30 * s);
    addChild(store, 100);

    engine::Vec2 origin = director().safeArea().origin;
    engine::ColorLayer* backdrop = engine::ColorLayer::create({2, 19, 50, 255}, director().frameSize());
    // The layer has the size of the whole frame and is moved back by the safe area's origin, so it
    // also covers the margin there: an origin of (0, 34) puts it at y = -34.
    backdrop->setPosition(-origin.x, -origin.y);
    addChild(backdrop, -1);
    colorLayer = backdrop;

    loadBackground(folders::quitPanelPath + "bg-quit-promo.png");
    loadGameTable(header);
    loadBottomControls();
    return true;
}

void QuitPromoPanel::removeFromParent(bool cleanup) {
    // The test keeps a newer panel registered when an older one is removed. Clearing comes before
    // the base call, so code that runs during the removal no longer finds this panel.
    if (openPanel.get() == this) openPanel.reset();
    StorePanel::removeFromParent(cleanup);
}

float QuitPromoPanel::loadTopBar() {
    const float s = deviceScale();
    engine::MenuItem* bar = createButton(folders::quitPanelPath + "quit-top-bar.png");
    engine::Size image = bar->contentSize();
    // Stretches the image to the frame's width: a 640 wide image in a 1280 wide frame gets a scale
    // of 2. An image of width 0 skips the division.
    if (image.width > 0) bar->setScaleX(director().frameSize().width / image.width);
    bar->setScaleY(s);
    bar->setCallback([this](engine::MenuItem* sender) { blankClicked(sender); });
    engine::Menu* menu = engine::Menu::create({bar});
    menu->alignItemsVertically(10 * s);
    // Half the scaled height below the top, which puts the bar's upper edge on the panel's.
    menu->setPosition(visibleSize.width * 0.5f, visibleSize.height - bar->scaleY() * image.height * 0.5f);
    menu->setVisible(true);
    addChild(menu, 2);
    return bar->scaleY() * image.height;
}

void QuitPromoPanel::loadGameTable(float header) {
    const float s = deviceScale();
    // The list ends where the header begins, so its top card is never under it.
    engine::TableView* table =
        engine::TableView::create(this, {visibleSize.width, visibleSize.height - 200 * s - header});
    table->setDirection(engine::ScrollDirection::Vertical);
    table->setDelegate(this);
    // Half of the 450 card side left of the middle centres the column. The 200 s below is left to
    // the bottom controls; with a height of 1280, s = 1 and a header of 100, the list is 980 high
    // and runs from 200 to 1180.
    table->setPosition(visibleSize.width * 0.5f - 225 * s, 200 * s);
    addChild(table, 1);
    gameTable = table;
    // Comes last, so the cells are laid out with the direction and the delegate already set.
    table->reloadData();
}

void QuitPromoPanel::loadBottomControls() {
    const float s = deviceScale();
    const float w = visibleSize.width;

    // The band spans the window like the header, whatever its width.
    engine::MenuItem* bar = createButton(folders::quitPanelPath + "black-bar.png");
    engine::Size image = bar->contentSize();
    if (image.width > 0) bar->setScaleX(director().frameSize().width / image.width);
    bar->setScaleY(s);
    bar->setCallback([this](engine::MenuItem* sender) { blankClicked(sender); });
    engine::Menu* barMenu = engine::Menu::create({bar});
    barMenu->alignItemsVertically(10 * s);
    barMenu->setPosition(w * 0.5f, bar->scaleY() * image.height * 0.5f);
    barMenu->setVisible(true);
    addChild(barMenu, 2);

    // One line that shrinks to keep a margin at the window's sides, in any language.
    engine::Label* question = createLabel(localized("DO YOU WANT TO QUIT THIS GAME?"), 35, true);
    // Divided by s because the label is scaled by s below. With w = 900 and s = 1.5 the line is
    // 600 - 40 = 560 units, or 840 pixels, which leaves 30 pixels on each side.
    question->setDimensions({w / s - 2 * questionMargin, questionHeight});
    question->setOverflow(engine::LabelOverflow::Shrink);
    question->setPosition(w * 0.5f, 100 * s);
    question->setScale(s);
    question->setColor(engine::colors::white);
    addChild(question, 2);

    loadExitButton("Yes", yesTag, w * 0.5f - 170 * s);
    loadExitButton("No", noTag, w * 0.5f + 170 * s);
}

void QuitPromoPanel::loadExitButton(const std::string& text, int tag, float x) {
    const float s = deviceScale();
    engine::MenuItem* button = createButton(folders::quitPanelPath + "yes-no-btn.png");
    button->setScale(s);
    // ExitCallBack() decides by this tag alone.
    button->setTag(tag);
    button->setCallback([this](engine::MenuItem* sender) { ExitCallBack(sender); });
    // The height is the unscaled one, since the label becomes a child of the button and is scaled
    // along with it.
    addCenterText(button, localized(text), button->contentSize().height * 0.5f);
    engine::Menu* menu = engine::Menu::create({button});
    menu->setPosition(x, 40 * s);
    addChild(menu, 2);
}

void QuitPromoPanel::addCenterText(engine::Node* parent, const std::string& text, float y) {
    engine::Label* label = createLabel(text, 46, true);
    label->setName("lblCenterText");
    label->setColor(engine::colors::black);
    label->setPosition(parent->contentSize().width * 0.5f, y);
    parent->addChild(label);
}

void QuitPromoPanel::ExitCallBack(engine::MenuItem* sender) {
    // Any other tag, and a null sender too, counts as No and just closes the panel.
    if (sender && sender->tag() == yesTag) {
        stopAllActions();
        // Nothing after this line touches a member, so the removal may release the panel.
        removeFromParent(true);
        director().end();
        return;
    }
    removeFromParent(true);
}

int QuitPromoPanel::tableCellCount(engine::TableView*) {
    return static_cast<int>(AdsManager::sharedManager()->adsList.size());
}

engine::Size QuitPromoPanel::tableCellSize(engine::TableView*) {
    // With s = 1.5 a cell is 675 wide and high. It must match the scale tableCellAt() gives the
    // cell, or the cards would overlap or drift apart.
    const float side = cardSide * deviceScale();
    return {side, side};
}

engine::Size QuitPromoPanel::tableCellSizeAt(engine::TableView* table, int) { return tableCellSize(table); }

// Fills a new or reused cell for one entry. The cell itself carries the device scale, so all
// positions inside it are in unscaled card units. A known game shows its animated logo, any other
// its loading picture.
engine::TableViewCell* QuitPromoPanel::tableCellAt(engine::TableView* table, int index) {
    engine::TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds the children of the card it showed before.
    cell->removeAllChildren();
    cell->setScale(deviceScale());

    AdsManager* ads = AdsManager::sharedManager();
    const std::string package = ads->getAdsBundleId(index);
    // Asked whenever a cell is filled, so the badge and the button text change only when the cell
    // is filled again.
    const bool installed = ZEMAApplicationWrapper::sharedManager()->isGameInstalledWithPackageName(package);

    ScrollableButton* card = ScrollableButton::create(folders::adsImagesPath + "Background/" + "adloading-cellbg.png");
    if (!card) return cell;
    card->setTag(index);
    card->setCallback([this](ScrollableButton* sender) { buttonClicked(sender); });
    const engine::Size cardSize = card->contentSize();
    card->setPosition(cardSize.width * 0.5f, cardSize.height * 0.5f);
    cell->addChild(card);

    // Stays empty for an index outside the list, which makes the unit fall back to the default
    // game.
    catalogue::Entry entry;
    if (index >= 0 && static_cast<std::size_t>(index) < ads->adsList.size())
        entry = ads->adsList[static_cast<std::size_t>(index)];
    std::unique_ptr<CrossPromoUnit> unit = CrossPromoUnit::create(entry);
    const SiblingGame& fallback = CrossPromoUnit::defaultGame();
    // Zero means there is no logo to show. An unknown package gets the default's 3101 from its
    // unit and is set back to 0 below, while the default game itself keeps 3101.
    int logo = unit ? unit->logoAnimationId : 0;
    // A unit that fell back to the default game shows the entry's own picture instead.
    if (logo == fallback.logoAnimationId && package != fallback.packageId) logo = 0;

    if (logo != 0) {
        engine::ClippingRectNode* window = engine::ClippingRectNode::create(logoWindow);
        window->setAnchorPoint({0.5f, 0.5f});
        window->setPosition(0, -120);
        window->setScale(cardSize.width / logoUnits, cardSize.height / logoUnits);
        card->addChild(window);
        if (!installed) {
            engine::Sprite* badge = engine::Sprite::create(folders::quitPanelPath + "new.png");
            engine::Size badgeSize = badge->contentSize();
            // Puts the badge's left edge at -390 and its top at 576: a badge 100 wide is centred
            // at -340. The window begins at -384, so it crops the first 6 units.
            badge->setPosition(badgeSize.width * badge->scaleX() * 0.5f - 390,
                               576 - badgeSize.height * badge->scaleY() * 0.5f);
            window->addChild(badge, 2);
        }
        // A logo other than 0 implies a unit, so only the animation needs a null test.
        if (engine::SkeletonNode* animation = unit->getAnimationLogo()) window->addChild(animation, 1);
    } else {
        std::string picture = folders::adsImagesPath + "Background/" + ads->getAdsLoading(index) + ".jpg";
        if (!GameApplication::isImageExistInProject(picture))
            picture = folders::adsImagesPath + catalogue::defaultLoading + ".jpg";
        engine::Sprite* loading = engine::Sprite::create(picture);
        // Leaves 10 units above the picture: in a 450 high card, a 300 high picture is centred at
        // 290 and ends at 440. It is added to the cell at -1, behind the card.
        loading->setPosition(cardSize.width * 0.5f, cardSize.height - loading->contentSize().height * 0.5f - 10);
        cell->addChild(loading, -1);
    }

    engine::Sprite* download = engine::Sprite::create(folders::quitPanelPath + "downlod-btn.png");
    const engine::Size downloadSize = download->contentSize();
    download->setPosition(cardSize.width * 0.5f, 25 + downloadSize.height * 0.5f);
    cell->addChild(download, 10);
    // The exclamation mark is added after the lookup, so the localisation keys must not contain
    // it.
    addCenterText(download, localized(installed ? "Play Now" : "Install Now") + "!", 5 + downloadSize.height * 0.5f);
    return cell;
}

void QuitPromoPanel::buttonClicked(ScrollableButton* sender) {
    if (!sender) return;
    AdsManager* ads = AdsManager::sharedManager();
    // The tag is still the right index, because this code reorders adsList only in
    // AdsManager::init().
    ads->openURLAds(ads->getAdsBundleId(sender->tag()), clickSource);
}
