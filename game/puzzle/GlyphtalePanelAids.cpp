// GlyphtalePanelAids.cpp: the player's aids on the puzzle panel — the coin bar and flying
// coins, the coin-video and hint buttons, revealed letters, the automatic hint, the bomb with
// its tutorial and attention pulse, and the shuffle.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ParticleSystem.h"
#include "game/ads/VideoAdsManager.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/StoredCounters.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"

namespace actions = engine::actions;

namespace {

// Coins taken for one bomb once the free ones are used up. loadBombAnimation compares with this
// value too, so the price label, the charge and the offer of the coin video stay in step.
constexpr int bombPrice = 60;
constexpr int coinVideoReward = 5;
// Compared with levelIndex, which counts from 0, so the shuffle button first appears on the sixth
// entry.
constexpr int firstShuffleLevel = 5;
constexpr int shuffleStyles = 9;
// loadBombButton gives the bomb sprite this name and loadBombAnimation finds the sprite again by
// it.
const char* const bombSpriteName = "BOMB";
// Shared by the coin-video menu and the hint menu, so a lookup by this name alone cannot tell the
// two apart.
const char* const sideMenuName = "hintPanel";

std::string picture(const std::string& file) { return folders::glyphtaleImagesPath + file; }

// Builds a label with a fully opaque outline. The caller still has to position it and add it to a
// parent.
engine::Label* outlinedLabel(const std::string& text, const std::string& fontFile, float size, engine::Color3 color,
                             bool bold, engine::Color3 outline, float outlineWidth) {
    engine::Label* label = StorePanel::createLabel(text, fontFile, size);
    label->setColor(color);
    label->setBold(bold);
    label->setOutline({outline.r, outline.g, outline.b, 255}, outlineWidth);
    return label;
}

// Used both when the button is built and after each free bomb is spent, so the wording cannot
// drift between the two.
std::string freeBombText(int count) { return "FREE(" + std::to_string(count) + ")"; }

// One line: the prefix, then each tile's letter followed by a space.
void logLetters(const char* prefix, const std::vector<engine::Weak<Letter>>& tiles) {
    std::string line = prefix;
    for (const auto& tile : tiles) {
        // The handles are weak: a tile that has since been destroyed leaves a null entry in the
        // list, which is passed over.
        if (!tile) continue;
        line += tile->letter;
        line += ' ';
    }
    engine::log("%s\n", line.c_str());
}

}  // namespace

// --- coins ---

void GlyphtalePanel::loadCoinBar() {
    const float s = deviceScale();
    engine::Sprite* bar = engine::Sprite::create(picture("Button/btn-CoinBar.png"));
    bar->setScale(s);
    // Two sizes are needed: the unscaled one places children in the bar's own coordinates, the
    // scaled one places the bar on the panel.
    engine::Size size = bar->contentSize();
    engine::Size scaled = scaledSize(bar);
    // Keeps a margin of 5 scaled units to the top and right edges. With s = 2, a panel 1000 wide
    // and a bar 200 wide after scaling, the centre lies at 1000 - 10 - 100 = 890 and the right
    // edge at 990.
    bar->setPosition(visibleSize.width - s * 5 - scaled.width * 0.5f,
                     visibleSize.height - scaled.height * 0.5f - s * 5);
    addChild(bar, 6);
    coinIcon = bar;

    engine::Label* label = outlinedLabel(std::to_string(getCoin()), fonts::raleway, 40, engine::colors::black, true,
                                         engine::colors::black, 1);
    label->setPosition(0.65f * size.width, 0.5f * size.height);
    bar->addChild(label, 1);
    coinLabel = label;
    coinBarLoaded = true;
}

// Changes the shown text and leaves the stored total alone, so callers pair it with setCoin.
// Without a coin bar it does nothing.
void GlyphtalePanel::updateCoinLabel(const std::string& text) {
    if (coinBarLoaded && coinLabel) coinLabel->setText(text);
}

void GlyphtalePanel::addCoins(int amount) {
    // The total is worked out once from the stored value, not from the label, and the same number
    // is then shown and stored. This also works with no coin bar, when the label step is skipped.
    int total = storedCounters::saturatingAdd(getCoin(), amount);
    updateCoinLabel(std::to_string(total));
    setCoin(total);
}

