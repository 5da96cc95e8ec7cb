// GameHud.cpp: the router.
#include "game/app/GameHud.h"

#include "engine/actions/Actions.h"
#include "engine/runtime/Runtime.h"
#include "game/app/GameApplication.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"

// Makes the layer that holds the game's panels and turns a panel code into a new child node. While
// initialising, the layer registers itself with the application, then queues an action that opens
// the home screen.
GameHud* GameHud::create() { return engine::createObject<GameHud>(); }

bool GameHud::init() {
    if (GameApplication* app = GameApplication::sharedApplication()) app->gameHud = this;
    engine::Director& director = engine::Runtime::current().director();
    safeAreaSize = director.frameSize();
    safeAreaSize = director.safeArea().size;
    // Queued as an action instead of called directly, so init() finishes before the home panel is
    // built.
    runAction(engine::actions::call([this] { CallAfterLoad(); }));
    return true;
}

void GameHud::loadStorePanel(int code) {
    engine::Node* panel = nullptr;
    int zOrder = 6;
    switch (code) {
        case GameHud::puzzlePanelCode:
            panel = GlyphtalePanel::create();
            break;
        case GameHud::homeScreenCode:
            panel = GTHome::create();
            break;
        // An unknown code returns before anything is created, leaving the current children as they
        // are.
        default:
            return;
    }
    if (panel) addChild(panel, zOrder);
}

void GameHud::CallAfterLoad() { loadStorePanel(homeScreenCode); }
