// FeedbackHelper: the harness's stand-in for the host's haptic feedback.
package com.tellosaur.host;

public final class FeedbackHelper {
    private FeedbackHelper() {}

    public static void generateFeedback(int kind) { HostRecorder.call(null, "FeedbackHelper", "generateFeedback", kind); }
}