void GlyphtalePanel::flyCoin(engine::Vec2 from, int coins) {
    if (!coinBarLoaded || !coinIcon) return;
    const float s = deviceScale();
    engine::Sprite* coin = engine::Sprite::create(picture("Button/btn-coin.png"));
    coin->setScale(s * 0.5f);
    coin->setPosition(from);
    addChild(coin, 6);
    // The coin and the coin bar are both children of the panel, so the bar's position can serve
    // directly as the target. The coin removes itself on arrival.
    coin->runAction(actions::sequence({actions::moveTo(0.5f, coinIcon->position()), actions::removeSelf()}));
    // Runs beside the flight instead of at its end, so the new total shows while the coin is still
    // on its way.
    coin->runAction(actions::call([this, coins] { addCoins(coins); }));
}

// Does not check for an existing button, so callers first make sure that coinVideoMenu is not
// already on the panel.
void GlyphtalePanel::loadCoinVideoButton() {
    const float s = deviceScale();
    engine::MenuItem* button = createButton(picture("Button/btn-coinViewAd.png"));
    button->setScale(s * 0.8f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { loadCoinVideoButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    menu->setName(sideMenuName);
    float half = scaledSize(button).width * 0.5f;
    float y = visibleSize.height * 0.75f;
    // Starts just outside the right edge and slides in until the button touches it. With a panel
    // 1000 wide and a button 100 wide after scaling, x goes from 1050 to 950.
    menu->setPosition(visibleSize.width + half, y);
    addChild(menu, 6);
    menu->runAction(actions::easeBackOut(actions::moveTo(1.0f, {visibleSize.width - half, y})));
    coinVideoButton = button;
    coinVideoMenu = menu;
}

void GlyphtalePanel::loadCoinVideoButtonCallBack(engine::MenuItem*) {
    VideoAdsManager* ads = VideoAdsManager::sharedManager();
    if (!ads->isVideoAdsAvailable()) return;
    // Marks the coin video as the one asked for; the hint button sets hintVideoPending instead.
    // The flag and the cleared rewardDelivered are in place before the video is started.
    coinVideoPending = true;
    ads->rewardDelivered = false;
    ads->showVideoAds(this);
}

void GlyphtalePanel::loadCoinVideoReward() {
    if (levelWon) return;
    coinVideoPending = false;
    // The coin sets off from the video button when there is one, otherwise from the middle of the
    // panel a little below half height: (500, 900) on a panel of 1000 by 2000.
    engine::Vec2 from =
        coinVideoMenu ? coinVideoMenu->position() : engine::Vec2{visibleSize.width * 0.5f, visibleSize.height * 0.45f};
    flyCoin(from, coinVideoReward);
}

// --- the hint button and revealed letters ---

void GlyphtalePanel::loadHintPanelButton() {
    const float s = deviceScale();
    engine::MenuItem* button = createButton(picture("Button/btn-Hints_normal.png"));
    button->setScale(s * 0.8f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { loadHintPanelButtonCallback(sender); });
    engine::Sprite* tap = engine::Sprite::create(picture("Button/btn-Hints_tap.png"));
    tap->setPosition(button->contentSize().width * 0.5f, button->contentSize().height * 0.5f);
    button->addChild(tap, 1);
    // Lays the pressed picture over the normal one and toggles it, one second hidden and one
    // second shown, so the button blinks to draw the eye.
    tap->runAction(actions::repeatForever(
        actions::sequence({actions::hide(), actions::delay(1.0f), actions::show(), actions::delay(1.0f)})));

    engine::Menu* menu = engine::Menu::create({button});
    menu->setName(sideMenuName);
    float half = scaledSize(button).width * 0.5f;
    // animateHintButton works out the same resting place with its own copy of this formula. Change
    // both together, or the button will end its jump somewhere else.
    float y = visibleSize.height * 0.5f - s * 25;
    menu->setPosition(visibleSize.width + half, y);
    addChild(menu, 6);
    menu->runAction(actions::easeBackOut(actions::moveTo(1.0f, {visibleSize.width - half, y})));
    hintButton = button;
    hintMenu = menu;
}

// A video comes first: stored hints are touched only when no video is available. With no video and
// no stored hint, a message shows for 2.5 seconds and nothing is revealed.
void GlyphtalePanel::loadHintPanelButtonCallback(engine::MenuItem*) {
    VideoAdsManager* ads = VideoAdsManager::sharedManager();
    if (ads->isVideoAdsAvailable()) {
        hintVideoPending = true;
        ads->rewardDelivered = false;
        ads->showVideoAds(this);
        return;
    }
    int hints = getHintNumber();
    if (hints < 1) {
        const float s = deviceScale();
        engine::Label* label = outlinedLabel("You have no Available hint.", fonts::raleway, s * 35,
                                             engine::colors::white, true, engine::colors::white, 3);
        label->setDimensions({visibleSize.width - s * 50, s * 150});
        // The text shrinks to fit the box set above, so it stays inside the panel's width on
        // narrow screens.
        label->setOverflow(engine::LabelOverflow::Shrink);
        label->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f + s * 250);
        addChild(label, 10);
        label->runAction(actions::sequence({actions::delay(2.5f), actions::removeSelf()}));
        return;
    }
    setAvailableHintNumber(hints - 1);
    if (revealedCount < finalWordLength) revealHintLetter();
}

// The reward for a hint video reveals a letter without touching the stored hint number. After a
// win, or once the whole final word is revealed, no letter is added.
void GlyphtalePanel::loadVideoReward() {
    if (levelWon) return;
    hintVideoPending = false;
    if (revealedCount < finalWordLength) revealHintLetter();
}

// Gives the next unrevealed letter of the final word. For STONE with two letters revealed,
// revealedCount is 2 and the result is O. A level without a final word gives a space, and a count
// outside the word falls back to its first letter.
char GlyphtalePanel::getHintLetter() const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(finalWordLists.size())) return ' ';
    const auto& words = finalWordLists[static_cast<std::size_t>(levelIndex)];
    if (words.empty() || words.front().empty()) return ' ';
    const std::string& word = words.front();
    return revealedCount >= 0 && revealedCount < static_cast<int>(word.size())
               ? word[static_cast<std::size_t>(revealedCount)]
               : word.front();
}

