// GameScenarios: the game itself on the JVM, started by nativeStart on the build's asset pack,
// against the harness's host classes: what it sends at start-up, how it takes the host's
// callbacks from Java threads, what it makes of the host's answers and failures, that nothing
// thrown inside the library reaches the JVM, that its server reports reach the (loopback)
// server, that every host method it calls is one the library lists and the host classes have,
// and that every row of the host contract is served by both hosts.
package com.tellosaur.host;

import static com.tellosaur.host.Checks.check;
import static com.tellosaur.host.Checks.checkEquals;

import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;
import java.util.TreeSet;
import java.util.function.BooleanSupplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

final class GameScenarios {
    private static final String[] IDENTITY_KEYS = {"deviceOsVersion", "deviceName", "deviceUuid", "profileName"};
    // Not the test profile: the ad timers and the ad search order behave as on a player's device.
    private static final String[] FIRST_IDENTITY = {"13", "Pixel 7 Ü", "0b6c1f2e-5d4a-4c3b-9a8f-7e6d5c4b3a21", "Harness"};
    private static final String[] SECOND_IDENTITY = {"14", "Tablet 🦖", "4f0e9d8c-7b6a-4958-8473-625140302010", "Harness"};
    // A player who has seen the opening story and reached the fourth level, where the puzzle
    // panel shows its hint button; the how-to-play tutorial is done.
    private static final String[] RETURNING_KEYS = {"initForFirstTimeKey", "howToPlayTutorialKey", "GTMaxCompletedLevelKey"};
    private static final String[] RETURNING_VALUES = {"false", "false", "3"};

    private static final String PLAY_BUTTON = "class=MenuItem image=Images/Glyphtale/btn-play.png";
    private static final String HINT_BUTTON = "class=MenuItem image=Images/Glyphtale/Button/btn-Hints_normal.png";
    private static final String QUIT_PANEL = "name=QuitPromoPanel";
    private static final String STORE_BACKDROP = "Images/Store/IntroScene-bg.png";
    private static final String REMOTE_VALUE = "FirebaseManager.getRemoteConfigValue";
    private static final String LOAD_REWARDED = "FirebaseManager.loadRewardedVideoAd";
    // Callbacks of the ad and Firebase SDKs arrive on their threads; the game hands them to
    // its main thread, in a frame or two (an entry point may post once more).
    private static final int CALLBACK_FRAMES = 5;

    private final String assets;
    private final String data;
    private final LoopbackServer servers;
    private final Set<String> hostCalls = new TreeSet<>();
    private final List<String> log = new ArrayList<>();
    private Thread mainThread;
    private List<HostRecorder.Call> startupCalls = List.of();

    GameScenarios(String assets, String data, LoopbackServer servers) {
        this.assets = assets;
        this.data = data;
        this.servers = servers;
    }

    /**
     * The first start, as on a first launch: the identity seeded before it, and a first-ad
     * delay that this session never reaches, so that the video ad manager first loads in the
     * second session, on the order that scenario delivers.
     */
    boolean start() {
        TellosaurActivity.nativeSeedSettings(IDENTITY_KEYS, FIRST_IDENTITY);
        HostRecorder.answerWith(REMOTE_VALUE, args -> "adShowSchudleTime".equals(args[0]) ? "3600" : "");
        return startAndRecord();
    }

    void stop() {
        collectHostCalls();
        TellosaurActivity.nativeStop();
    }

    /** Adds the host methods the running game called to those of the whole run. */
    void collectHostCalls() {
        hostCalls.addAll(List.of(HarnessNative.gameHostCalls()));
    }

