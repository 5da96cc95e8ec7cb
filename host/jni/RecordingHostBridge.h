// RecordingHostBridge: a host bridge in front of another that remembers which host methods
// were called (class, method, signature), so that the JVM harness can hold what the game
// asks of the host against the host classes.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/services/HostBridge.h"

namespace host {

class RecordingHostBridge final : public engine::HostBridge {
public:
    explicit RecordingHostBridge(std::unique_ptr<engine::HostBridge> inner) : inner_(std::move(inner)) {}

    engine::HostValue call(const std::string& className, const std::string& method, const std::string& signature,
                           const engine::HostArgs& args) override;

    // The bridge behind, for calls that should not count as the library's own.
    engine::HostBridge& inner() { return *inner_; }
    // Each called method once, as "Class.method signature", in sorted order.
    std::set<std::string> called() const;

private:
    std::unique_ptr<engine::HostBridge> inner_;
    mutable std::mutex mutex_;
    std::set<std::string> called_;
};

}  // namespace host
