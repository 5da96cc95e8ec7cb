// GlyphtalePanelProgress.cpp: what the puzzle panel does around the words — the top and day
// bars, the per-frame idle hint and attention animations, the final word, the day-completed
// sign with the interstitial every second win in a row, and the continue button.
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "game/ads/VideoAdsManager.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/app/StoredCounters.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace actions = engine::actions;

namespace {

// The timer fires on the frame where idleTime plus dt would pass this value, then starts again
// from zero.
constexpr float idleSecondsBeforeHint = 10.0f;
constexpr float secondsBeforeLevelWon = 2.5f;
constexpr int newLevelReward = 3;
// Levels 0 to 2 belong to the opening story: level index 3 is day 1.
constexpr int storyLevels = 2;

std::string picture(const std::string& file) { return folders::glyphtaleImagesPath + file; }

const std::string dayGlowPicture = picture("complete-glow.png");
const std::string daySignPicture = picture("btn-complete.png");
const std::string continuePicture = picture("Button/btn-continue.png");

engine::Label* boldBlackLabel(const std::string& text, float size) {
    engine::Label* label = StorePanel::createLabel(text, fonts::raleway, size);
    label->setBold(true);
    label->setOutline({0, 0, 0, 255}, 1);
    return label;
}

// Uses the unscaled content size, because a child is placed in its parent's own coordinates and
// takes on the parent's scale afterwards.
engine::Vec2 centreOf(const engine::Node* node) {
    return {node->contentSize().width * 0.5f, node->contentSize().height * 0.5f};
}

}  // namespace

void GlyphtalePanel::loadTopBar() {
    const float s = deviceScale();
    engine::Sprite* bar = engine::Sprite::create(picture("topBar.png"));
    float width = bar->contentSize().width;
    // Only the width is stretched to span the panel; the height keeps the device scale. A picture
    // without width falls back to 1 instead of dividing by zero.
    bar->setScale(width > 0 ? visibleSize.width / width : 1.0f, s);
    bar->setPosition(visibleSize.width * 0.5f, visibleSize.height - scaledSize(bar).height * 0.5f);
    addChild(bar, 4);
}

void GlyphtalePanel::loadDayBar() {
    const float s = deviceScale();
    engine::Sprite* bar = engine::Sprite::create(picture("day-bar.png"));
    bar->setScale(s);
    bar->setPosition(visibleSize.width * 0.5f, visibleSize.height - s * 3 - scaledSize(bar).height * 0.5f);
    addChild(bar, 4);
    engine::Label* day = boldBlackLabel("Day: " + std::to_string(getLevel() - storyLevels), 40);
    day->setPosition(centreOf(bar));
    bar->addChild(day, 1, labelTag);
}

// A touch restarts the idle count and ends a repeating hint. Without touches, the count runs until
// the threshold and the automatic hint is considered once per period.
void GlyphtalePanel::update(float dt) {
    if (touchedThisFrame) {
        touchedThisFrame = false;
        stopRepeatingHint();
        idleTime = 0;
    } else if (idleTime + dt > idleSecondsBeforeHint) {
        idleTime = 0;
        // A judged word re-arms the automatic hint, so it appears at most once between two judged
        // words.
        if (wordJudged) {
            autoHintShown = false;
            wordJudged = false;
        }
        // With a tile on a box the hint is held back but stays armed, and the next chance comes
        // after another full idle period.
        if (!autoHintShown && !isAnyLetterToggled()) {
            autoHintShown = true;
            showHint();
        }
    } else {
        idleTime += dt;
    }
    // These two checks run on touched frames as well, and repeat every frame while the count of
    // invalid attempts stays above one.
    if (invalidAttempts > 1 && hasSurplusTiles()) loadBombAnimation();
    if (invalidAttempts > 1 && boxes.size() >= 3) animateHintButton();
}

