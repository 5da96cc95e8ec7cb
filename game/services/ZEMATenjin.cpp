// ZEMATenjin.cpp: host calls of the attribution tracker.
#include "game/services/ZEMATenjin.h"

#include "game/services/HostCalls.h"

void ZEMATenjin::initTenjin(const std::string& apiKey) {
    hostcalls::callVoid(tenjinClass, "initTenjin", "(Ljava/lang/String;)V", {apiKey});
}

void ZEMATenjin::sendAnalyticsEvent(const std::string& name, const std::string& valueText, int number) {
    hostcalls::callVoid(tenjinClass, "logAnalyticEvent", "(Ljava/lang/String;Ljava/lang/String;I)V",
                        {name, valueText, number});
}