// revealedCount is both the number of letters shown so far and the index of the next box, so
// letters appear from box 0 onwards. With no box at that index nothing is shown and the count
// stays as it is.
void GlyphtalePanel::revealHintLetter() {
    if (revealedCount < 0 || revealedCount >= static_cast<int>(boxes.size())) return;
    LetterBox* box = boxes[static_cast<std::size_t>(revealedCount)].get();
    if (!box) return;
    char letter = getHintLetter();
    engine::log("Hint letter from panel %c\n", letter);
    Letter* shown = Letter::createOnlyLetter(letter);
    if (shown) {
        shown->setScale(0.5f);
        shown->setPosition(box->contentSize().width * 0.5f, box->contentSize().height * 0.5f);
        // The letter becomes a child of its box and is not added to the letters list here, so
        // hints, bombs and the shuffle do not treat it as a tile in play.
        box->addChild(shown);
    }
    ++revealedCount;
}

// --- the automatic hint ---

void GlyphtalePanel::stopRepeatingHint() {
    // The flag makes a repeated call do nothing. The action is held weakly, so it is stopped only
    // if it still exists.
    if (!hintRepeating) return;
    hintRepeating = false;
    if (engine::Action* action = hintRepeatAction.get()) stopAction(action);
}

bool GlyphtalePanel::hasSurplusTiles() const {
    // Counts live tiles, not list entries, because handles of destroyed tiles may remain. Seven
    // tiles against five boxes is a surplus; five against five is not.
    std::size_t tiles = std::count_if(letters.begin(), letters.end(), [](const auto& tile) { return bool(tile); });
    return tiles > boxes.size();
}

bool GlyphtalePanel::isBombTutorialRunning() const {
    // Remains true for a moment after the tutorial's bomb has been used, because the bomb callback
    // turns the stored flag off with a delay.
    return levelIndex == rules::bombTutorialLevel && willLoadBombTutorial();
}

