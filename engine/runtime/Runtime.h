// Runtime: the one live instance of the engine layer — director, scheduler, input, the
// main-thread queue, the clock, the random sources and the platform services. The runner,
// the JVM host and every test create one at start and destroy it at the end; engine code
// reaches it through `Runtime::current()`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Geometry.h"

namespace engine {

class AudioEngine;
class Clock;
class Director;
class EventDispatcher;
class FileSystem;
class HostBridge;
class HttpClient;
class MainQueue;
class RandomSource;
class Scheduler;
class SettingsStore;
class TextureCache;

struct RuntimeOptions {
    Size frameSize{720, 1280};
    // Safe-area insets in pixels: left, bottom, right, top.
    float insetLeft = 0, insetBottom = 0, insetRight = 0, insetTop = 0;
    // Headless: virtual clock advanced by the driver. Otherwise the wall clock.
    bool headless = true;
    // Seeds every random source; absent: seeded from the system.
    std::optional<std::uint64_t> seed;
    // Unix time at which the virtual clock starts (headless only); absent: the real time.
    std::optional<std::int64_t> epochStart;
    // The application's version string, as the platform reports it.
    std::string applicationVersion = "1.0";
};

class Runtime {
public:
    explicit Runtime(const RuntimeOptions& options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The live runtime. Code that asks when none exists stops the program with a log line, in
    // every build: the game's code runs only inside a runtime.
    static Runtime& current();
    static bool exists();
    // Whether the calling thread is the live runtime's main thread, the one that made it.
    // False when no runtime runs. Safe from any thread.
    static bool isMainThread();
    // Posts `work` to the live runtime's main-thread queue from any thread. False (and `work`
    // dropped) when no runtime runs or it is being torn down.
    static bool postToMainThread(std::function<void()> work);

    const RuntimeOptions& options() const { return options_; }
    Director& director() { return *director_; }
    Scheduler& scheduler() { return *scheduler_; }
    EventDispatcher& events() { return *events_; }
    MainQueue& mainQueue() { return *mainQueue_; }
    Clock& clock() { return *clock_; }
    RandomSource& random() { return *random_; }
    TextureCache& textures() { return *textures_; }

    // Platform services; each may be absent until installed (tests install what they use).
    FileSystem* files() { return files_.get(); }
    SettingsStore* settings() { return settings_.get(); }
    AudioEngine* audio() { return audio_.get(); }
    HttpClient* http() { return http_.get(); }
    HostBridge* host() { return host_.get(); }
    void setFiles(std::unique_ptr<FileSystem> files);
    void setSettings(std::unique_ptr<SettingsStore> settings);
    void setAudio(std::unique_ptr<AudioEngine> audio);
    void setHttp(std::unique_ptr<HttpClient> http);
    void setHost(std::unique_ptr<HostBridge> host);

private:
    RuntimeOptions options_;
    std::thread::id mainThread_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<MainQueue> mainQueue_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<HostBridge> host_;
    std::unique_ptr<Director> director_;
};

}  // namespace engine
