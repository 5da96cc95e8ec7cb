// Runtime.cpp: creation and orderly teardown of the engine layer.
#include "engine/runtime/Runtime.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileSystem.h"
#include "engine/services/HostBridge.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"

namespace engine {

namespace {
std::atomic<Runtime*> live{nullptr};
// What other threads may reach: the runtime while it accepts work for its main thread. Taken
// away under the lock before teardown begins, so nothing is posted into a queue that goes.
std::mutex acceptingMutex;
Runtime* accepting = nullptr;
}  // namespace

Runtime::Runtime(const RuntimeOptions& options) : options_(options), mainThread_(std::this_thread::get_id()) {
    assert(!live && "one runtime at a time");
    live = this;
    scheduler_ = std::make_unique<Scheduler>();
    events_ = std::make_unique<EventDispatcher>();
    mainQueue_ = std::make_unique<MainQueue>();
    if (options.headless) {
        std::int64_t epoch = options.epochStart.value_or(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        clock_ = std::make_unique<VirtualClock>(epoch);
    } else {
        clock_ = std::make_unique<WallClock>();
    }
    random_ = options.seed ? makeSeededRandom(*options.seed) : makeSystemRandom();
#if defined(__GLIBC__)
    // Pictures' pixels are large blocks that come and go as screens change: each mapped on its
    // own goes back to the system when freed, where inside the heap they leave holes that keep
    // the resident size growing (the allocator's own threshold rises past a picture's size).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    textures_ = std::make_unique<TextureCache>();
    Size frame = options.frameSize;
    textures_->setBudget(TextureCache::budgetFor(frame));
    Rect safe{options.insetLeft, options.insetBottom, frame.width - options.insetLeft - options.insetRight,
              frame.height - options.insetBottom - options.insetTop};
    director_ = std::make_unique<Director>(frame, safe);
    std::lock_guard<std::mutex> lock(acceptingMutex);
    accepting = this;
}

Runtime::~Runtime() {
    {
        std::lock_guard<std::mutex> lock(acceptingMutex);
        accepting = nullptr;
    }
    // The scene goes first, while the scheduler and services it may call still exist.
    director_.reset();
    AutoreleasePool::shared().drain();
    if (http_) http_->shutDown();
    http_.reset();
    if (audio_) audio_->shutDown();
    audio_.reset();
    host_.reset();
    if (settings_) settings_->flush();
    settings_.reset();
    files_.reset();
    AutoreleasePool::shared().drain();
    SpriteFrameCache::shared().clear();
    scheduler_.reset();
    AutoreleasePool::shared().drain();
    live = nullptr;
}

Runtime& Runtime::current() {
    Runtime* runtime = live.load();
    if (!runtime) {
        std::fputs("Runtime: no engine runtime; the game's code runs only inside one\n", stderr);
        // Lines a frame was holding back go out before the program stops.
        std::fflush(stdout);
        std::abort();
    }
    return *runtime;
}

bool Runtime::exists() { return live != nullptr; }

bool Runtime::isMainThread() {
    std::lock_guard<std::mutex> lock(acceptingMutex);
    return accepting && accepting->mainThread_ == std::this_thread::get_id();
}

bool Runtime::postToMainThread(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(acceptingMutex);
    if (!accepting) return false;
    accepting->mainQueue().post(std::move(work));
    return true;
}

void Runtime::setFiles(std::unique_ptr<FileSystem> files) { files_ = std::move(files); }
void Runtime::setSettings(std::unique_ptr<SettingsStore> settings) { settings_ = std::move(settings); }
void Runtime::setAudio(std::unique_ptr<AudioEngine> audio) { audio_ = std::move(audio); }
void Runtime::setHttp(std::unique_ptr<HttpClient> http) { http_ = std::move(http); }
void Runtime::setHost(std::unique_ptr<HostBridge> host) { host_ = std::move(host); }

}  // namespace engine