    List<HarnessMain.Named> all() {
        List<HarnessMain.Named> scenarios = new ArrayList<>();
        add(scenarios, "the identity seeded before start reaches the game", this::seededIdentity);
        add(scenarios, "start-up sends the start event to both trackers", this::startEvent);
        add(scenarios, "every host callback has a game entry point; an unknown one is logged", this::entryPoints);
        add(scenarios, "a remote fetch from a Java thread replaces the ad search order", this::remoteFetch);
        add(scenarios, "a host method that throws does not crash the game", this::throwingHost);
        add(scenarios, "what the library throws inside a native stays out of the JVM", this::throwingNatives);
        add(scenarios, "a notification reaches the host with its picture kind", this::notifications);
        add(scenarios, "the quit panel honours the host's installed games", this::quitPanel);
        add(scenarios, "Yes ends the game; the next start reads what the host seeded meanwhile", this::endAndRestart);
        add(scenarios, "an AdMob rewarded ad from a Java thread pays the pending hint", this::rewardedHint);
        add(scenarios, "the game's server reports reach the loopback server from inside the JVM", this::serverReports);
        add(scenarios, "every host method the game called is listed and found in the host classes", this::calledMethods);
        add(scenarios, "every row of the host contract is served by the host classes and the desktop host",
            this::hostContract);
        return scenarios;
    }

    private void add(List<HarnessMain.Named> scenarios, String name, HarnessMain.Scenario scenario) {
        scenarios.add(new HarnessMain.Named(name, () -> {
            log.clear();
            scenario.run();
        }));
    }

    private void seededIdentity() {
        checkEquals(Arrays.copyOf(FIRST_IDENTITY, 3), HarnessNative.deviceIdentity(), "the game's device identity");
    }

    private void startEvent() throws IOException {
        String[] event = {"GameApplication", "Start_Game", "label_0"};
        List<String> expected = List.of(
            "FirebaseManager.initFireAnalytics[]",
            "ZEMAGoogleAnalytics.initGoogleAnalytics[]",
            "FirebaseManager.initRemoteConfig[]",
            "FirebaseManager.initAdmob[]",
            "TenjinManager.initTenjin[" + deployment("tenjinApiKey") + "]",
            "FirebaseManager.logAnalyticEvent[" + String.join(", ", event) + ", 10]",
            "ZEMAGoogleAnalytics.sendGoogleAnalyticsEvent[" + String.join(", ", event) + ", 10]");
        List<String> seen = new ArrayList<>();
        for (HostRecorder.Call call : startupCalls) {
            check(call.thread() == mainThread, call + " was made on " + call.thread().getName());
            if (!(call.className() + "." + call.method()).equals(REMOTE_VALUE)) seen.add(call.toString());
        }
        checkEquals(expected, seen, "host calls at start-up, remote values aside");
        collectHostCalls();
        for (String tracker : List.of("FirebaseManager.logAnalyticEvent", "ZEMAGoogleAnalytics.sendGoogleAnalyticsEvent")) {
            String called = tracker + " (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
            check(hostCalls.contains(called), "not called with the event signature: " + tracker + " in " + hostCalls);
        }
    }

    private void entryPoints() {
        checkEquals(List.of(), List.of(HarnessNative.unregisteredEntryPoints()), "callbacks without an entry point");
        HarnessNative.deliver("FirebaseManager", "onNoSuchCallback", new Object[] {Boolean.TRUE});
        check(readLog().contains("JniSession: no native entry point FirebaseManager.onNoSuchCallback"),
              "no log line for the unknown callback in " + log);
    }

    private void remoteFetch() throws InterruptedException {
        checkEquals(new int[] {401, 301}, HarnessNative.adSearchOrder(), "the default order");
        HostRecorder.answerWith(REMOTE_VALUE, args -> "adSearchOrder2".equals(args[0]) ? "301,401" : "");
        onJavaThread("firebase", () -> FirebaseManager.onRemoteFetchComplete(true));
        checkEquals(List.of(), HostRecorder.callsTo(REMOTE_VALUE), "remote values read before a frame");
        checkEquals(new int[] {401, 301}, HarnessNative.adSearchOrder(), "the order before a frame");

        check(framesUntil(() -> Arrays.equals(new int[] {301, 401}, HarnessNative.adSearchOrder()), CALLBACK_FRAMES),
              "the order after the fetch: " + Arrays.toString(HarnessNative.adSearchOrder()));
        List<Object> keys = new ArrayList<>();
        for (HostRecorder.Call call : HostRecorder.callsTo(REMOTE_VALUE)) {
            check(call.thread() == mainThread, "a remote value read on " + call.thread().getName());
            keys.add(call.args().get(0));
        }
        check(keys.contains("adSearchOrder2"), "the order was not read: " + keys);
    }

