// ApplicationManager: the harness's stand-in for the host's device queries and store and
// game launching.
package com.tellosaur.host;

public final class ApplicationManager {
    private static final String NAME = "ApplicationManager";

    private ApplicationManager() {}

    public static String getApplicationPackageName() {
        return HostRecorder.call("com.tellosaur.game", NAME, "getApplicationPackageName");
    }

    public static String getDeviceUDID() { return HostRecorder.call("", NAME, "getDeviceUDID"); }
    public static String getDeviceOSVersion() { return HostRecorder.call("14", NAME, "getDeviceOSVersion"); }
    public static String getDeviceName() { return HostRecorder.call("", NAME, "getDeviceName"); }

    public static void setUserIdentifier(String text) { HostRecorder.call(null, NAME, "setUserIdentifier", text); }
    public static void setUserEmail(String text) { HostRecorder.call(null, NAME, "setUserEmail", text); }
    public static void setUserName(String text) { HostRecorder.call(null, NAME, "setUserName", text); }

    public static void startInstalledGameWithPackageName(String packageId) {
        HostRecorder.call(null, NAME, "startInstalledGameWithPackageName", packageId);
    }

    public static boolean isGameInstalledWithPackageName(String packageId) {
        return HostRecorder.call(false, NAME, "isGameInstalledWithPackageName", packageId);
    }

    public static boolean isConnectedToInternet() { return HostRecorder.call(true, NAME, "isConnectedToInternet"); }

    public static void setString(String key, String value) { HostRecorder.call(null, NAME, "setString", key, value); }

    public static void startGameFromPlayStoreWithPackageName(String packageId, String link) {
        HostRecorder.call(null, NAME, "startGameFromPlayStoreWithPackageName", packageId, link);
    }
}
