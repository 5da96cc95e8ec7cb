// HostCalls: the game's calls into the host's Java classes, through the engine's host bridge.
// With no host installed (some tests), every call is skipped and answers the empty value.
#pragma once

#include <string>

#include "engine/services/HostBridge.h"

namespace hostcalls {

void callVoid(const std::string& className, const std::string& method, const std::string& signature,
              const engine::HostArgs& args = {});
bool callBool(const std::string& className, const std::string& method, const std::string& signature,
              const engine::HostArgs& args = {});
std::string callString(const std::string& className, const std::string& method, const std::string& signature,
                       const engine::HostArgs& args = {});

}  // namespace hostcalls
