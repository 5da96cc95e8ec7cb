// JniSession.cpp: starting and stopping the JVM-hosted runtime and its application, and
// callback delivery.
#include "host/jni/JniSession.h"

#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"

namespace host {

namespace {

void writeSettings(const std::vector<std::pair<std::string, std::string>>& values) {
    engine::SettingsStore* settings = engine::Runtime::current().settings();
    if (!settings) return;
    for (const auto& [key, value] : values) settings->setString(key, value);
    if (!settings->flush()) engine::log("JniSession: the seeded settings could not be written");
}

}  // namespace

JniSession& JniSession::shared() {
    // Never destroyed: a JVM may end the process without stopping, and tearing the runtime
    // down while the JVM itself shuts down is not safe.
    static JniSession* session = new JniSession;
    return *session;
}

JniSession::JniSession() = default;
JniSession::~JniSession() { stop(); }

bool JniSession::start(std::unique_ptr<engine::HostBridge> bridge, const Launcher& launch) {
    std::vector<std::pair<std::string, std::string>> seeded;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (runtime_ || engine::Runtime::exists()) return false;
        auto runtime = std::make_unique<engine::Runtime>(engine::RuntimeOptions{});
        runtime->setHost(std::move(bridge));
        runtime_ = std::move(runtime);
        mainThread_ = std::this_thread::get_id();
        seeded.swap(pendingSettings_);
    }
    // Outside the lock: the application calls the host while it launches, and a host may
    // answer with a callback at once.
    std::unique_ptr<engine::Application> application = launch ? launch(*runtime_) : nullptr;
    if (!seeded.empty()) writeSettings(seeded);
    if (application) {
        engine::Director& director = runtime_->director();
        director.setApplication(application.get());
        application_ = std::move(application);
        director.launch();
    }
    return true;
}

bool JniSession::stop() {
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::Application> application;
    {
        // Taken under the lock, so that from here on callbacks are dropped rather than
        // posted into a dying queue.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!runtime_) return true;
        if (*mainThread_ != std::this_thread::get_id()) {
            engine::log("JniSession: the runtime is stopped from its main thread only");
            return false;
        }
        runtime = std::move(runtime_);
        application = std::move(application_);
        mainThread_.reset();
    }
    // The application goes first, while the runtime it was launched in still exists.
    runtime->director().setApplication(nullptr);
    application.reset();
    runtime.reset();
    return true;
}

bool JniSession::running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return runtime_ != nullptr;
}

bool JniSession::onMainThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mainThread_ && *mainThread_ == std::this_thread::get_id();
}

engine::Runtime* JniSession::runtime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return mainThread_ && *mainThread_ == std::this_thread::get_id() ? runtime_.get() : nullptr;
}

bool JniSession::frames(int count) {
    engine::Runtime* live = runtime();
    if (!live || live->director().hasEnded()) return false;
    engine::HeadlessDriver(*live).frames(count);
    return true;
}

bool JniSession::onMain(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!runtime_) return false;
        if (*mainThread_ != std::this_thread::get_id()) {
            runtime_->mainQueue().post(std::move(work));
            return true;
        }
    }
    work();
    return true;
}

void JniSession::setCallbackFilter(CallbackFilter filter) {
    std::lock_guard<std::mutex> lock(filterMutex_);
    filter_ = filter ? std::make_shared<const CallbackFilter>(std::move(filter)) : nullptr;
}

void JniSession::invoke(const std::string& className, const std::string& method, const engine::HostArgs& args) {
    std::shared_ptr<const CallbackFilter> filter;
    {
        std::lock_guard<std::mutex> lock(filterMutex_);
        filter = filter_;
    }
    if (filter && (*filter)(className, method, args)) return;
    if (!engine::NativeEntryPoints::shared().invoke(className, method, args))
        engine::log("JniSession: no native entry point %s.%s", className.c_str(), method.c_str());
}

void JniSession::deliver(std::string className, std::string method, engine::HostArgs args) {
    std::string name = className + "." + method;
    auto work = [this, className = std::move(className), method = std::move(method), args = std::move(args)] {
        invoke(className, method, args);
    };
    if (!onMain(std::move(work))) engine::log("JniSession: no engine runtime; %s dropped", name.c_str());
}

bool JniSession::keyReleased(int key) {
    return onMain([key] { engine::Runtime::current().events().postKeyReleased(key); });
}

void JniSession::seedSettings(std::vector<std::pair<std::string, std::string>> values) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!runtime_) {
            for (auto& pair : values) pendingSettings_.push_back(std::move(pair));
            return;
        }
    }
    // The runtime may stop in between; the values then wait for the next start.
    if (!onMain([values] { writeSettings(values); })) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& pair : values) pendingSettings_.push_back(std::move(pair));
    }
}

}  // namespace host
