// JniGame: the game as the JVM host runs it — what nativeStart launches in the session's
// runtime, headless, with the JNI bridge as its host.
#pragma once

#include <memory>
#include <string>

namespace engine {
class Application;
class Runtime;
}  // namespace engine

namespace host {

// Sets the game up through its one start-up path — over the asset pack `assets` and the
// writable directory `data`, with the runtime's JNI bridge as its host and audio that records
// what plays — and makes the game's application object for the director to launch. The
// deployment settings come from the asset pack.
std::unique_ptr<engine::Application> launchGame(engine::Runtime& runtime, const std::string& assets,
                                                const std::string& data);

}  // namespace host
