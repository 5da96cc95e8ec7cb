// GTHome: the home screen — the guard's yard with the scientist, the title, a pulsing play
// button and a settings button. On the very first launch it hands over at once to the
// puzzle, which plays the opening story.
#pragma once

#include "engine/core/Weak.h"
#include "game/ui/StorePanel.h"

class GTHome : public StorePanel {
public:
    static GTHome* create();
    // The most recently initialised home screen (null before the first, or once it is gone).
    static GTHome* sharedManager();
    bool init() override;

    // First launch: opens the puzzle panel and leaves.
    void loadImpression();
    void loadHomeTopBar();
    void loadTitle();
    void loadPlayButton();
    void loadSettingButton();
    void staticPlayButtonCallBack(engine::MenuItem* sender);
    void staticSettingButtonCallBack(engine::MenuItem* sender);

    engine::Weak<engine::MenuItem> settingButton;
    engine::Weak<engine::MenuItem> playButton;

    // Above this maximum completed level the guard sleeps (the story put him to sleep).
    static constexpr int guardAwakeUpToLevel = 22;

private:
    void loadYard();
};
