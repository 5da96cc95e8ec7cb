// GameLaunch: the one way the game is set up in an engine runtime — the asset pack and the
// writable directory, the settings store in it, the audio, the HTTP client that reports and the
// catalogue download go through, the host bridge, the deployment settings, the game's native
// entry points, a fresh level cache and, where it is drawn, pictures decoded ahead — and its
// application launched by the director. The
// runner, the JVM library, the benchmarks and the test fixtures all start the game through it,
// so no host can forget a service.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/HttpClient.h"

namespace engine {
class Application;
class AudioEngine;
class HostBridge;
class Runtime;
}  // namespace engine

struct GameSetup {
    // The read-only asset roots, searched in order (the asset pack last).
    std::vector<std::string> assetRoots;
    // The writable directory: settings, database copies, downloads.
    std::string dataDirectory;
    // Makes the host bridge once the files and the settings store are in (the desktop host
    // writes its settings into the store). Absent: the bridge the runtime already has.
    std::function<std::unique_ptr<engine::HostBridge>(engine::Runtime&)> host;
    // Makes the audio engine once the files are in. Absent: audio that records what plays.
    std::function<std::unique_ptr<engine::AudioEngine>(engine::Runtime&)> audio;
    // The HTTP client's options. Absent only for unit tests that send nothing.
    std::optional<engine::HttpOptions> http = engine::HttpOptions{};
    // Deployment settings whose keys replace the shipped ones; empty: the shipped ones only.
    std::string deploymentOverride;
    // The game is drawn (in a window, or for screenshots): the next story page is then decoded
    // ahead while the page before is read. A game that is never drawn decodes nothing ahead.
    bool drawn = false;
};

class GameLaunch {
public:
    // The settings store's file in the writable directory.
    static constexpr const char* settingsFileName = "settings.sqlite";

    // Installs everything `setup` names into `runtime`, registers the native entry points and
    // drops the levels an earlier game of this process cached (they may belong to another
    // database copy).
    static void install(engine::Runtime& runtime, const GameSetup& setup);
    // Hands `application` to the director, which launches it: start-up in its fixed order,
    // then the one scene. The application stays the caller's; it must outlive its frames.
    static void launch(engine::Runtime& runtime, engine::Application& application);
};
