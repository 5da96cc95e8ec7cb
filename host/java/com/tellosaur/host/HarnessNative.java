// HarnessNative: test hooks of the JVM library — make host calls beside the game's, watch
// the host callbacks, look into the running game, read its log and settings. Strings from the
// library come as byte[] holding its exact UTF-8; a byte[] argument is passed to it as raw bytes.
package com.tellosaur.host;

final class HarnessNative {
    private HarnessNative() {}

    /** A host call through the library's bridge (not counted as the game's); null for a void result. */
    static native Object hostCall(String className, String method, String signature, Object[] args);
    /** The same, made from a new native thread that ends before this returns. */
    static native Object hostCallOnNativeThread(String className, String method, String signature, Object[] args);
    /** Calls each host method of the library once; rows of {class, method, signature, Object[] args}. */
    static native Object[] callEveryHostMethod();
    /** The library's table of host methods, "Class.method signature". */
    static native String[] libraryHostMethods();
    /** The host methods the game called since the runtime started, "Class.method signature". */
    static native String[] gameHostCalls();

    /**
     * From now on host callbacks are recorded instead of reaching the game; the "Class.method"
     * names of the library's callback table.
     */
    static native String[] recordEntryPoints();
    /** Host callbacks reach the game again; what was recorded is dropped. */
    static native void deliverToGame();
    /** Recorded invocations since the last take: "Class.method main|other" and the arguments. */
    static native String[] takeEntryCalls();
    /** A callback by any name, delivered as the library's exports deliver one. */
    static native void deliver(String className, String method, Object[] args);
    /** Rows of the callback table that the game registers no entry point for. */
    static native String[] unregisteredEntryPoints();
    /** The host contract's callbacks, "Class.method signature". */
    static native String[] libraryEntryPoints();
    /** The host contract's host methods that the desktop host does not serve, "Class.method signature". */
    static native String[] unservedByDesktopHost();
    /** The next host callback throws std::bad_alloc inside the library, where the session hands it over. */
    static native void throwFromNextCallback();
    /** Deployment settings replacing the shipped ones' keys, for every game started afterwards. */
    static native void overrideDeployment(String path);

    static native void captureLog(boolean on);
    /** Log lines since the last take; only while no other thread logs. */
    static native String[] takeLog();

    /** A text setting of the running runtime; main thread only. */
    static native byte[] settingString(String key);

    /** Texts of the shown nodes matching a headless-driver selector ("name=... text=..."). */
    static native String[] nodeTexts(String selector);
    /** Taps the first shown node matching the selector and runs a frame; false when none. */
    static native boolean tapNode(String selector);
    /** Writes the running scene as JSON. */
    static native boolean writeTree(String path);
    /** The ad search order of the game's video ad manager. */
    static native int[] adSearchOrder();
    /** deviceOsVersion, deviceName and deviceUuid as the game read them at start-up. */
    static native String[] deviceIdentity();
    /** Adds a notification through the game's notification manager. */
    static native void addNewNotification(int id, int delaySeconds, String title, String message, String picture);
}
