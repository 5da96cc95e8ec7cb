// GameNode.cpp: the scene, the back key and the first-ad timer.
#include "game/app/GameNode.h"

#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/ads/VideoAdsManager.h"
#include "game/app/GameApplication.h"
#include "game/app/GameHud.h"
#include "game/services/TagManager.h"

// Builds the scene and handles what belongs to the whole screen: the back key and the delayed
// start of video advertising. The router layer is created before the root layer and drawn above it
// (1 over 0), shifted to the safe area's origin. Key presses and the timer both reach their
// targets through the shared application, so they do nothing when it is absent.
engine::Scene* GameNode::createScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director& director = engine::Runtime::current().director();
    engine::Node* backdrop = engine::Node::create();
    backdrop->addChild(engine::ColorLayer::create({255, 255, 255, 255}, director.frameSize()), -1);
    scene->addChild(backdrop);
    GameHud* hud = GameHud::create();
    hud->setPosition(director.safeArea().origin);
    scene->addChild(hud, 1);
    scene->addChild(GameNode::create(), 0);
    return scene;
}

GameNode* GameNode::create() { return engine::createObject<GameNode>(); }

bool GameNode::init() {
    GameApplication* app = GameApplication::sharedApplication();
    if (app) app->gameNode = this;
    winSize = engine::Runtime::current().director().frameSize();

    auto keys = std::make_shared<engine::KeyListener>();
    // The listener captures this node by raw pointer, so it must not be called after the node is
    // gone.
    keys->released = [this](int key) { onKeyReleased(key); };
    addKeyListener(keys);

    bool testMode = GameApplication::isTestMode();
    // The view-ad tick has no effect in this version; it is kept for its timing.
    schedule([](float) {}, testMode ? 5.0f : 15.0f, "viewAdTick");
    if (app && app->loadFirstAdOnStart) {
        // Test mode waits 2 seconds; otherwise the delay comes from TagManager. The timer fires
        // once.
        float delay = testMode ? 2.0f : static_cast<float>(TagManager::getAdShowSchudleTime());
        scheduleOnce([this](float elapsed) { loadFirstAd(elapsed); }, delay, "loadFirstAd");
    }
    return true;
}

void GameNode::onKeyReleased(int key) {
    if (key != engine::keys::back) return;
    GameApplication* app = GameApplication::sharedApplication();
    if (!app || !app->gameHud) return;
    QuitPromoPanel* open = QuitPromoPanel::sharedManager();
    // Asks whether the panel is really attached to the router, not just whether one exists. A null
    // panel counts as not contained, so the first press goes on to create one.
    if (GameApplication::isContainObject(app->gameHud, open)) {
        open->removeFromParent(true);
        return;
    }
    // The high order 1100 puts the quit panel above the router's other panels, which are added at
    // 6.
    if (QuitPromoPanel* panel = QuitPromoPanel::create()) app->gameHud->addChild(panel, 1100);
}

void GameNode::loadFirstAd(float) {
    GameApplication* app = GameApplication::sharedApplication();
    // adsStarted keeps a second call from starting the manager again; initializeOthers() resets it
    // at start-up.
    if (!app || app->adsStarted) return;
    // Called for its side effect: asking for the shared manager is what brings it up.
    VideoAdsManager::sharedManager();
    app->adsStarted = true;
}