    private void throwingHost() throws InterruptedException {
        HostRecorder.answerWith(REMOTE_VALUE, args -> {
            throw new IllegalStateException("remote configuration is down");
        });
        onJavaThread("firebase", () -> FirebaseManager.onRemoteFetchComplete(true));
        check(framesUntil(() -> !HostRecorder.callsTo(REMOTE_VALUE).isEmpty(), CALLBACK_FRAMES), "the fetch was not handled");
        check(TellosaurActivity.nativeFrames(30), "the game stopped running");
        check(readLog().stream().anyMatch(l -> l.contains(REMOTE_VALUE)
                                               && l.contains("threw java.lang.IllegalStateException: remote configuration is down")),
              "no log line naming the method and its exception in " + log);
        // Read as empty values, the fetch gives the built-in order.
        checkEquals(new int[] {401, 301}, HarnessNative.adSearchOrder(), "the order after a failed read");

        HostRecorder.answerWith(REMOTE_VALUE, args -> "adSearchOrder2".equals(args[0]) ? "301" : "");
        onJavaThread("firebase", () -> FirebaseManager.onRemoteFetchComplete(true));
        check(framesUntil(() -> Arrays.equals(new int[] {301}, HarnessNative.adSearchOrder()), CALLBACK_FRAMES),
              "the next fetch after the exception: " + Arrays.toString(HarnessNative.adSearchOrder()));
    }

    private void throwingNatives() throws InterruptedException {
        // On the main thread the callback is handed over at once: its native's edge stops it.
        HarnessNative.throwFromNextCallback();
        FirebaseManager.onRemoteFetchComplete(true);
        check(readLog().contains("JniEntryPoints: FirebaseManager.onRemoteFetchComplete threw std::bad_alloc"),
              "no log line for the callback's exception in " + log);
        // From a Java thread it is posted, and thrown in the next frame: nativeFrames stops it.
        HarnessNative.throwFromNextCallback();
        onJavaThread("firebase", () -> FirebaseManager.onRemoteFetchComplete(true));
        check(!TellosaurActivity.nativeFrames(1), "the frame that threw answered true");
        check(readLog().contains("JniEntryPoints: TellosaurActivity.nativeFrames threw std::bad_alloc"),
              "no log line for the frame's exception in " + log);
        HarnessNative.deliverToGame();
        check(TellosaurActivity.nativeFrames(30), "the game stopped running after the exceptions");
        // The callbacks after them reach the game again (on the main thread, at once).
        HostRecorder.answerWith(REMOTE_VALUE, args -> "adSearchOrder2".equals(args[0]) ? "301" : "");
        FirebaseManager.onRemoteFetchComplete(true);
        checkEquals(new int[] {301}, HarnessNative.adSearchOrder(), "the order after the next fetch");
        HostRecorder.answerWith(REMOTE_VALUE, args -> "");
        FirebaseManager.onRemoteFetchComplete(true);
        checkEquals(new int[] {401, 301}, HarnessNative.adSearchOrder(), "the default order back");
    }

