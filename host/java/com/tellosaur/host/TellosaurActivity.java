// TellosaurActivity: the harness's stand-in for the host activity — local notifications and
// their callbacks — and the natives that start, drive and stop the library's engine runtime.
package com.tellosaur.host;

public final class TellosaurActivity {
    private static final String NAME = "TellosaurActivity";

    private TellosaurActivity() {}

    public static void showLocalNotification(String title, String message, int delaySeconds, int id,
                                             String picturePath, String pictureIsWritten) {
        HostRecorder.call(null, NAME, "showLocalNotification", title, message, delaySeconds, id, picturePath,
                          pictureIsWritten);
    }

    public static void cancelLocalNotification(int id) { HostRecorder.call(null, NAME, "cancelLocalNotification", id); }
    public static void notificationCheck() { HostRecorder.call(null, NAME, "notificationCheck"); }

    /** `tag` is the notification's tag, which the library ignores. */
    public static native void onNotificationReceived(String tag, String payload);
    public static native void onNotificationClicked(int notificationId);

    /** Starts the engine runtime; the calling thread becomes its main thread. */
    public static native boolean nativeStart(String assetRoot, String writableDirectory);
    /** Runs frames of the runtime; main thread only. */
    public static native boolean nativeFrames(int count);
    /** Stops the runtime, flushing the settings; main thread only. */
    public static native boolean nativeStop();
    /** Writes text settings the host owns ("deviceOsVersion", "deviceName", "deviceUuid", "profileName"). */
    public static native boolean nativeSeedSettings(String[] keys, String[] values);
}
