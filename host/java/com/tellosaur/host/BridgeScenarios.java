// BridgeScenarios: the JNI bridge itself inside a real JVM — host methods found, values
// across both ways, failures contained, threads attached, callbacks delivered on the main
// thread, settings seeded, the main thread enforced. Host callbacks are recorded here instead
// of reaching the game.
package com.tellosaur.host;

import static com.tellosaur.host.Checks.bytes;
import static com.tellosaur.host.Checks.check;
import static com.tellosaur.host.Checks.checkEntryCalls;
import static com.tellosaur.host.Checks.checkEquals;
import static com.tellosaur.host.Checks.checkLogMentions;
import static com.tellosaur.host.Checks.checkNoLogMentions;
import static com.tellosaur.host.Checks.escape;
import static com.tellosaur.host.Checks.abbreviate;
import static com.tellosaur.host.Checks.hex;
import static com.tellosaur.host.Checks.lastCall;
import static com.tellosaur.host.Checks.utf8;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.HexFormat;
import java.util.List;
import java.util.Set;

final class BridgeScenarios {
    private final String assets;
    private final String data;

    BridgeScenarios(String assets, String data) {
        this.assets = assets;
        this.data = data;
    }

    List<HarnessMain.Named> all() {
        return List.of(
            new HarnessMain.Named("every host method of the library is found in the host classes", this::everyHostMethod),
            new HarnessMain.Named("a missing class, method or signature answers empty and logs", this::missingMethods),
            new HarnessMain.Named("strings, ints, booleans and doubles cross both ways unchanged", this::roundTrips),
            new HarnessMain.Named("text that is not well-formed is replaced on either side", this::illFormedText),
            new HarnessMain.Named("a host method that throws answers empty and logs", this::throwingMethods),
            new HarnessMain.Named("a native thread is attached for its call and detached when it ends", this::nativeThreads),
            new HarnessMain.Named("every native entry point reaches the library with its arguments", this::entryPoints),
            new HarnessMain.Named("a callback from a Java thread runs on the main thread next frame", this::postedCallbacks),
            new HarnessMain.Named("the host seeds its settings on the main thread or from another", this::seededSettings),
            new HarnessMain.Named("frames and stop are refused off the main thread", this::mainThreadOnly));
    }

    private void everyHostMethod() {
        Object[] rows = HarnessNative.callEveryHostMethod();
        check(rows.length > 0, "the library lists no host methods");
        List<String> missing = new ArrayList<>();
        for (Object row : rows) {
            Object[] parts = (Object[]) row;
            String classMethod = parts[0] + "." + parts[1];
            List<Object> expected = Arrays.asList((Object[]) parts[3]);
            boolean found = false;
            for (HostRecorder.Call call : HostRecorder.callsTo(classMethod)) {
                found = found || call.args().equals(expected);
            }
            if (!found) missing.add(classMethod + " " + parts[2] + " " + expected);
        }
        check(missing.isEmpty(), "not called in the host classes: " + missing);
        check(HostRecorder.calls().size() == rows.length,
              "expected " + rows.length + " calls, the host saw " + HostRecorder.calls());
        checkNoLogMentions("JniHostBridge");
    }

    private void missingMethods() {
        Object[][] cases = {
            // class, method, signature, args, empty answer, log text
            {"NoSuchClass", "anything", "()Z", new Object[0], Boolean.FALSE, "no host class"},
            {"FirebaseManager", "noSuchMethod", "()V", new Object[0], null, "no host method"},
            {"FirebaseManager", "getRemoteConfigValue", "(I)Ljava/lang/String;", new Object[] {3}, new byte[0],
             "no host method"},
            {"FirebaseManager", "isAdsAvailable", "()Ljava/lang/String;", new Object[0], new byte[0], "no host method"},
            {"FirebaseManager", "loadRewardedVideoAd", "(Ljava/lang/String;)V", new Object[] {5}, null,
             "arguments do not fit"},
            {"FeedbackHelper", "generateFeedback", "(J)V", new Object[] {5}, null, "not a signature"},
        };
        for (Object[] c : cases) {
            String what = c[0] + "." + c[1] + " " + c[2];
            Object answer = HarnessNative.hostCall((String) c[0], (String) c[1], (String) c[2], (Object[]) c[3]);
            checkEquals(c[4], answer, what + " answer");
            List<String> log = Arrays.asList(HarnessNative.takeLog());
            check(log.stream().anyMatch(l -> l.contains((String) c[5]) && l.contains((String) c[0])),
                  what + ": no log line with \"" + c[5] + "\" in " + log);
        }
        check(HostRecorder.calls().isEmpty(), "the host was called: " + HostRecorder.calls());
        // The misses are cached; the same class still answers for a method that exists.
        HostRecorder.answer("FirebaseManager.getRemoteConfigValue", "401,301");
        checkEquals(utf8("401,301"),
                    HarnessNative.hostCall("FirebaseManager", "getRemoteConfigValue", "(Ljava/lang/String;)Ljava/lang/String;",
                                           new Object[] {utf8("adSearchOrder2")}),
                    "a method of the same class after the misses");
    }

