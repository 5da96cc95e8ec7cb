// ZEMAGoogleAnalytics: the harness's stand-in for the host's second analytics tracker.
package com.tellosaur.host;

public final class ZEMAGoogleAnalytics {
    private static final String NAME = "ZEMAGoogleAnalytics";

    private ZEMAGoogleAnalytics() {}

    public static void initGoogleAnalytics() { HostRecorder.call(null, NAME, "initGoogleAnalytics"); }

    public static void sendGoogleAnalyticsEvent(String category, String action, String label, int value) {
        HostRecorder.call(null, NAME, "sendGoogleAnalyticsEvent", category, action, label, value);
    }
}