    private void notifications() throws IOException {
        Object[][] cases = {
            // id, picture, the path the host receives, the picture kind, the message
            {700006, "Replace/Store/IntroScene-bg.png", "NotoficationImage/700006.png", "true",
             "It’s Friday Evening 😄. Come back and play for some Extra Rewards! 😃"},
            {700007, STORE_BACKDROP, STORE_BACKDROP, "false",
             "This Saturday seems lazy 😴. Come back and play for some NEW Dragons, events for extra rewards 😃."},
        };
        for (Object[] c : cases) {
            HostRecorder.reset();
            int id = (Integer) c[0];
            HarnessNative.addNewNotification(id, 3600, "Get It Now!", "message", (String) c[1]);
            String show = "TellosaurActivity.showLocalNotification";
            check(framesUntil(() -> !HostRecorder.callsTo(show).isEmpty(), 3), "notification " + id + " was not shown");
            checkEquals(List.of(List.of("Get It Now!", c[4], 3600, id, c[2], c[3])),
                        HostRecorder.callsTo(show).stream().map(HostRecorder.Call::args).toList(),
                        "notification " + id);
        }
        byte[] png = Files.readAllBytes(Path.of(data, "NotoficationImage", "700006.png"));
        check(png.length > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G', "the composed picture is not a PNG file");
    }

    private void quitPanel() throws InterruptedException {
        // The first game the panel asks about is installed; every other one is not.
        List<Boolean> answers = new ArrayList<>();
        String[] installedGame = {null};
        HostRecorder.answerWith("ApplicationManager.isGameInstalledWithPackageName", args -> {
            if (installedGame[0] == null) installedGame[0] = (String) args[0];
            boolean installed = installedGame[0].equals(args[0]);
            answers.add(installed);
            return installed;
        });
        checkEquals(0, HarnessNative.nodeTexts(QUIT_PANEL).length, "quit panels before the back key");
        boolean[] posted = new boolean[1];
        onJavaThread("main-looper", () -> posted[0] = TellosaurActivity.nativeBackPressed());
        check(posted[0], "the back key was refused");
        checkEquals(0, HarnessNative.nodeTexts(QUIT_PANEL).length, "quit panels before a frame");
        framesUntil(() -> HarnessNative.nodeTexts(QUIT_PANEL).length > 0, CALLBACK_FRAMES);
        checkEquals(1, HarnessNative.nodeTexts(QUIT_PANEL).length, "quit panels after the back key");

        long installed = answers.stream().filter(a -> a).count();
        check(installed == 1 && answers.size() > 1, "the panel's answers " + answers + " for " + installedGame[0]);
        List<String> labels = List.of(HarnessNative.nodeTexts("name=lblCenterText"));
        checkEquals(installed, labels.stream().filter("Play Now!"::equals).count(), "\"Play Now!\" cards in " + labels);
        checkEquals(answers.size() - installed, labels.stream().filter("Install Now!"::equals).count(),
                    "\"Install Now!\" cards in " + labels);

        // From the main thread the key goes straight to the next frame's input.
        check(TellosaurActivity.nativeBackPressed(), "the back key on the main thread was refused");
        TellosaurActivity.nativeFrames(1);
        checkEquals(0, HarnessNative.nodeTexts(QUIT_PANEL).length, "quit panels after the second back key");
        check(TellosaurActivity.nativeFrames(1), "the game stopped running");
    }

    private void endAndRestart() {
        TellosaurActivity.nativeBackPressed();
        TellosaurActivity.nativeFrames(1);
        check(HarnessNative.tapNode("name=lblCenterText text=Yes"), "no Yes button on the quit panel");
        check(!TellosaurActivity.nativeFrames(1), "frames still run after Yes");
        collectHostCalls();
        check(TellosaurActivity.nativeStop(), "stop");
        check(!TellosaurActivity.nativeFrames(1), "frames run after stop");

        // Seeded while no game runs: held until the next start, written before the game reads them.
        TellosaurActivity.nativeSeedSettings(IDENTITY_KEYS, SECOND_IDENTITY);
        TellosaurActivity.nativeSeedSettings(RETURNING_KEYS, RETURNING_VALUES);
        check(startAndRecord(), "start again");
        checkEquals(Arrays.copyOf(SECOND_IDENTITY, 3), HarnessNative.deviceIdentity(), "the identity after the restart");
        check(startupCalls.stream().anyMatch(c -> c.toString().equals(
                  "FirebaseManager.logAnalyticEvent[GameApplication, Start_Game, label_0, 10]")),
              "no start event after the restart: " + startupCalls);
        TellosaurActivity.nativeFrames(2);
        checkEquals(1, HarnessNative.nodeTexts(PLAY_BUTTON).length, "play buttons on the returning player's home screen");
    }

    private void rewardedHint() throws IOException, InterruptedException {
        check(HarnessNative.tapNode(PLAY_BUTTON), "no play button");
        // The hint button slides in over a second.
        TellosaurActivity.nativeFrames(90);
        check(HarnessNative.nodeTexts(HINT_BUTTON).length == 1, "no hint button on the puzzle panel");

        HostRecorder.answerWith(REMOTE_VALUE, args -> "adSearchOrder2".equals(args[0]) ? "201" : "");
        onJavaThread("firebase", () -> FirebaseManager.onRemoteFetchComplete(true));
        check(framesUntil(() -> Arrays.equals(new int[] {201}, HarnessNative.adSearchOrder()), CALLBACK_FRAMES),
              "the order after the fetch: " + Arrays.toString(HarnessNative.adSearchOrder()));
        // The first-ad timer (10 s unless configured) starts the ads on that order.
        check(framesUntil(() -> !HostRecorder.callsTo(LOAD_REWARDED).isEmpty(), 15 * 60), "no ad was loaded");
        String unit = deployment("adUnit201");
        checkEquals(List.of(unit), HostRecorder.callsTo(LOAD_REWARDED).get(0).args(), "the loaded ad unit");

        onJavaThread("admob", () -> FirebaseManager.onFireAdmobRewardedVideoAdLoaded(unit));
        TellosaurActivity.nativeFrames(CALLBACK_FRAMES);
        HostRecorder.answer("FirebaseManager.isAdsAvailable", true);
        int letters = HarnessNative.nodeTexts("class=Letter").length;
        check(HarnessNative.tapNode(HINT_BUTTON), "the hint button cannot be tapped");
        checkEquals(1, HostRecorder.callsTo("FirebaseManager.showRewardedAd").size(), "rewarded ads shown");

        onJavaThread("admob", () -> {
            FirebaseManager.onFireAdMobRewarded("coins", "currency", 10.0);
            FirebaseManager.onFireAdmobRewardedVideoAdClosed(unit);
        });
        check(!hintPaid(), "the hint was paid before the ad was watched");
        check(framesUntil(this::hintPaid, CALLBACK_FRAMES), "the hint was not paid");
        checkEquals(letters + 1, HarnessNative.nodeTexts("class=Letter").length, "letters on the panel");
        checkEquals(2, HostRecorder.callsTo(LOAD_REWARDED).size(), "loads, the next one after the close included");
        TellosaurActivity.nativeFrames(CALLBACK_FRAMES);
        checkEquals(1L, readLog().stream().filter(l -> l.startsWith("Hint letter from panel")).count(), "hints paid");
    }

    private void serverReports() throws InterruptedException {
        String udid = SECOND_IDENTITY[2];
        // The ad machinery started in this session sent its reports; the worker may still be on the last.
        long deadline = System.nanoTime() + 5_000_000_000L;
        while (reportsFor(udid).isEmpty() && System.nanoTime() < deadline) {
            TellosaurActivity.nativeFrames(1);
            Thread.sleep(10);
        }
        List<String> reports = reportsFor(udid);
        check(!reports.isEmpty(), "no report for " + udid + " among " + servers.targets());
        check(reports.stream().anyMatch(t -> t.contains("init")), "no report of the ad controller's start in " + reports);
    }

    private List<String> reportsFor(String udid) {
        return servers.targets().stream().filter(t -> t.startsWith("/reports/") && t.contains(udid)).toList();
    }

    // Host methods: a static method of the row's signature in the host classes, and answered by
    // the desktop host. Callbacks: a static native of the row's signature in the host classes
    // (the library exports it: the bridge scenarios fire each one), and an entry point of the
    // game, through which the desktop host delivers it too.
    private void hostContract() throws ClassNotFoundException {
        List<String> missing = new ArrayList<>();
        String[] hostMethods = HarnessNative.libraryHostMethods();
        String[] callbacks = HarnessNative.libraryEntryPoints();
        check(hostMethods.length > 0 && callbacks.length > 0, "the host contract is empty");
        for (String row : hostMethods) {
            if (!hostClassHas(row, false)) missing.add("host classes: " + row);
        }
        for (String row : callbacks) {
            if (!hostClassHas(row, true)) missing.add("host classes (native): " + row);
        }
        for (String row : HarnessNative.unservedByDesktopHost()) missing.add("desktop host: " + row);
        for (String row : HarnessNative.unregisteredEntryPoints()) missing.add("game entry points: " + row);
        checkEquals(List.of(), missing, "rows of the host contract not served");
    }

    private void calledMethods() throws ClassNotFoundException {
        collectHostCalls();
        // A record that saw nothing would pass below; these the scenarios above make.
        for (String expected : List.of("FirebaseManager.logAnalyticEvent", "ZEMAGoogleAnalytics.sendGoogleAnalyticsEvent",
                                       "TenjinManager.initTenjin", "FirebaseManager.showRewardedAd", LOAD_REWARDED,
                                       REMOTE_VALUE, "ApplicationManager.isGameInstalledWithPackageName",
                                       "TellosaurActivity.showLocalNotification")) {
            check(hostCalls.stream().anyMatch(c -> c.startsWith(expected + " ")), expected + " is not among " + hostCalls);
        }
        Set<String> listed = Set.of(HarnessNative.libraryHostMethods());
        List<String> unlisted = new ArrayList<>();
        List<String> missing = new ArrayList<>();
        for (String call : hostCalls) {
            if (!listed.contains(call)) unlisted.add(call);
            if (!hostClassHas(call, false)) missing.add(call);
        }
        checkEquals(List.of(), unlisted, "host methods the game called that the library does not list");
        checkEquals(List.of(), missing, "host methods the game called that the host classes lack");
    }

    private boolean startAndRecord() {
        mainThread = Thread.currentThread();
        int before = HostRecorder.calls().size();
        boolean started = TellosaurActivity.nativeStart(assets, data);
        List<HostRecorder.Call> calls = HostRecorder.calls();
        startupCalls = calls.subList(before, calls.size());
        return started;
    }

    private boolean hintPaid() {
        return readLog().stream().anyMatch(l -> l.startsWith("Hint letter from panel"));
    }

    // The log since the scenario began; the harness's own log reads take it from the library.
    private List<String> readLog() {
        log.addAll(List.of(HarnessNative.takeLog()));
        return log;
    }

    // One frame at a time until the condition holds; false when it still fails after `limit`.
    private static boolean framesUntil(BooleanSupplier condition, int limit) {
        for (int i = 0; i < limit && !condition.getAsBoolean(); ++i) TellosaurActivity.nativeFrames(1);
        return condition.getAsBoolean();
    }

    private static void onJavaThread(String name, Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, name);
        thread.start();
        thread.join();
    }

