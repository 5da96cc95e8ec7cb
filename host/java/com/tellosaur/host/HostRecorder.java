// HostRecorder: what the host classes of the harness share — a record of every call the
// library makes into them, and the answers (or exceptions) a scenario configures.
package com.tellosaur.host;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Function;

public final class HostRecorder {
    /** One call: class and method as the library names them, the arguments, the calling thread. */
    public record Call(String className, String method, List<Object> args, Thread thread) {
        @Override
        public String toString() {
            return className + "." + method + args;
        }
    }

    private static final List<Call> calls = new ArrayList<>();
    private static final Map<String, Function<Object[], Object>> answers = new HashMap<>();

    private HostRecorder() {}

    /**
     * Records the call and answers it: with the function configured for "Class.method"
     * (which may throw), else with `fallback`.
     */
    @SuppressWarnings("unchecked")
    static <T> T call(T fallback, String className, String method, Object... args) {
        Function<Object[], Object> answer;
        synchronized (HostRecorder.class) {
            calls.add(new Call(className, method, Arrays.asList(args.clone()), Thread.currentThread()));
            answer = answers.get(className + "." + method);
        }
        return answer == null ? fallback : (T) answer.apply(args);
    }

    public static synchronized void answer(String classMethod, Object value) {
        answers.put(classMethod, args -> value);
    }

    public static synchronized void answerWith(String classMethod, Function<Object[], Object> answer) {
        answers.put(classMethod, answer);
    }

    public static synchronized void reset() {
        calls.clear();
        answers.clear();
    }

    public static synchronized List<Call> calls() {
        return new ArrayList<>(calls);
    }

    /** The calls of one "Class.method", in order. */
    public static synchronized List<Call> callsTo(String classMethod) {
        List<Call> found = new ArrayList<>();
        for (Call call : calls) {
            if ((call.className() + "." + call.method()).equals(classMethod)) found.add(call);
        }
        return found;
    }
}
