// HostCalls.cpp: forwarding to the runtime's host bridge.
#include "game/services/HostCalls.h"

#include "engine/runtime/Runtime.h"

namespace hostcalls {

namespace {
engine::HostBridge* bridge() { return engine::Runtime::exists() ? engine::Runtime::current().host() : nullptr; }
}  // namespace

void callVoid(const std::string& className, const std::string& method, const std::string& signature,
              const engine::HostArgs& args) {
    if (auto* host = bridge()) host->callVoid(className, method, signature, args);
}

bool callBool(const std::string& className, const std::string& method, const std::string& signature,
              const engine::HostArgs& args) {
    auto* host = bridge();
    return host && host->callBool(className, method, signature, args);
}

std::string callString(const std::string& className, const std::string& method, const std::string& signature,
                       const engine::HostArgs& args) {
    auto* host = bridge();
    return host ? host->callString(className, method, signature, args) : std::string{};
}

}  // namespace hostcalls