// Picks one of the level's other words that is neither found nor hinted yet and starts wiggling
// its tiles in order. When no such word is left it may point at the bomb instead. During the bomb
// tutorial it does neither.
void GlyphtalePanel::showHint() {
    if (isBombTutorialRunning()) return;
    if (!isHintAvailable()) {
        // More than 2 means from the third invalid attempt on. The bomb is pointed out only if
        // there are surplus tiles and the stored count of free bombs is above zero.
        if (invalidAttempts > 2 && hasSurplusTiles() && getBombNumber() > 0) loadBombAnimation();
        return;
    }
    // lastHintPosition was set by the successful isHintAvailable call above, which also checked
    // levelIndex. Without that call these indexes would not be known to be in range.
    const std::string& word =
        otherWordLists[static_cast<std::size_t>(levelIndex)][static_cast<std::size_t>(lastHintPosition)];
    engine::log("Hint Available No %d Hint %s\n", lastHintPosition, word.c_str());

    hintLetters.clear();
    // Tiles already chosen for this word. A word with two Os thus gets two different O tiles
    // instead of the same one twice.
    std::vector<Letter*> taken;
    for (char c : word) {
        for (const auto& handle : letters) {
            Letter* tile = handle.get();
            if (!tile || tile->letter != c || std::find(taken.begin(), taken.end(), tile) != taken.end()) continue;
            taken.push_back(tile);
            hintLetters.emplace_back(tile);
            break;
        }
    }
    logLetters("Hint letters ", hintLetters);

    hintRepeating = false;
    hintStep = 0;
    // Calls hinting once per round, with 1.5 seconds between rounds. A round that falls on a touch
    // is skipped without moving hintStep, so the wiggle later goes on with the same letter.
    hintRepeatAction = runAction(actions::repeatForever(actions::sequence({actions::call([this] {
                                                                               if (!touchedThisFrame) hinting();
                                                                           }),
                                                                           actions::delay(1.5f)})));
    hintRepeating = true;
    // Remembers the word by its position in the level's list, so the next showHint moves on to
    // another word.
    hintedPositions.push_back(lastHintPosition);
}

// Besides answering, it leaves the position of the first suitable word in lastHintPosition for
// showHint. When it returns false, that field keeps its earlier value.
bool GlyphtalePanel::isHintAvailable() {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(otherWordLists.size())) return false;
    const auto& words = otherWordLists[static_cast<std::size_t>(levelIndex)];
    // The found words are read once for the whole list, and looked up in a set.
    const rules::WordSet found = foundWords();
    for (std::size_t i = 0; i < words.size(); ++i) {
        int position = static_cast<int>(i);
        if (found.count(words[i]) == 0 && !isHintAlreadyShowed(position) && isHintLettersAreAvailable(words[i])) {
            lastHintPosition = position;
            return true;
        }
    }
    return false;
}

bool GlyphtalePanel::isHintLettersAreAvailable(const std::string& word) const {
    // Tiles already placed in answer boxes count too, since only the letter is compared.
    return std::all_of(word.begin(), word.end(), [this](char c) {
        return std::any_of(letters.begin(), letters.end(), [c](const auto& tile) { return tile && tile->letter == c; });
    });
}

bool GlyphtalePanel::isHintAlreadyShowed(int position) const {
    return std::find(hintedPositions.begin(), hintedPositions.end(), position) != hintedPositions.end();
}

// Wiggles one tile per call and moves on, starting over after the last: three letters give steps
// 0, 1, 2, 0. If a tile has been destroyed meanwhile, its turn passes without a wiggle.
void GlyphtalePanel::hinting() {
    if (hintLetters.empty()) return;
    if (hintStep < 0 || hintStep >= static_cast<int>(hintLetters.size())) hintStep = 0;
    if (Letter* tile = hintLetters[static_cast<std::size_t>(hintStep)].get()) tile->loadHintAction();
    hintStep = (hintStep + 1) % static_cast<int>(hintLetters.size());
}

void GlyphtalePanel::animateHintButton() {
    engine::Menu* menu = hintMenu.get();
    engine::MenuItem* button = hintButton.get();
    if (!menu || !GameApplication::isContainObject(this, menu)) return;
    // Starts the count of invalid attempts again, so showHint needs three new ones before it
    // points at the bomb.
    invalidAttempts = 0;
    const float s = deviceScale();
    float half = button ? scaledSize(button).width * 0.5f : 0;
    engine::Vec2 rest{visibleSize.width - half, visibleSize.height * 0.5f - s * 25};
    engine::Vec2 from = menu->position();
    // The jump is given as a distance from the current position. For a button already at rest that
    // distance is zero and it hops on the spot; otherwise it lands at its resting place.
    menu->runAction(actions::easeBackOut(actions::jumpBy(1.0f, {rest.x - from.x, rest.y - from.y}, s * 25, 1)));
}

// --- the bomb ---

