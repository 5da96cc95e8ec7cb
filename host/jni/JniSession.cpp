// JniSession.cpp: starting and stopping the JVM-hosted runtime, and callback delivery.
#include "host/jni/JniSession.h"

#include "engine/core/Log.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"
#include "engine/services/SettingsStore.h"

namespace host {

namespace {

void invokeEntryPoint(const std::string& className, const std::string& method, const engine::HostArgs& args) {
    if (!engine::NativeEntryPoints::shared().invoke(className, method, args))
        engine::log("JniSession: no native entry point %s.%s", className.c_str(), method.c_str());
}

}  // namespace

JniSession& JniSession::shared() {
    // Never destroyed: a JVM may end the process without stopping, and tearing the runtime
    // down while the JVM itself shuts down is not safe.
    static JniSession* session = new JniSession;
    return *session;
}

JniSession::~JniSession() { stop(); }

bool JniSession::start(const std::string& assets, const std::string& data, std::unique_ptr<engine::HostBridge> bridge) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (runtime_ || engine::Runtime::exists()) return false;
    auto runtime = std::make_unique<engine::Runtime>(engine::RuntimeOptions{});
    auto files = std::make_unique<engine::FileSystem>(std::vector<std::string>{assets}, data);
    runtime->setSettings(engine::SettingsStore::open(files->writablePath() + settingsFileName));
    runtime->setFiles(std::move(files));
    runtime->setHost(std::move(bridge));
    runtime_ = std::move(runtime);
    mainThread_ = std::this_thread::get_id();
    return true;
}

bool JniSession::stop() {
    // Held while the runtime goes, so that no callback is posted into a dying queue.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!runtime_) return true;
    if (*mainThread_ != std::this_thread::get_id()) {
        engine::log("JniSession: the runtime is stopped from its main thread only");
        return false;
    }
    runtime_.reset();
    mainThread_.reset();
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
    if (!live) return false;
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

void JniSession::deliver(std::string className, std::string method, engine::HostArgs args) {
    std::string name = className + "." + method;
    auto work = [className = std::move(className), method = std::move(method), args = std::move(args)] {
        invokeEntryPoint(className, method, args);
    };
    if (!onMain(std::move(work))) engine::log("JniSession: no engine runtime; %s dropped", name.c_str());
}

bool JniSession::seedSettings(std::vector<std::pair<std::string, std::string>> values) {
    return onMain([values = std::move(values)] {
        engine::SettingsStore* settings = engine::Runtime::current().settings();
        if (!settings) return;
        for (const auto& [key, value] : values) settings->setString(key, value);
        if (!settings->flush()) engine::log("JniSession: the seeded settings could not be written");
    });
}

}  // namespace host
