// GTPausePanel.cpp: the pause overlay's buttons and what they do.
#include "game/menus/GTPausePanel.h"

#include "engine/core/Log.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/app/Sound.h"
#include "game/menus/LevelContainer.h"
#include "game/menus/MenuButtons.h"

// Lays a dimmed overlay with six buttons over the running puzzle and acts on their taps. Each
// loader passes a picture, a scale, a z-order, a position and a callback to menuButtons::addAlone
// and keeps the returned button in a weak member. The play and close buttons just remove the
// overlay, the level button adds another one on the hud, and the home button clears the hud and
// loads the home screen. The music and sound buttons leave their switching to menuButtons.
GTPausePanel* GTPausePanel::create() { return engine::createObject<GTPausePanel>(); }

bool GTPausePanel::init() {
    // On failure nothing has been added yet, and the panel reports itself unusable.
    if (!initWithTouch()) return false;
    menuButtons::dimBackdrop(*this);
    // Set before the loaders run, since each of them multiplies it into its button's scale.
    buttonScale = 0.85f;
    loadHomeButton();
    loadLevelButton();
    loadPlayButton();
    loadMusicButton();
    loadSoundButton();
    loadbtnClosePausePanelButton();
    return true;
}

void GTPausePanel::loadHomeButton() {
    const float W = visibleSize.width, H = visibleSize.height;
    homeButton = menuButtons::addAlone(
        this, createButton(menuButtons::buttonFolder() + "btn-home.png"), buttonScale * menuButtons::deviceScale(), 6,
        [&](float) {
            return engine::Vec2{W * 0.5f, H * 0.5f};
        },
        [this](engine::MenuItem* sender) { staticHomeButtonCallBack(sender); });
}

void GTPausePanel::loadLevelButton() {
    const float s = menuButtons::deviceScale(), H = visibleSize.height;
    levelButton = menuButtons::addAlone(
        this, createButton(menuButtons::buttonFolder() + "btn-level.png"), buttonScale * s, 6,
        [&](float halfWidth) {
            // Adding halfWidth measures the gap of 50 * s from the button's left edge, so a wider
            // picture does not move closer to the screen's edge.
            return engine::Vec2{50 * s + halfWidth, H * 0.5f};
        },
        [this](engine::MenuItem* sender) { staticLevelButtonCallBack(sender); });
}

void GTPausePanel::loadPlayButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    playButton = menuButtons::addAlone(
        this, createButton(menuButtons::buttonFolder() + "btn-play.png"), buttonScale * s, 6,
        [&](float halfWidth) {
            // The mirror image of the level button: the same gap, measured back from the right
            // edge.
            return engine::Vec2{W - 50 * s - halfWidth, H * 0.5f};
        },
        [this](engine::MenuItem* sender) { staticPlayButtonCallBack(sender); });
}

void GTPausePanel::loadMusicButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    // The picture is chosen from the current music setting, so the button shows the right state
    // from the moment the panel opens.
    musicButton = menuButtons::addAlone(
        this, menuButtons::create(menuButtons::music, sound::isMusicOn()), buttonScale * s, 2,
        [&](float) {
            // Music and sound sit 100 * s to either side of the centre and 200 * s below the main
            // row: with W at 640, H at 960 and s at 1, at (220, 280) and (420, 280).
            return engine::Vec2{W * 0.5f - 100 * s, H * 0.5f - 200 * s};
        },
        [this](engine::MenuItem* sender) { staticMusicButtonCallBack(sender); });
}

void GTPausePanel::loadSoundButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    soundButton = menuButtons::addAlone(
        this, menuButtons::create(menuButtons::sound, sound::isSoundOn()), buttonScale * s, 2,
        [&](float) {
            return engine::Vec2{W * 0.5f + 100 * s, H * 0.5f - 200 * s};
        },
        [this](engine::MenuItem* sender) { staticSoundButtonCallBack(sender); });
}

void GTPausePanel::loadbtnClosePausePanelButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    closeButton = menuButtons::addAlone(
        this, createButton(menuButtons::buttonFolder() + "btn-cross.png"), buttonScale * s, 6,
        [&](float halfWidth) {
            // In line with the play button's right-hand gap, but 200 * s above the row.
            return engine::Vec2{W - 50 * s - halfWidth, H * 0.5f + 200 * s};
        },
        [this](engine::MenuItem* sender) { staticClosePausePanelButtonCallBack(sender); });
}

void GTPausePanel::staticHomeButtonCallBack(engine::MenuItem*) {
    engine::log("GTPause Home Callback");
    // The hud is copied first because removing the panel may destroy it; after that only the local
    // pointer is used.
    GameHud* hud = application ? application->gameHud : nullptr;
    removeFromParent(true);
    if (!hud) return;
    // The puzzle goes without opening a successor: the router's children are simply dropped.
    hud->removeAllChildren(true);
    // Loaded after the clearing; the other way round, the new home screen would be dropped with
    // the puzzle.
    hud->loadStorePanel(GameHud::homeScreenCode);
}

void GTPausePanel::staticLevelButtonCallBack(engine::MenuItem*) {
    engine::log("GTPause Level Callback");
    // This panel stays underneath, so closing the level selection leads back to it. Choosing an
    // unlocked level clears both from the hud.
    if (application && application->gameHud) application->gameHud->addChild(LevelContainer::create(), 6);
}

void GTPausePanel::staticPlayButtonCallBack(engine::MenuItem*) {
    engine::log("GTPause Play Callback");
    // Taking the overlay away is all that resuming needs here; no call is made to the puzzle.
    removeFromParent(true);
}

void GTPausePanel::staticMusicButtonCallBack(engine::MenuItem* sender) { menuButtons::musicTapped(sender); }

void GTPausePanel::staticSoundButtonCallBack(engine::MenuItem* sender) { menuButtons::soundTapped(sender); }

void GTPausePanel::staticClosePausePanelButtonCallBack(engine::MenuItem*) {
    engine::log("GTPause Cross Callback");
    removeFromParent(true);
}
