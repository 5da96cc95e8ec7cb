// HarnessNative: test hooks of the JVM library — make the library's host calls, watch its
// native entry points, read its log and settings. Strings from the library come as byte[]
// holding its exact UTF-8; a byte[] argument is passed to it as raw bytes.
package com.tellosaur.host;

final class HarnessNative {
    private HarnessNative() {}

    /** A host call through the library's bridge; null for a void result. */
    static native Object hostCall(String className, String method, String signature, Object[] args);
    /** The same, made from a new native thread that ends before this returns. */
    static native Object hostCallOnNativeThread(String className, String method, String signature, Object[] args);
    /** Calls each host method of the library once; rows of {class, method, signature, Object[] args}. */
    static native Object[] callEveryHostMethod();

    /** Records every native entry point of the library; their "Class.method" names. */
    static native String[] recordEntryPoints();
    static native void clearEntryPoints();
    /** Recorded invocations since the last take: "Class.method main|other" and the arguments. */
    static native String[] takeEntryCalls();

    static native void captureLog(boolean on);
    /** Log lines since the last take; only while no other thread logs. */
    static native String[] takeLog();

    /** A text setting of the running runtime; main thread only. */
    static native byte[] settingString(String key);
}
