// TellosaurActivity: the harness's stand-in for the host activity — local notifications and
// their callbacks — and the natives that start, drive and stop the game and pass it the keys.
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

    /** Starts the game headless on the asset pack; the calling thread becomes its main thread. */
    public static native boolean nativeStart(String assetRoot, String writableDirectory);
    /** Runs frames of the game; main thread only. False once the game has ended. */
    public static native boolean nativeFrames(int count);
    /** Stops the game and its runtime, flushing the settings; main thread only. */
    public static native boolean nativeStop();
    /**
     * Writes text settings the host owns ("deviceOsVersion", "deviceName", "deviceUuid",
     * "profileName"); seeded before nativeStart, the game reads them as it starts.
     */
    public static native boolean nativeSeedSettings(String[] keys, String[] values);
    /** The device's back key, from any thread; the game sees it next frame. */
    public static native boolean nativeBackPressed();
}
