// JniGame.cpp: the game's services and application in the JVM-hosted runtime.
#include "host/jni/JniGame.h"

#include "game/app/GameApplication.h"
#include "game/app/GameLaunch.h"

namespace host {

std::unique_ptr<engine::Application> launchGame(engine::Runtime& runtime, const std::string& assets,
                                                const std::string& data) {
    GameSetup setup;
    setup.assetRoots = {assets};
    setup.dataDirectory = data;
    GameLaunch::install(runtime, setup);
    return std::make_unique<GameApplication>();
}

}  // namespace host
