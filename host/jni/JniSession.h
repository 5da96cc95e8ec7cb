// JniSession: the engine runtime that the JVM host starts, drives and stops through the
// library's native entry points, the application launched in it, and the hand-over of host
// callbacks to its main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/services/HostBridge.h"

namespace engine {
class Runtime;
}  // namespace engine

namespace host {

class JniSession {
public:
    // Installs what the application needs beside the host bridge (files, settings and the
    // rest) and makes it; null runs the runtime without one.
    using Launcher = std::function<std::unique_ptr<engine::Application>(engine::Runtime&)>;
    // Sees every host callback on the main thread before its entry point; true consumes it.
    using CallbackFilter =
        std::function<bool(const std::string& className, const std::string& method, const engine::HostArgs& args)>;

    // The one session of the process: the JVM reaches the library only through free functions.
    static JniSession& shared();

    JniSession();
    ~JniSession();
    JniSession(const JniSession&) = delete;
    JniSession& operator=(const JniSession&) = delete;

    // Starts a headless runtime with `bridge` as its host bridge; `launch` sets the rest up
    // and makes the application; the settings seeded before the start are written and
    // flushed; then the director launches the application. The calling thread becomes the
    // main thread. False (and nothing changes) when a runtime is already running.
    bool start(std::unique_ptr<engine::HostBridge> bridge, const Launcher& launch = {});
    // Destroys the application, then the runtime (flushing the settings); callbacks posted
    // but not yet run are dropped. Main thread only: false, with a log line, on another thread.
    bool stop();
    bool running() const;
    // Runs frames on the main thread; false (and no frame) on any other thread, when stopped,
    // or once the application has ended the frame loop for good (the host then finishes).
    bool frames(int count);
    // Main thread only; null when stopped.
    engine::Runtime* runtime();
    bool onMainThread() const;

    // A host callback: runs the registered entry point at once on the main thread; from
    // another thread it is posted to the main queue and runs at the start of the next frame.
    // While no runtime runs it is dropped with a log line (the game's entry points need one).
    void deliver(std::string className, std::string method, engine::HostArgs args);
    // Null removes the filter.
    void setCallbackFilter(CallbackFilter filter);

    // A key released on the device (the back key), delivered with the next frame's input.
    // False when no runtime runs.
    bool keyReleased(int key);

    // Writes the pairs as text settings and flushes, on the main thread (posted from others).
    // Before a start they are kept and written when the settings store opens, before the
    // application launches: how the host hands over what the game reads at start-up.
    void seedSettings(std::vector<std::pair<std::string, std::string>> values);

private:
    // Runs `work` now on the main thread, else posts it; false when no runtime runs.
    bool onMain(std::function<void()> work);
    void invoke(const std::string& className, const std::string& method, const engine::HostArgs& args);

    mutable std::mutex mutex_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::Application> application_;
    std::optional<std::thread::id> mainThread_;
    std::vector<std::pair<std::string, std::string>> pendingSettings_;
    std::mutex filterMutex_;
    std::shared_ptr<const CallbackFilter> filter_;
};

}  // namespace host