    private void roundTrips() {
        String[] texts = {"", "plain", "é ñ ü ß", "日本語のテキスト", "dinosaur 🦖 egg 🥚", "nul\0inside",
                          "ü".repeat(20000)};
        for (String text : texts) {
            String what = "string " + abbreviate(text);
            Object answer = HarnessNative.hostCall("HarnessProbe", "echoString", "(Ljava/lang/String;)Ljava/lang/String;",
                                                   new Object[] {utf8(text)});
            checkEquals(List.of(text), lastCall("HarnessProbe.echoString").args(), what + " as Java received it");
            checkEquals(utf8(text), answer, what + " as the library received it back");
        }
        Object[][] values = {
            {"echoInt", "(I)I", 0}, {"echoInt", "(I)I", -1}, {"echoInt", "(I)I", Integer.MIN_VALUE},
            {"echoInt", "(I)I", Integer.MAX_VALUE}, {"echoBool", "(Z)Z", true}, {"echoBool", "(Z)Z", false},
            {"echoDouble", "(D)D", 0.0}, {"echoDouble", "(D)D", -0.0}, {"echoDouble", "(D)D", -2.5},
            {"echoDouble", "(D)D", 1e300}, {"echoDouble", "(D)D", Double.MIN_VALUE},
            {"echoDouble", "(D)D", Double.NaN},
        };
        for (Object[] v : values) {
            String what = v[0] + " " + v[2];
            Object answer = HarnessNative.hostCall("HarnessProbe", (String) v[0], (String) v[1], new Object[] {v[2]});
            checkEquals(List.of(v[2]), lastCall("HarnessProbe." + v[0]).args(), what + " as Java received it");
            checkEquals(v[2], answer, what + " as the library received it back");
        }
        Object joined = HarnessNative.hostCall("HarnessProbe", "join", "(Ljava/lang/String;IZD)Ljava/lang/String;",
                                               new Object[] {utf8("ä"), 7, true, 1.5});
        checkEquals(List.of("ä", 7, true, 1.5), lastCall("HarnessProbe.join").args(), "mixed arguments");
        checkEquals(utf8("ä|7|true|1.5"), joined, "mixed arguments' answer");
    }

