// ZEMATenjin: the bridge to the host's attribution tracker.
#pragma once

#include <string>

class ZEMATenjin {
public:
    // Starts the tracker with the application's API key (a secret: never logged).
    static void initTenjin(const std::string& apiKey);
    static void sendAnalyticsEvent(const std::string& name, const std::string& valueText, int number);
};
