// JniSession: the engine runtime that the JVM host starts, drives and stops through the
// library's native entry points, and the hand-over of host callbacks to its main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/services/HostBridge.h"

namespace engine {
class Runtime;
}

namespace host {

class JniSession {
public:
    // The settings store's file inside the writable directory.
    static constexpr const char* settingsFileName = "settings.sqlite";

    // The one session of the process: the JVM reaches the library only through free functions.
    static JniSession& shared();

    JniSession() = default;
    ~JniSession();
    JniSession(const JniSession&) = delete;
    JniSession& operator=(const JniSession&) = delete;

    // Starts a headless runtime with the asset root and writable directory, the settings
    // store in it and `bridge` as its host bridge. The calling thread becomes the main
    // thread. False (and nothing changes) when a runtime is already running.
    bool start(const std::string& assets, const std::string& data, std::unique_ptr<engine::HostBridge> bridge);
    // Destroys the runtime (flushing the settings); callbacks posted but not yet run are
    // dropped. Main thread only: false, with a log line, on another thread.
    bool stop();
    bool running() const;
    // Runs frames on the main thread; false (and no frame) on any other thread or when stopped.
    bool frames(int count);
    // Main thread only; null when stopped.
    engine::Runtime* runtime();
    bool onMainThread() const;

    // A host callback: runs the registered entry point at once on the main thread; from
    // another thread it is posted to the main queue and runs at the start of the next frame.
    // While no runtime runs it is dropped with a log line (the game's entry points need one).
    void deliver(std::string className, std::string method, engine::HostArgs args);

    // Writes the pairs as text settings and flushes, on the main thread (posted from others).
    // False, writing nothing, when no runtime runs.
    bool seedSettings(std::vector<std::pair<std::string, std::string>> values);

private:
    // Runs `work` now on the main thread, else posts it; false when no runtime runs.
    bool onMain(std::function<void()> work);

    mutable std::mutex mutex_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::optional<std::thread::id> mainThread_;
};

}  // namespace host
