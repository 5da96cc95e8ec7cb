// HostCalls: the game's calls into the host's Java classes, through the engine's host bridge,
// each by its row of the host contract. With no host installed (some tests), every call is
// skipped and answers the empty value.
#pragma once

#include <string>

#include "engine/services/HostBridge.h"
#include "game/services/HostContract.h"

namespace hostcalls {

void callVoid(const hostcontract::Method& method, const engine::HostArgs& args = {});
bool callBool(const hostcontract::Method& method, const engine::HostArgs& args = {});
std::string callString(const hostcontract::Method& method, const engine::HostArgs& args = {});

}  // namespace hostcalls
