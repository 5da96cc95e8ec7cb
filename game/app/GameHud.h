// GameHud: the router layer on the screen's safe area. Every panel is its child; panels hand
// over by asking it for a panel code.
#pragma once

#include "engine/scene/Node.h"

class GameHud : public engine::Node {
public:
    static constexpr int puzzlePanelCode = 33;
    static constexpr int homeScreenCode = 34;

    static GameHud* create();
    bool init() override;

    // Creates the panel of a code and adds it; a code without a panel adds nothing.
    void loadStorePanel(int code);
    // Runs once, one frame after initialisation: opens the home screen.
    void CallAfterLoad();

    engine::Size safeAreaSize;
};
