// Checks: what the harness's scenarios assert with, and how values show in a failure line.
package com.tellosaur.host;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.HexFormat;
import java.util.List;
import java.util.Objects;

final class Checks {
    /** A failed check; its message is the scenario's failure line. */
    static final class Failure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        Failure(String message) {
            super(message);
        }
    }

    private Checks() {}

    static void check(boolean condition, String what) {
        if (!condition) throw new Failure(what);
    }

    static void checkEquals(Object expected, Object actual, String what) {
        if (!Objects.deepEquals(expected, actual)) {
            throw new Failure(what + ": expected " + show(expected) + ", got " + show(actual));
        }
    }

    static void checkEntryCalls(List<String> expected, String what) {
        checkEquals(expected, Arrays.asList(HarnessNative.takeEntryCalls()), what);
    }

    static void checkLogMentions(String part) {
        List<String> log = Arrays.asList(HarnessNative.takeLog());
        check(log.stream().anyMatch(l -> l.contains(part)), "no log line mentions \"" + part + "\" in " + log);
    }

    static void checkNoLogMentions(String part) {
        List<String> log = Arrays.asList(HarnessNative.takeLog());
        check(log.stream().noneMatch(l -> l.contains(part)), "unexpected log lines " + log);
    }

    static HostRecorder.Call lastCall(String classMethod) {
        List<HostRecorder.Call> calls = HostRecorder.callsTo(classMethod);
        check(!calls.isEmpty(), classMethod + " was not called");
        return calls.get(calls.size() - 1);
    }


    static byte[] utf8(String text) {
        return text.getBytes(StandardCharsets.UTF_8);
    }

    static String hex(String text) {
        return HexFormat.of().formatHex(utf8(text));
    }

    static byte[] bytes(int... values) {
        byte[] out = new byte[values.length];
        for (int i = 0; i < values.length; ++i) out[i] = (byte) values[i];
        return out;
    }

    static String show(Object value) {
        if (value instanceof byte[] b) return "bytes " + HexFormat.of().formatHex(b);
        if (value instanceof String s) return "\"" + escape(abbreviate(s)) + "\"";
        return String.valueOf(value);
    }

    static String abbreviate(String text) {
        return text.length() > 40 ? text.substring(0, 40) + "… (" + text.length() + " chars)" : text;
    }

    static String escape(String text) {
        StringBuilder out = new StringBuilder();
        for (char c : text.toCharArray()) {
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) out.append(String.format("\\u%04X", (int) c));
            else out.append(c);
        }
        return out.toString();
    }
}
