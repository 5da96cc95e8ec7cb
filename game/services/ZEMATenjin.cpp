// ZEMATenjin.cpp: host calls of the attribution tracker.
#include "game/services/ZEMATenjin.h"

#include "game/services/HostCalls.h"

// Both calls go through hostcalls::callVoid with a host contract entry and an argument list, so no
// result comes back to the caller.
void ZEMATenjin::initTenjin(const std::string& apiKey) {
    hostcalls::callVoid(hostcontract::tenjin::initTenjin, {apiKey});
}

void ZEMATenjin::sendAnalyticsEvent(const std::string& name, const std::string& valueText, int number) {
    hostcalls::callVoid(hostcontract::tenjin::logAnalyticEvent, {name, valueText, number});
}
