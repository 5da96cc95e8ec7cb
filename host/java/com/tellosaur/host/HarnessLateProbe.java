// HarnessLateProbe: a host class that nothing touches before a native thread calls it, so
// that its first look-up happens off the JVM's own threads.
package com.tellosaur.host;

public final class HarnessLateProbe {
    private HarnessLateProbe() {}

    public static boolean ready() { return HostRecorder.call(false, "HarnessLateProbe", "ready"); }
}