    private void illFormedText() {
        // Bytes the library sends, and the text Java must receive: one U+FFFD per ill-formed part.
        Object[][] toJava = {
            {bytes(0xff), "\uFFFD"},
            {bytes('a', 0xc3), "a\uFFFD"},
            {bytes(0xc0, 0x80), "\uFFFD\uFFFD"},
            {bytes(0xed, 0xa0, 0x80), "\uFFFD\uFFFD\uFFFD"},
            {bytes(0xf4, 0x90, 0x80, 0x80), "\uFFFD\uFFFD\uFFFD\uFFFD"},
            {bytes(0xe2, 0x82, 'x'), "\uFFFDx"},
            {bytes(0x80, 'o', 'k'), "\uFFFDok"},
        };
        for (Object[] c : toJava) {
            byte[] sent = (byte[]) c[0];
            String what = "bytes " + HexFormat.of().formatHex(sent);
            HarnessNative.hostCall("HarnessProbe", "sink", "(Ljava/lang/String;)V", new Object[] {sent});
            checkEquals(List.of(c[1]), lastCall("HarnessProbe.sink").args(), what);
        }
        // Text Java answers with unpaired surrogates, and the UTF-8 the library must receive.
        Object[][] fromJava = {
            {"\uD800x", bytes(0xef, 0xbf, 0xbd, 'x')},
            {"x\uDC00", bytes('x', 0xef, 0xbf, 0xbd)},
            {"\uDC00\uD800", bytes(0xef, 0xbf, 0xbd, 0xef, 0xbf, 0xbd)},
            {"\uDBFF\uDFFF", bytes(0xf4, 0x8f, 0xbf, 0xbf)},
        };
        for (Object[] c : fromJava) {
            HostRecorder.answer("HarnessProbe.echoString", c[0]);
            Object answer = HarnessNative.hostCall("HarnessProbe", "echoString", "(Ljava/lang/String;)Ljava/lang/String;",
                                                   new Object[] {utf8("")});
            checkEquals(c[1], answer, "Java text " + escape((String) c[0]));
        }
        HostRecorder.answer("HarnessProbe.echoString", null);
        checkEquals(new byte[0],
                    HarnessNative.hostCall("HarnessProbe", "echoString", "(Ljava/lang/String;)Ljava/lang/String;",
                                           new Object[] {utf8("x")}),
                    "a null Java string");
        FirebaseManager.onFirebaseMessagingParamsReceived("\uD800é");
        checkEntryCalls(List.of("FirebaseManager.onFirebaseMessagingParamsReceived main s:efbfbdc3a9"), "a callback");
    }

    private void throwingMethods() {
        Object[][] cases = {
            {"echoString", "(Ljava/lang/String;)Ljava/lang/String;", utf8("x"), new byte[0]},
            {"echoInt", "(I)I", 9, 0},
            {"echoBool", "(Z)Z", true, false},
            {"echoDouble", "(D)D", 2.5, 0.0},
            {"sink", "(Ljava/lang/String;)V", utf8("x"), null},
        };
        for (Object[] c : cases) {
            String classMethod = "HarnessProbe." + c[0];
            HostRecorder.answerWith(classMethod, args -> {
                throw new IllegalStateException("probe failure in " + c[0]);
            });
            Object answer = HarnessNative.hostCall("HarnessProbe", (String) c[0], (String) c[1], new Object[] {c[2]});
            checkEquals(c[3], answer, classMethod + " that throws");
            List<String> log = Arrays.asList(HarnessNative.takeLog());
            check(log.stream().anyMatch(l -> l.contains(classMethod)
                                             && l.contains("java.lang.IllegalStateException: probe failure in " + c[0])),
                  classMethod + ": no log line naming the method and the exception in " + log);
        }
        HostRecorder.answerWith("HarnessProbe.echoInt", args -> {
            throw new AssertionError("an error, not an exception");
        });
        checkEquals(0, HarnessNative.hostCall("HarnessProbe", "echoInt", "(I)I", new Object[] {4}), "an Error");
        HarnessNative.takeLog();
        // Nothing is left pending: the next calls work.
        HostRecorder.reset();
        checkEquals(4, HarnessNative.hostCall("HarnessProbe", "echoInt", "(I)I", new Object[] {4}), "the next call");
        checkEquals(utf8("after"),
                    HarnessNative.hostCall("HarnessProbe", "echoString", "(Ljava/lang/String;)Ljava/lang/String;",
                                           new Object[] {utf8("after")}),
                    "the next string call");
        checkNoLogMentions("JniHostBridge");
    }

    private void nativeThreads() {
        Set<Thread> threads = new HashSet<>();
        for (int round = 0; round < 2; ++round) {
            String text = "from a native thread " + round + " ✓";
            Object answer = HarnessNative.hostCallOnNativeThread("HarnessProbe", "echoString",
                                                                 "(Ljava/lang/String;)Ljava/lang/String;",
                                                                 new Object[] {utf8(text)});
            checkEquals(utf8(text), answer, "round " + round + " answer");
            Thread caller = lastCall("HarnessProbe.echoString").thread();
            check(caller != Thread.currentThread(), "round " + round + " ran on the main thread");
            checkEquals("tellosaur-native", caller.getName(), "round " + round + " thread name");
            check(!caller.isAlive(), "round " + round + ": the native thread is still attached after it ended");
            threads.add(caller);
        }
        check(threads.size() == 2, "both rounds ran on the same thread");
        HostRecorder.answer("HarnessLateProbe.ready", true);
        checkEquals(true, HarnessNative.hostCallOnNativeThread("HarnessLateProbe", "ready", "()Z", new Object[0]),
                    "a host class first loaded from a native thread");
        checkEquals(true, HarnessNative.hostCall("HarnessLateProbe", "ready", "()Z", new Object[0]),
                    "the same method from the main thread");
        checkNoLogMentions("JniHostBridge");
    }