void GlyphtalePanel::finalWordFound() {
    loadFinalWordFoundAction();
    for (engine::Node* menu : {static_cast<engine::Node*>(shuffleMenu.get()),
                               static_cast<engine::Node*>(bombMenu.get()), static_cast<engine::Node*>(hintMenu.get())})
        if (GameApplication::isContainObject(this, menu)) menu->setVisible(false);
    if (engine::Menu* menu = coinVideoMenu.get(); GameApplication::isContainObject(this, menu)) {
        engine::MenuItem* button = coinVideoButton.get();
        // Half the button is added to the panel width, so on a 640 wide panel a 100 wide button
        // sends the menu to x = 690.
        float half = button ? scaledSize(button).width * 0.5f : 0;
        menu->runAction(
            actions::easeBackOut(actions::moveTo(1.0f, {visibleSize.width + half, visibleSize.height * 0.75f})));
    }
    loadFinalWordSoundEffect();
    int maxLevel = getMaxCompletedLevel();
    engine::log("current level %d max level %d\n", levelIndex, maxLevel);
    // Coins fly only when the level played equals the highest completed one, so replaying an
    // earlier level brings none.
    if (coinBarLoaded && levelIndex == maxLevel)
        flyCoin({visibleSize.width * 0.5f, visibleSize.height * 0.45f}, newLevelReward);
    scheduleOnce([this](float interval) { loadGameWin(interval); }, secondsBeforeLevelWon, "loadGameWin");
}

std::vector<std::string> GlyphtalePanel::winPictures() { return {dayGlowPicture, daySignPicture, continuePicture}; }

void GlyphtalePanel::loadDayCompletedSprite() {
    int wins = storedCounters::saturatingAdd(getContinuousWinNo(), 1);
    setContinuousWinNo(wins);
    VideoAdsManager* ads = VideoAdsManager::sharedManager();
    // The first win in a row makes the count 1 and shows nothing; the second makes it 2 and shows
    // the video. If none is available the count is kept, so the next win tries again.
    if (wins > 1 && ads->isVideoAdsAvailable()) {
        // Shown without a reward: neither request flag is set.
        hintVideoPending = false;
        coinVideoPending = false;
        ads->rewardDelivered = false;
        ads->showVideoAds(this);
        setContinuousWinNo(0);
    }
    engine::log("Load Day Completed Sprite");

    const float s = deviceScale();
    const float w = visibleSize.width, h = visibleSize.height;
    engine::Sprite* glow = engine::Sprite::create(dayGlowPicture);
    glow->setScale(s);
    glow->setPosition(w * 0.5f, h * 0.75f + s * 30);
    addChild(glow, 4);
    // The fades take no time, so the glow jumps between opacity 75 and 255, holding each for 0.15
    // s.
    glow->runAction(actions::repeatForever(actions::sequence(
        {actions::fadeTo(0, 75), actions::delay(0.15f), actions::fadeTo(0, 255), actions::delay(0.15f)})));

    engine::Sprite* sign = engine::Sprite::create(daySignPicture);
    sign->setScale(s);
    sign->setPosition(w * 0.5f, h * 0.75f);
    addChild(sign, 4);
    // One less than the day bar gives for the same level: 4 reads as day 1 here and day 2 there.
    // The number names the finished day only if the level has already moved on.
    engine::Label* day = boldBlackLabel(std::to_string(getLevel() - storyLevels - 1), 55);
    day->setPosition(centreOf(sign));
    sign->addChild(day, 1);
}

void GlyphtalePanel::loadContinueButton() {
    const float s = deviceScale();
    engine::MenuItem* button = createButton(continuePicture);
    button->setScale(s);
    button->setTag(buttonTag);
    button->setCallback([this](engine::MenuItem* sender) { staticContinueButtonCallBack(sender); });
    engine::Menu* menu = engine::Menu::create({button});
    menu->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.25f - s * 125);
    addChild(menu, 6);
}

// Leaving the parent may release the panel, so no member should be used after this call.
void GlyphtalePanel::staticContinueButtonCallBack(engine::MenuItem*) { removeFromParent(true); }
