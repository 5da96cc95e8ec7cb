// GameLaunch.cpp: the game's services installed in a runtime, in the order they need each other.
#include "game/app/GameLaunch.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileSystem.h"
#include "engine/services/HostBridge.h"
#include "engine/services/RecordingAudio.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Config.h"
#include "game/app/NativeEntryPoints.h"
#include "game/puzzle/DBGTLevel.h"

// Fills a runtime with the game's services and then starts the application on it. Files come first
// because the settings path is built from their writable directory, and the host bridge is made
// after the settings it may write to. A caller runs install() before launch(), since start-up
// already reads settings, configuration and audio.
void GameLaunch::install(engine::Runtime& runtime, const GameSetup& setup) {
    runtime.setFiles(std::make_unique<engine::FileSystem>(setup.assetRoots, setup.dataDirectory));
    runtime.setSettings(engine::SettingsStore::open(runtime.files()->writablePath() + settingsFileName));
    // Without a factory the recording engine takes its place, driven by the runtime's own clock.
    runtime.setAudio(setup.audio ? setup.audio(runtime) : std::make_unique<engine::RecordingAudio>(runtime.clock()));
    if (setup.http) runtime.setHttp(std::make_unique<engine::HttpClient>(runtime.mainQueue(), *setup.http));
    if (setup.host) runtime.setHost(setup.host(runtime));
    if (!setup.deploymentOverride.empty()) Config::setOverrideFile(setup.deploymentOverride);
    entrypoints::registerAll();
    DBGTLevel::clearCache();
    runtime.textures().setDecodingAhead(setup.drawn);
}

// The director must know the application before it launches, and it receives only a pointer, so
// ownership does not move.
void GameLaunch::launch(engine::Runtime& runtime, engine::Application& application) {
    engine::Director& director = runtime.director();
    director.setApplication(&application);
    director.launch();
}
