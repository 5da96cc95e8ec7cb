// TenjinManager: the harness's stand-in for the host's attribution tracker.
package com.tellosaur.host;

public final class TenjinManager {
    private static final String NAME = "TenjinManager";

    private TenjinManager() {}

    public static void initTenjin(String apiKey) { HostRecorder.call(null, NAME, "initTenjin", apiKey); }

    public static void logAnalyticEvent(String name, String valueText, int number) {
        HostRecorder.call(null, NAME, "logAnalyticEvent", name, valueText, number);
    }
}
