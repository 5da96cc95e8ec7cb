// RecordingHostBridge.cpp: remembering each called host method, then passing the call on.
#include "host/jni/RecordingHostBridge.h"

namespace host {

engine::HostValue RecordingHostBridge::call(const std::string& className, const std::string& method,
                                            const std::string& signature, const engine::HostArgs& args) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        called_.insert(className + "." + method + " " + signature);
    }
    return inner_->call(className, method, signature, args);
}

std::set<std::string> RecordingHostBridge::called() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return called_;
}

}  // namespace host