    // A value of the deployment settings shipped in the asset pack.
    private String deployment(String key) throws IOException {
        String settings = Files.readString(Path.of(assets, "Config", "deployment.json"), StandardCharsets.UTF_8);
        Matcher found = Pattern.compile("\"" + Pattern.quote(key) + "\"\\s*:\\s*\"([^\"]*)\"").matcher(settings);
        check(found.find(), key + " is not in the shipped deployment settings");
        return found.group(1);
    }

    // Whether com.tellosaur.host has the static method of "Class.method signature", native or not.
    private static boolean hostClassHas(String call, boolean isNative) throws ClassNotFoundException {
        String[] parts = call.split("[. ]", 3);
        Class<?> type = Class.forName(HarnessMain.class.getPackageName() + "." + parts[0]);
        for (Method method : type.getDeclaredMethods()) {
            if (method.getName().equals(parts[1]) && Modifier.isStatic(method.getModifiers())
                && Modifier.isNative(method.getModifiers()) == isNative && descriptor(method).equals(parts[2])) {
                return true;
            }
        }
        return false;
    }

    private static String descriptor(Method method) {
        StringBuilder out = new StringBuilder("(");
        for (Class<?> parameter : method.getParameterTypes()) out.append(descriptor(parameter));
        return out.append(')').append(descriptor(method.getReturnType())).toString();
    }

    private static String descriptor(Class<?> type) {
        if (type.isArray()) return type.getName().replace('.', '/');
        if (!type.isPrimitive()) return "L" + type.getName().replace('.', '/') + ";";
        return switch (type.getName()) {
            case "void" -> "V";
            case "boolean" -> "Z";
            case "int" -> "I";
            case "double" -> "D";
            case "long" -> "J";
            case "float" -> "F";
            case "short" -> "S";
            case "byte" -> "B";
            default -> "C";
        };
    }
}