    private void entryPoints() {
        Set<String> listed = new HashSet<>(Arrays.asList(HarnessNative.recordEntryPoints()));
        String e = hex("é");
        FirebaseManager.onFireAdmobRewardedVideoAdLoaded("unit-é");
        FirebaseManager.onFireAdmobRewardedVideoAdFailedToLoad("no fill");
        FirebaseManager.onFireAdMobRewarded("coins", "currency", 2.5);
        FirebaseManager.onFireAdmobRewardedVideoAdClosed("unit");
        FirebaseManager.onFireAdmobRewardedVideoAdOpened("opened");
        FirebaseManager.onFireAdmobRewardedVideoAdLeftApplication("left");
        FirebaseManager.onFireAdmobRewardedVideoStarted("started");
        FirebaseManager.onFireAdmobRewardedVideoCompleted("completed");
        FirebaseManager.onRemoteFetchComplete(false);
        FirebaseManager.onFirebaseInAppMessagingParamsReceived("{\"a\":1}");
        FirebaseManager.onFirebaseMessagingParamsReceived(null);
        FBAudienceNetworkManager.onRewardedAdLoaded("placement");
        FBAudienceNetworkManager.onRewardedError("placement", "error 1001");
        FBAudienceNetworkManager.onRewardedVideoCompleted(-1.25, "placement");
        FBAudienceNetworkManager.onRewardedVideoClosed("placement");
        FBAudienceNetworkManager.onRewardedAdClicked("clicked");
        FBAudienceNetworkManager.onRewardedLoggingImpression("impression");
        FBAudienceNetworkManager.onInterstitialDisplayed();
        FBAudienceNetworkManager.onInterstitialDismissed();
        FBAudienceNetworkManager.onError();
        FBAudienceNetworkManager.onAdLoaded();
        FBAudienceNetworkManager.onAdClicked();
        FBAudienceNetworkManager.onLoggingImpression();
        TellosaurActivity.onNotificationReceived("tag", "payload");
        TellosaurActivity.onNotificationClicked(700006);
        List<String> expected = List.of(
            "FirebaseManager.onFireAdmobRewardedVideoAdLoaded main s:" + hex("unit-") + e,
            "FirebaseManager.onFireAdmobRewardedVideoAdFailedToLoad main s:" + hex("no fill"),
            "FirebaseManager.onFireAdMobRewarded main s:" + hex("coins") + " s:" + hex("currency") + " d:2.5",
            "FirebaseManager.onFireAdmobRewardedVideoAdClosed main s:" + hex("unit"),
            "FirebaseManager.onFireAdmobRewardedVideoAdOpened main s:" + hex("opened"),
            "FirebaseManager.onFireAdmobRewardedVideoAdLeftApplication main s:" + hex("left"),
            "FirebaseManager.onFireAdmobRewardedVideoStarted main s:" + hex("started"),
            "FirebaseManager.onFireAdmobRewardedVideoCompleted main s:" + hex("completed"),
            "FirebaseManager.onRemoteFetchComplete main z:false",
            "FirebaseManager.onFirebaseInAppMessagingParamsReceived main s:" + hex("{\"a\":1}"),
            "FirebaseManager.onFirebaseMessagingParamsReceived main s:",
            "FBAudienceNetworkManager.onRewardedAdLoaded main s:" + hex("placement"),
            "FBAudienceNetworkManager.onRewardedError main s:" + hex("placement") + " s:" + hex("error 1001"),
            "FBAudienceNetworkManager.onRewardedVideoCompleted main d:-1.25 s:" + hex("placement"),
            "FBAudienceNetworkManager.onRewardedVideoClosed main s:" + hex("placement"),
            "FBAudienceNetworkManager.onRewardedAdClicked main s:" + hex("clicked"),
            "FBAudienceNetworkManager.onRewardedLoggingImpression main s:" + hex("impression"),
            "FBAudienceNetworkManager.onInterstitialDisplayed main",
            "FBAudienceNetworkManager.onInterstitialDismissed main",
            "FBAudienceNetworkManager.onError main",
            "FBAudienceNetworkManager.onAdLoaded main",
            "FBAudienceNetworkManager.onAdClicked main",
            "FBAudienceNetworkManager.onLoggingImpression main",
            "TellosaurActivity.onNotificationReceived main s:" + hex("tag") + " s:" + hex("payload"),
            "TellosaurActivity.onNotificationClicked main i:700006");
        checkEntryCalls(expected, "callbacks on the main thread, before any frame");
        Set<String> fired = new HashSet<>();
        for (String line : expected) fired.add(line.substring(0, line.indexOf(' ')));
        checkEquals(listed, fired, "the library's entry points against those the host fires");
    }

