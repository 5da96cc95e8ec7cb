// GTSettingPanel: the overlay opened by the home screen's settings button — music, sound and
// vibration on/off, close. The home screen underneath stays.
#pragma once

#include "engine/core/Weak.h"
#include "game/ui/StorePanel.h"

class GTSettingPanel : public StorePanel {
public:
    static GTSettingPanel* create();
    bool init() override;

    void loadVibrationButton();
    void loadMusicButton();
    void loadSoundButton();
    void loadbtnClosePausePanelButton();

    void staticVibrationButtonCallBack(engine::MenuItem* sender);
    void staticMusicButtonCallBack(engine::MenuItem* sender);
    void staticSoundButtonCallBack(engine::MenuItem* sender);
    void staticClosePausePanelButtonCallBack(engine::MenuItem* sender);

    engine::Weak<engine::MenuItem> vibrationButton;
    engine::Weak<engine::MenuItem> musicButton;
    engine::Weak<engine::MenuItem> soundButton;
    engine::Weak<engine::MenuItem> closeButton;
    // Every button of the panel has scale buttonScale × s.
    float buttonScale = 0.85f;
};
