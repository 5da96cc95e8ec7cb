// GTSettingPanel.cpp: the settings overlay's toggles and close button.
#include "game/menus/GTSettingPanel.h"

#include "engine/core/Log.h"
#include "game/app/Sound.h"
#include "game/menus/MenuButtons.h"
#include "game/puzzle/GlyphtalePanel.h"

// Lays a dimmed overlay with three toggles and a close button over the home screen. The loaders
// read the current settings to choose each toggle's first picture, and the callbacks change the
// setting and the picture together through menuButtons. The panel holds no copy of any setting, so
// what it shows when opened comes from the sound and puzzle code.
GTSettingPanel* GTSettingPanel::create() { return engine::createObject<GTSettingPanel>(); }

bool GTSettingPanel::init() {
    if (!initWithTouch()) return false;
    menuButtons::dimBackdrop(*this);
    // The loaders below read this scale, so it has to be set before them.
    buttonScale = 0.85f;
    loadVibrationButton();
    loadMusicButton();
    loadSoundButton();
    loadbtnClosePausePanelButton();
    return true;
}

void GTSettingPanel::loadVibrationButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    vibrationButton = menuButtons::addAlone(
        this, menuButtons::create(menuButtons::vibration, GlyphtalePanel::isVibrateEnabled()), buttonScale * s, 6,
        [&](float halfWidth) {
            // The three toggles share one row: music 100 * s from the left edge, sound in the
            // centre, and vibration 100 * s from the right. Subtracting halfWidth measures that
            // gap from the button's edge.
            return engine::Vec2{W - 100 * s - halfWidth, H * 0.5f};
        },
        [this](engine::MenuItem* sender) { staticVibrationButtonCallBack(sender); });
}

void GTSettingPanel::loadMusicButton() {
    const float s = menuButtons::deviceScale(), H = visibleSize.height;
    musicButton = menuButtons::addAlone(
        this, menuButtons::create(menuButtons::music, sound::isMusicOn()), buttonScale * s, 2,
        [&](float halfWidth) {
            return engine::Vec2{100 * s + halfWidth, H * 0.5f};
        },
        [this](engine::MenuItem* sender) { staticMusicButtonCallBack(sender); });
}

void GTSettingPanel::loadSoundButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    soundButton = menuButtons::addAlone(
        this, menuButtons::create(menuButtons::sound, sound::isSoundOn()), buttonScale * s, 2,
        [&](float) {
            // A centred button needs no half width, so the argument is left unnamed.
            return engine::Vec2{W * 0.5f, H * 0.5f};
        },
        [this](engine::MenuItem* sender) { staticSoundButtonCallBack(sender); });
}

void GTSettingPanel::loadbtnClosePausePanelButton() {
    const float s = menuButtons::deviceScale(), W = visibleSize.width, H = visibleSize.height;
    closeButton = menuButtons::addAlone(
        this, createButton(menuButtons::buttonFolder() + "btn-cross.png"), buttonScale * s, 6,
        [&](float halfWidth) {
            // The cross sits 200 * s above the row and nearer the edge, with a gap of 50 * s
            // instead of 100 * s.
            return engine::Vec2{W - 50 * s - halfWidth, H * 0.5f + 200 * s};
        },
        [this](engine::MenuItem* sender) { staticClosePausePanelButtonCallBack(sender); });
}

void GTSettingPanel::staticVibrationButtonCallBack(engine::MenuItem* sender) {
    engine::log("GTPause Vibration Callback");
    // The switch runs before show is called, and its result is passed on, so the picture follows
    // the state that switchVibration reports.
    menuButtons::show(sender, menuButtons::vibration, menuButtons::switchVibration());
}

// The tapped button is handed on as well, so the shared code can work on it; the pause panel's
// music button takes the same path.
void GTSettingPanel::staticMusicButtonCallBack(engine::MenuItem* sender) { menuButtons::musicTapped(sender); }

void GTSettingPanel::staticSoundButtonCallBack(engine::MenuItem* sender) { menuButtons::soundTapped(sender); }

void GTSettingPanel::staticClosePausePanelButtonCallBack(engine::MenuItem*) {
    engine::log("GTPause Cross Callback");
    // Only the overlay goes; the home screen was never removed, so nothing has to be loaded again.
    removeFromParent(true);
}
