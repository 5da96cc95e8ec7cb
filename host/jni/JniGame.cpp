// JniGame.cpp: the game's services and application in the JVM-hosted runtime.
#include "host/jni/JniGame.h"

#include "engine/runtime/Runtime.h"
#include "engine/services/RecordingAudio.h"
#include "game/app/GameApplication.h"
#include "game/app/NativeEntryPoints.h"
#include "game/puzzle/DBGTLevel.h"

namespace host {

std::unique_ptr<engine::Application> launchGame(engine::Runtime& runtime) {
    runtime.setAudio(std::make_unique<engine::RecordingAudio>(runtime.clock()));
    entrypoints::registerAll();
    // Levels cached by an earlier start in this process may belong to another database copy.
    DBGTLevel::clearCache();
    return std::make_unique<GameApplication>();
}

}  // namespace host
