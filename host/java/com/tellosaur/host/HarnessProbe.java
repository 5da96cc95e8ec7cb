// HarnessProbe: host methods of every value kind for the harness's round trips; each answers
// its argument back unless a scenario configures another answer.
package com.tellosaur.host;

public final class HarnessProbe {
    private static final String NAME = "HarnessProbe";

    private HarnessProbe() {}

    public static String echoString(String value) { return HostRecorder.call(value, NAME, "echoString", value); }
    public static int echoInt(int value) { return HostRecorder.call(value, NAME, "echoInt", value); }
    public static boolean echoBool(boolean value) { return HostRecorder.call(value, NAME, "echoBool", value); }
    public static double echoDouble(double value) { return HostRecorder.call(value, NAME, "echoDouble", value); }
    public static void sink(String value) { HostRecorder.call(null, NAME, "sink", value); }

    public static String join(String text, int number, boolean flag, double real) {
        return HostRecorder.call(text + "|" + number + "|" + flag + "|" + real, NAME, "join", text, number, flag, real);
    }
}
