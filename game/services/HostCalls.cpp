// HostCalls.cpp: forwarding to the runtime's host bridge.
#include "game/services/HostCalls.h"

#include "engine/runtime/Runtime.h"

namespace hostcalls {

namespace {
// Passes each call, with its class, method and signature copied into strings, to the host bridge
// of the current runtime, which is looked up afresh each time, so nothing is cached here.
engine::HostBridge* bridge() { return engine::Runtime::current().host(); }
std::string name(std::string_view part) { return std::string(part); }
}  // namespace

void callVoid(const hostcontract::Method& method, const engine::HostArgs& args) {
    if (auto* host = bridge())
        host->callVoid(name(method.className), name(method.method), name(method.signature), args);
}

bool callBool(const hostcontract::Method& method, const engine::HostArgs& args) {
    auto* host = bridge();
    // The pointer is tested first, so with no host the answer is false and nothing is called
    // through null.
    return host && host->callBool(name(method.className), name(method.method), name(method.signature), args);
}

std::string callString(const hostcontract::Method& method, const engine::HostArgs& args) {
    auto* host = bridge();
    return host ? host->callString(name(method.className), name(method.method), name(method.signature), args)
                : std::string{};
}

}  // namespace hostcalls
