// GTPausePanel: the overlay opened by the puzzle's pause button — back home, level selection,
// resume, music and sound on/off, close. The puzzle underneath stays in place.
#pragma once

#include "engine/core/Weak.h"
#include "game/ui/StorePanel.h"

class GTPausePanel : public StorePanel {
public:
    static GTPausePanel* create();
    bool init() override;

    void loadHomeButton();
    void loadLevelButton();
    void loadPlayButton();
    void loadMusicButton();
    void loadSoundButton();
    void loadbtnClosePausePanelButton();

    void staticHomeButtonCallBack(engine::MenuItem* sender);
    void staticLevelButtonCallBack(engine::MenuItem* sender);
    void staticPlayButtonCallBack(engine::MenuItem* sender);
    void staticMusicButtonCallBack(engine::MenuItem* sender);
    void staticSoundButtonCallBack(engine::MenuItem* sender);
    void staticClosePausePanelButtonCallBack(engine::MenuItem* sender);

    engine::Weak<engine::MenuItem> homeButton;
    engine::Weak<engine::MenuItem> levelButton;
    engine::Weak<engine::MenuItem> playButton;
    engine::Weak<engine::MenuItem> musicButton;
    engine::Weak<engine::MenuItem> soundButton;
    engine::Weak<engine::MenuItem> closeButton;
    // Every button of the panel has scale buttonScale × s.
    float buttonScale = 0.85f;
};