    private void postedCallbacks() throws InterruptedException {
        Thread host = new Thread(() -> {
            FirebaseManager.onRemoteFetchComplete(true);
            FBAudienceNetworkManager.onRewardedVideoCompleted(10.0, "placement");
            FBAudienceNetworkManager.onRewardedVideoClosed("placement");
        }, "ad-sdk");
        host.start();
        host.join();
        checkEntryCalls(List.of(), "before the next frame");
        check(TellosaurActivity.nativeFrames(1), "a frame on the main thread");
        checkEntryCalls(List.of("FirebaseManager.onRemoteFetchComplete main z:true",
                                "FBAudienceNetworkManager.onRewardedVideoCompleted main d:10 s:" + hex("placement"),
                                "FBAudienceNetworkManager.onRewardedVideoClosed main s:" + hex("placement")),
                        "after the next frame");
        TellosaurActivity.nativeFrames(1);
        checkEntryCalls(List.of(), "a second frame");
    }

    private void seededSettings() throws InterruptedException {
        String[] keys = {"deviceOsVersion", "deviceName", "deviceUuid", "profileName"};
        // Not the test profile: the game's scenarios run outside test mode.
        String[] values = {"14", "Pixel Ü 🦖", "7f3c9a10-1b2c-4d5e-8f90-a1b2c3d4e5f6", "Harness Player"};
        check(TellosaurActivity.nativeSeedSettings(keys, values), "seeding on the main thread");
        for (int i = 0; i < keys.length; ++i) checkEquals(utf8(values[i]), HarnessNative.settingString(keys[i]), keys[i]);

        check(!TellosaurActivity.nativeSeedSettings(new String[] {"deviceName", "profileName"}, new String[] {"x"}),
              "keys and values of different lengths are refused");
        checkEquals(utf8(values[1]), HarnessNative.settingString("deviceName"), "deviceName after a refused seed");
        checkLogMentions("one value per key");

        Thread host = new Thread(() -> TellosaurActivity.nativeSeedSettings(new String[] {"sessionStartTimeStamp"},
                                                                            new String[] {"1700000000"}));
        host.start();
        host.join();
        checkEquals(new byte[0], HarnessNative.settingString("sessionStartTimeStamp"), "seeded from a Java thread, before a frame");
        TellosaurActivity.nativeFrames(1);
        checkEquals(utf8("1700000000"), HarnessNative.settingString("sessionStartTimeStamp"), "after the frame");

        check(!TellosaurActivity.nativeSeedSettings(null, null), "null arrays are refused");
        HarnessNative.takeLog();
    }

    private void mainThreadOnly() throws InterruptedException {
        boolean[] answers = new boolean[2];
        Thread other = new Thread(() -> {
            answers[0] = TellosaurActivity.nativeFrames(1);
            answers[1] = TellosaurActivity.nativeStop();
        });
        other.start();
        other.join();
        check(!answers[0], "frames ran on another thread");
        check(!answers[1], "the runtime was stopped from another thread");
        checkLogMentions("main thread only");
        check(TellosaurActivity.nativeFrames(1), "the runtime still runs for the main thread");
        check(!TellosaurActivity.nativeStart(assets, data), "a second runtime was started");
        HarnessNative.takeLog();
    }
}
