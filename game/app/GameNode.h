// GameNode: the root layer. It owns the back-key handling and the timer that starts the
// advertising machinery, and builds the one scene of the game.
#pragma once

#include "engine/scene/Node.h"

namespace engine {
class Scene;
}

class GameNode : public engine::Node {
public:
    // The scene: a white backdrop, the router layer on the safe area, this root layer.
    static engine::Scene* createScene();
    static GameNode* create();
    bool init() override;

    // The key-released handler: the back key (code 6) toggles the quit panel.
    void onKeyReleased(int key);
    // Starts the video ad manager once.
    void loadFirstAd(float elapsed);
    void alertViewCallBack(int, int) {}
    void provideContentForViewAdd(const std::string&) {}

    engine::Size winSize;
};
