// HarnessMain: plays the Java host around the library inside a real JVM. It starts the game on
// the build's asset pack, with its servers on a loopback server, runs the bridge scenarios and
// then the game scenarios; one line per scenario, then "N passed, M failed"; exit code 0 only
// when all pass.
// Usage: HarnessMain <path of libtellosaur_jni.so> <asset pack> <work directory, emptied first>
package com.tellosaur.host;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

public final class HarnessMain {
    interface Scenario {
        void run() throws Exception;
    }

    record Named(String name, Scenario scenario) {}

    private int passed;
    private int failed;

    private HarnessMain() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.err.println("usage: HarnessMain <library> <asset pack> <work directory>");
            System.exit(2);
        }
        System.load(Path.of(args[0]).toAbsolutePath().toString());
        String assets = Path.of(args[1]).toAbsolutePath().toString();
        Path work = Path.of(args[2]).toAbsolutePath();
        empty(work);
        String data = Files.createDirectories(work.resolve("data")).toString();

        // The game's servers are a loopback server: nothing the library sends leaves the machine.
        LoopbackServer servers = new LoopbackServer();
        Path deployment = work.resolve("deployment.json");
        Files.writeString(deployment, "{\"reportingBaseUrl\": \"" + servers.url() + "reports/\", "
                                      + "\"catalogueBaseUrl\": \"" + servers.url() + "plist/\"}\n");
        HarnessNative.overrideDeployment(deployment.toString());

        HarnessNative.captureLog(true);
        GameScenarios game = new GameScenarios(assets, data, servers);
        if (!game.start()) {
            System.out.println("FAIL the game does not start");
            for (String line : HarnessNative.takeLog()) System.out.println("    log: " + line);
            System.out.println("0 passed, 1 failed");
            System.exit(1);
        }

        HarnessMain harness = new HarnessMain();
        HarnessNative.recordEntryPoints();
        harness.run(new BridgeScenarios(assets, data).all(), null, work);
        HarnessNative.deliverToGame();
        harness.run(game.all(), game, work);
        game.stop();
        servers.close();
        HarnessNative.captureLog(false);
        System.out.println(harness.passed + " passed, " + harness.failed + " failed");
        System.exit(harness.failed == 0 ? 0 : 1);
    }

    // Each scenario starts after a frame, with no recorded host calls, callbacks or log lines.
    // A failed game scenario leaves the scene it failed in beside the work directory's data.
    private void run(List<Named> scenarios, GameScenarios game, Path work) {
        for (Named entry : scenarios) {
            TellosaurActivity.nativeFrames(1);
            if (game != null) game.collectHostCalls();
            HostRecorder.reset();
            HarnessNative.takeEntryCalls();
            HarnessNative.takeLog();
            try {
                entry.scenario().run();
                System.out.println("PASS " + entry.name());
                ++passed;
            } catch (Throwable failure) {
                String reason = failure instanceof Checks.Failure ? failure.getMessage() : failure.toString();
                System.out.println("FAIL " + entry.name() + ": " + reason);
                for (String line : HarnessNative.takeLog()) System.out.println("    log: " + line);
                if (game != null) {
                    Path tree = work.resolve("failed-" + (passed + failed) + "-tree.json");
                    if (HarnessNative.writeTree(tree.toString())) System.out.println("    scene: " + tree);
                }
                ++failed;
            }
        }
    }

    private static void empty(Path directory) throws IOException {
        if (Files.exists(directory)) {
            try (Stream<Path> paths = Files.walk(directory)) {
                for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
            }
        }
        Files.createDirectories(directory);
    }
}