void GlyphtalePanel::loadBombButton() {
    // Without removable tiles a bomb would have no target, so no button is made. bombMenu and
    // bombButton may therefore be null, and the code using them has to check.
    if (removableCount <= 0) return;
    const float s = deviceScale();
    engine::MenuItem* button = createButton(picture("bomb-circle.png"));
    button->setScale(s * 0.6f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticBombButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    engine::Size scaled = scaledSize(button);
    // Puts the centre a full button width from the right edge, which leaves half a width free:
    // with a width of 100 on a panel 1000 wide, the button spans 850 to 950.
    menu->setPosition(visibleSize.width - scaled.width, scaled.height);
    addChild(menu, 6);
    bombMenu = menu;
    bombButton = button;

    engine::Size size = button->contentSize();
    engine::Sprite* bomb = engine::Sprite::create(picture("bomb.png"));
    bomb->setPosition(size.width * 0.5f, size.height * 0.5f);
    button->addChild(bomb, 0, bombSpriteName);

    engine::Label* label = outlinedLabel(freeBombText(bombCount), fonts::gillSans, 40, engine::colors::black, false,
                                         engine::colors::black, 1);
    // Child coordinates start at the button's bottom edge, so a negative y puts the label below
    // it. A label 40 high is centred at -20 and its top touches the button.
    label->setPosition(size.width * 0.5f, -0.5f * label->contentSize().height);
    button->addChild(label, 1, labelTag);

    // Has to come after bombButton is set and the count label is added, because loadBombPrice
    // reaches both through bombButton.
    if (getBombNumber() == 0) {
        label->setVisible(false);
        loadBombPrice();
    }
}

void GlyphtalePanel::loadBombPrice() {
    engine::MenuItem* button = bombButton.get();
    // Both loadBombButton and the bomb callback can get here, so the flag keeps a second coin and
    // price from being stacked on the first.
    if (bombPriceShown || !button) return;
    bombPriceShown = true;
    if (engine::Node* free = button->childByTag(labelTag)) free->setVisible(false);
    engine::Size size = button->contentSize();

    engine::Sprite* coin = engine::Sprite::create(picture("Button/btn-coin.png"));
    coin->setScale(0.3f);
    coin->setPosition(size.width * 0.5f - size.width * 0.2f, -0.45f * coin->contentSize().height * coin->scaleY());
    button->addChild(coin, 1);

    engine::Label* price = outlinedLabel(std::to_string(bombPrice), fonts::gillSans, 40, engine::colors::black, true,
                                         engine::colors::black, 1);
    price->setPosition(0.65f * size.width, -0.4f * price->contentSize().height);
    button->addChild(price, 1);
}

// Handles a tap in one of three ways: the tutorial's bomb, a free bomb, or one paid with coins.
// Each way sets the bomb-used flag, and while that is set further taps do nothing.
void GlyphtalePanel::staticBombButtonCallBack(engine::MenuItem*) {
    const float s = deviceScale();
    engine::MenuItem* button = bombButton.get();

    // One free bomb fewer on the label; the price once none is left.
    auto spendFreeBomb = [this, button] {
        engine::Node* node = button ? button->childByTag(labelTag) : nullptr;
        auto* label = dynamic_cast<engine::Label*>(node);
        if (!label || bombCount < 1) return;
        --bombCount;
        // The panel's count and the stored one are written together, so what is left survives the
        // panel.
        setBombNumber(bombCount);
        label->setText(freeBombText(bombCount));
        loadBombSound();
        if (bombCount == 0) {
            label->setVisible(false);
            loadBombPrice();
        }
    };
    auto pulse = [button, s] {
        if (button)
            button->runAction(
                actions::sequence({actions::scaleTo(0.15f, s * 0.35f), actions::scaleTo(0.15f, s * 0.5f)}));
    };
    // The tiles a bomb would blow up: removable, not already leaving, and (outside the
    // tutorial, where no tile can be placed) at home.
    auto tilesToBlowUp = [this](bool atHomeOnly) {
        // Collected before any tile explodes: exploding tiles take themselves out of letters,
        // which would upset a loop still running over that list.
        std::vector<Letter*> tiles;
        for (const auto& handle : letters)
            if (Letter* tile = handle.get();
                tile && tile->removable && !tile->leaving && !(atHomeOnly && tile->toggled))
                tiles.push_back(tile);
        return tiles;
    };
    auto blowUp = [](const std::vector<Letter*>& tiles) {
        for (Letter* tile : tiles) tile->loadBombAction();
    };

    if (isBombTutorialRunning()) {
        // The tutorial's flag is stored a little later; a second tap before that does nothing.
        if (isBombUsed()) return;
        // Uses no panel state, so the callback captures nothing. Until it runs
        // isBombTutorialRunning stays true, which also holds back showHint.
        scheduleOnce([](float) { setBombTutorialEnabled(false); }, 1.1f, "bombTutorialDone");
        if (hintMenu) hintMenu->setVisible(true);
        if (engine::Sprite* hand = tutorialHand.get()) {
            hand->stopAllActions();
            hand->removeFromParent(true);
        }
        if (bombTutorialTop) bombTutorialTop->removeFromParent(true);
        if (bombTutorialBottom) bombTutorialBottom->removeFromParent(true);
        const std::vector<Letter*> tiles = tilesToBlowUp(false);
        blowUp(tiles);
        if (!tiles.empty()) spendFreeBomb();
        setBombUsed(true);
        return;
    }
    if (isBombUsed()) return;

    // A bomb with nothing left to blow up is neither spent nor paid for: the button only
    // answers the press.
    const std::vector<Letter*> tiles = tilesToBlowUp(true);
    if (tiles.empty()) {
        if (button) {
            engine::TimedAction* press = actions::scaleBy(0.15f, 0.85f);
            button->runAction(actions::sequence({press, actions::reverse(press)}));
        }
        return;
    }

    if (bombCount >= 1) {
        stopRepeatingHint();
        pulse();
        blowUp(tiles);
        spendFreeBomb();
        setBombUsed(true);
        return;
    }
    if (!bombPriceShown) loadBombPrice();
    int coins = getCoin();
    // Exactly 60 coins is enough and leaves 0. With 59 nothing is spent and the coin-video button
    // is offered, unless it is already on the panel.
    if (coins >= bombPrice) {
        updateCoinLabel(std::to_string(coins - bombPrice));
        setCoin(coins - bombPrice);
        stopRepeatingHint();
        pulse();
        blowUp(tiles);
        setBombUsed(true);
        // The free path plays this sound inside spendFreeBomb, which the paid path does not call.
        loadBombSound();
    } else if (!GameApplication::isContainObject(this, coinVideoMenu.get())) {
        loadCoinVideoButton();
    }
}

void GlyphtalePanel::loadBombAnimation() {
    if (!GameApplication::isContainObject(this, bombMenu.get())) loadBombButton();
    // The exact opposite of the test for paying: 59 coins bring up the video button, 60 do not.
    if (getCoin() <= bombPrice - 1 && !GameApplication::isContainObject(this, coinVideoMenu.get()))
        loadCoinVideoButton();
    invalidAttempts = 0;
    engine::log("Bomb Animation");
    engine::Menu* menu = bombMenu.get();
    engine::MenuItem* button = bombButton.get();
    // loadBombButton above makes nothing when the level has no removable tiles, so there may still
    // be no button to animate.
    if (!menu || !button) return;
    if (engine::Node* bomb = button->childByName(bombSpriteName)) {
        engine::TimedAction* grow = actions::scaleBy(0.25f, bomb->scale() * 1.45f);
        bomb->runAction(actions::sequence({grow, actions::reverse(grow)}));
    }
    if (engine::ParticleSystem* burst = engine::ParticleSystem::create(picture("bombAnimation.plist"))) {
        burst->setScale(deviceScale());
        burst->setPosition(menu->position());
        burst->setAutoRemoveOnFinish(true);
        addChild(burst, 2);
    }
}

void GlyphtalePanel::loadBombImpression() {
    const float s = deviceScale();
    const float w = visibleSize.width, h = visibleSize.height;
    auto tutorialLabel = [&](const char* text, float y) {
        engine::Label* label =
            outlinedLabel(text, fonts::raleway, s * 40, engine::colors::white, true, engine::colors::black, 3);
        label->setPosition(w * 0.5f, y);
        // The tag matches the one on the button's count label, but these labels are children of
        // the panel, so the search among the button's children does not meet them.
        addChild(label, 3, labelTag);
        return label;
    };
    bombTutorialTop = tutorialLabel("Bomb can help you to", h * 0.5f + s * 300);
    bombTutorialBottom = tutorialLabel("remove the unusefull letters.", h * 0.5f + s * 250);

    // The bomb sits in the bottom corner with its label under it, so the hand comes from above:
    // turned about its fingertip to point down, it bobs down to the button's top edge.
    float top = s * 130;
    // With a bomb button present the hand stops at its top edge; otherwise the fixed height above
    // is used.
    if (bombMenu && bombButton) top = bombMenu->positionY() + scaledSize(bombButton.get()).height * 0.5f;
    const engine::Vec2 touch{w - s * 65, top};
    const engine::Vec2 rest{touch.x, touch.y + s * 100};
    engine::Sprite* hand = engine::Sprite::create(picture("hand.png"));
    hand->setAnchorPoint({0.4f, 1.0f});
    hand->setRotation(180);
    hand->setScale(s);
    hand->setPosition(rest);
    addChild(hand, 10);
    engine::TimedAction* press = actions::scaleBy(0.1f, s * 0.75f);
    tutorialHandAction = hand->runAction(actions::repeatForever(actions::sequence(
        {actions::moveTo(0.35f, touch), press, actions::reverse(press), actions::moveTo(0.35f, rest)})));
    // Kept so that the bomb callback can stop and remove the hand once the player has tapped the
    // bomb.
    tutorialHand = hand;
}

// --- the shuffle ---

void GlyphtalePanel::loadRearrangeButton() {
    if (levelIndex < firstShuffleLevel) return;
    const float s = deviceScale();
    engine::MenuItem* button = createButton(picture("rearrange.png"));
    button->setScale(s * 0.8f);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticRearrangeButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    engine::Size scaled = scaledSize(button);
    menu->setPosition(scaled.width, scaled.height);
    addChild(menu, 6);
    shuffleButton = button;
    shuffleMenu = menu;
}

void GlyphtalePanel::staticRearrangeButtonCallBack(engine::MenuItem*) {
    // The automatic hint checks this flag and skips its round while it is set.
    touchedThisFrame = true;
    stopRepeatingHint();
    const float s = deviceScale();
    // The second scale has to match the one given in loadRearrangeButton, or the button would
    // change size after its first tap.
    if (engine::MenuItem* button = shuffleButton.get())
        button->runAction(actions::sequence({actions::scaleTo(0.15f, s * 0.55f), actions::scaleTo(0.15f, s * 0.8f)}));

    // Tiles not placed in a box go in first and are shuffled; placed ones are appended afterwards
    // in their old order. With A, B, C, D and B placed, A, C and D are mixed and B comes last.
    layoutList.clear();
    for (const auto& tile : letters)
        if (tile && !tile->toggled) layoutList.push_back(tile);
    logLetters("Shuffle before ", layoutList);
    startShuffle();
    logLetters("Shuffle after ", layoutList);
    for (const auto& tile : letters)
        if (tile && tile->toggled) layoutList.push_back(tile);

    loadShuffleSoundEffect();
    // Never the same style twice in a row. The initial -1 matches no style, so the first shuffle
    // may pick any from 1 to 9.
    int style = randomValueExcept(shuffleStyles, lastShuffleStyle);
    lastShuffleStyle = style;
    loadPositioningStyle(style);
}

// A Fisher-Yates shuffle of layoutList in place: entry i changes places with a random entry from 0
// to i, possibly itself. A list of zero or one tile is left as it is.
void GlyphtalePanel::startShuffle() {
    engine::RandomSource& random = engine::Runtime::current().random();
    for (std::size_t i = 1; i < layoutList.size(); ++i) {
        auto j = static_cast<std::size_t>(random.lrand48()) % (i + 1);
        std::swap(layoutList[i], layoutList[j]);
    }
}

int GlyphtalePanel::randomValueExcept(int n, int except) {
    // Needed for the loop below to end: with n and except both 1, it would reject each draw
    // forever.
    if (n <= 1) return 1;
    engine::RandomSource& random = engine::Runtime::current().random();
    int r = 0;
    do {
        // Maps the draw to 1 to n and repeats it if it hits except. With n = 9 and except = 4, a
        // draw of 21 gives 3 + 1 = 4 and is rejected, while 22 gives 5.
        r = static_cast<int>(random.system32() % static_cast<std::uint32_t>(n)) + 1;
    } while (r == except);
    return r;
}
