// JniGame: the game as the JVM host runs it — what nativeStart launches in the session's
// runtime, headless, with the JNI bridge as its host.
#pragma once

#include <memory>

namespace engine {
class Application;
class Runtime;
}  // namespace engine

namespace host {

// Installs the recording audio engine and the game's native entry points, and makes the
// game's application object for the director to launch. The deployment settings come from
// the asset pack the runtime's files read.
std::unique_ptr<engine::Application> launchGame(engine::Runtime& runtime);

}  // namespace host
