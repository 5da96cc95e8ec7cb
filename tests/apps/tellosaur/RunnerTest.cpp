// Whole runs of the runner on a fresh data directory: start-up, scripts, exit codes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/tellosaur/Runner.h"
#include "apps/tellosaur/RunnerFiles.h"
#include "game/LevelDatabaseFixture.h"
#include "support/Files.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// Runs the whole runner in-process against a throwaway folder and judges it by what it leaves
// behind: exit code, printed text, host log and the files its script wrote. SetUp ships a small
// database and points every path in the options below root. A test then adjusts the options, and
// runScript writes the script file and calls run. The options and the data folder outlive a run,
// so a second runScript in the same test acts as a later start of the same installation. TearDown
// deletes the folder, which a death test child that exits early has to do itself.
class Runs : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, and gives a re-executed
        // death test child its own folder.
        root = fs::path(::testing::TempDir()) / ("runner-" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left by a killed run may be here. Removing a
        // folder that does not exist is no error.
        fs::remove_all(root);
        // Nothing else in the fixture creates root, and a file stream makes no folders, so every
        // file the tests write there depends on this call.
        gametest::shipDatabases(root / "assets", {{"LAND", "LAND", 0, "", ""}});
        options.headless = true;
        options.assets = (root / "assets").string();
        options.data = (root / "data").string();
        options.hostLog = (root / "host.jsonl").string();
        options.seed = 3;
    }
    void TearDown() override { fs::remove_all(root); }

    void writeScript(const std::string& text) {
        options.script = (root / "script.txt").string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // run opens the script.
        std::ofstream(options.script) << text;
    }
    int runScript(const std::string& text) {
        writeScript(text);
        return run(options);
    }
    // One JSON document per line, in the order logged. A malformed line throws and so fails the
    // test; a log that is not there gives an empty list.
    std::vector<nlohmann::json> hostLog() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(root / "host.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // The name is relative to root. Parsing throws when the file is absent or empty, so a script
    // that never wrote its settings cannot pass unnoticed.
    nlohmann::json settings(const std::string& name) const {
        std::ifstream in(root / name);
        return nlohmann::json::parse(in);
    }

    fs::path root;
    Options options;
};

TEST_F(Runs, AFreshStartCopiesTheDatabasesAndSendsTheStartEvent) {
    ASSERT_EQ(runScript("wait 0.5\nsettings " + (root / "first.json").string() + "\n"), 0);
    EXPECT_TRUE(fs::exists(root / "data/Glyphtale.sqlite"));
    EXPECT_TRUE(fs::exists(root / "data/BinaryDatabase/scores.sqlite"));
    bool startEvent = false;
    // One matching line anywhere in the log is enough. The braced list of four becomes a JSON
    // array, so the arguments must agree in number and order as well as in value.
    for (const auto& line : hostLog())
        startEvent = startEvent || (line["method"] == "logAnalyticEvent" &&
                                    line["sig"] == "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V" &&
                                    line["args"] == nlohmann::json({"GameApplication", "Start_Game", "label_0", 10}));
    EXPECT_TRUE(startEvent);
    int domain = settings("first.json")["userDomainIdKey"];
    EXPECT_GE(domain, 1);
    EXPECT_LE(domain, 4);

    // Another seed on the same data folder: a domain drawn again could come out differently, so an
    // equal one points to the stored value being kept.
    options.seed = 99;
    ASSERT_EQ(runScript("settings " + (root / "second.json").string() + "\n"), 0);
    EXPECT_EQ(settings("second.json")["userDomainIdKey"], domain) << "the domain is chosen once";
}

TEST_F(Runs, ScriptFailuresEndWithExitCodeTwo) {
    EXPECT_EQ(runScript("tap-node class=NoSuchPanel\n"), 2);
    EXPECT_EQ(runScript("wait soon\n"), 2);
    EXPECT_EQ(runScript("host NoClass.noMethod 1\n"), 2);
    // Set directly, because runScript would create the file whose absence is tested.
    options.script = (root / "missing.txt").string();
    EXPECT_EQ(run(options), 2);
}

TEST_F(Runs, DumpsAndHostEntryPoints) {
    // The test does not create the out folder; the dump command has to, or the parse below throws.
    std::string dump = (root / "out/tree.json").string();
    ASSERT_EQ(runScript("frames 2\nhost FirebaseManager.onRemoteFetchComplete true\ndump " + dump + "\n"), 0);
    std::ifstream in(dump);
    nlohmann::json tree = nlohmann::json::parse(in);
    EXPECT_EQ(tree["class"], "Scene");
    ASSERT_EQ(tree["children"].size(), 3u) << "backdrop holder, root layer, router layer";
    // The order of the children matters beyond this test: others reach the GameHud as child 2.
    EXPECT_EQ(tree["children"][1]["class"], "GameNode");
    EXPECT_EQ(tree["children"][2]["class"], "GameHud");
}

TEST(RunnerOptions, ParseAndRefuse) {
    const char* good[] = {"tellosaur",   "--headless", "--window", "1080x1920",
                          "--safe-area", "0,40,0,90",  "--seed",   "5"};
    std::string error;
    // The count is given by hand and must match the array: the program name, three options with a
    // value and one without.
    auto options = parseOptions(8, good, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->window, (engine::Size{1080, 1920}));
    EXPECT_FLOAT_EQ(options->insets[3], 90);
    EXPECT_EQ(*options->seed, 5u);
    // Each row breaks one thing: a value that does not parse, a missing value, three insets
    // instead of four, a negative seed, an unknown option. In the last row each value is valid
    // alone, but the first and third insets take 60 + 60 = 120 from a window only 100 on each
    // side.
    const std::vector<std::vector<const char*>> bad = {
        {"tellosaur", "--window", "big"},
        {"tellosaur", "--window"},
        {"tellosaur", "--safe-area", "1,2,3"},
        {"tellosaur", "--seed", "-1"},
        {"tellosaur", "--fast"},
        {"tellosaur", "--window", "100x100", "--safe-area", "60,0,60,0"},
    };
    for (const auto& argv : bad)
        EXPECT_FALSE(parseOptions(static_cast<int>(argv.size()), argv.data(), error)) << argv[1];
}

}  // namespace
}  // namespace runner

namespace runner {
namespace {

TEST_F(Runs, TheAttributionKeyNeverReachesTheHostLog) {
    fs::create_directories(root / "assets/Config");
    std::ofstream(root / "assets/Config/deployment.json") << R"({"tenjinApiKey": "SECRETKEY0123456789ABCDEFGHIJKLM"})";
    ASSERT_EQ(runScript("frames 1\n"), 0);
    const std::string log = engine::testing::readText(root / "host.jsonl");
    // Proves that the call was logged at all; without it, the check for the key's absence would
    // also pass on a log that never mentions the call.
    EXPECT_NE(log.find("initTenjin"), std::string::npos);
    // Looks for the beginning of the key only, so a shortened key in the log fails too.
    EXPECT_EQ(log.find("SECRETKEY"), std::string::npos);
}

}  // namespace
}  // namespace runner

namespace runner {
namespace {

TEST_F(Runs, TheHomeScreenOpensOneFrameAfterStart) {
    options.host = (root / "host.json").string();
    std::ofstream(options.host) << R"({"settings": {"initForFirstTimeKey": false}})";
    std::string before = (root / "before.json").string(), after = (root / "after.json").string();
    // One run with two dumps: the first is taken before any scripted frame, the second after
    // exactly one, so a screen that opens a frame early or late fails.
    ASSERT_EQ(runScript("dump " + before + "\nframes 1\ndump " + after + "\n"), 0);
    auto hudChildren = [](const std::string& path) {
        std::ifstream in(path);
        nlohmann::json tree = nlohmann::json::parse(in);
        std::vector<std::string> classes;
        // A missing key reads as null and gives an empty list, which the first check alone would
        // accept. The second check walks the same path and must find GTHome there.
        for (const auto& child : tree["children"][2]["children"]) classes.push_back(child["class"]);
        return classes;
    };
    EXPECT_TRUE(hudChildren(before).empty());
    EXPECT_EQ(hudChildren(after), std::vector<std::string>{"GTHome"});
}

}  // namespace
}  // namespace runner

namespace runner {
namespace {

TEST_F(Runs, MarkingTheFirstFrameDrawsItBeforeTheScriptAndSaysSoOnStandardError) {
    // How a start is timed from outside: the line comes once, after a frame that drew the home
    // screen, and the script then finds that screen up.
    const char* argv[] = {"tellosaur", "--headless", "--mark-first-frame"};
    std::string error;
    auto parsed = parseOptions(3, argv, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->markFirstFrame);
    // The parsed options only show that the flag is understood. The run uses the fixture's
    // options, which hold the test folders.
    options.markFirstFrame = true;
    options.host = (root / "host.json").string();
    std::ofstream(options.host) << R"({"settings": {"initForFirstTimeKey": false}})";
    const std::string tree = (root / "tree.json").string();
    ::testing::internal::CaptureStderr();
    // The script asks for no frames, so a home screen in this dump can only come from the frame
    // drawn before the script began.
    ASSERT_EQ(runScript("dump " + tree + "\n"), 0);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Compared whole, so a second such line, or anything else on standard error, fails.
    EXPECT_EQ(printed, "first frame drawn\n");
    std::ifstream in(tree);
    const nlohmann::json dumped = nlohmann::json::parse(in);
    EXPECT_EQ(dumped["children"][2]["children"][0]["class"], "GTHome");
}

TEST_F(Runs, ACommandWhoseFileCannotBeOpenedEndsTheRunWithExitCodeOne) {
    std::ofstream(root / "plain.txt") << "a file, not a folder\n";
    const std::string underAFile = (root / "plain.txt/out.json").string();
    // Two ways for opening to fail: a parent that is a plain file, and a target that is itself a
    // folder.
    for (const std::string& file : {underAFile, root.string()}) {
        for (const char* command : {"settings", "dump", "screenshot"}) {
            ::testing::internal::CaptureStderr();
            const int code = runScript("frames 1\n" + std::string(command) + " " + file + "\n");
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(code, 1) << command << " " << file;
            // The match stops at the last colon, because the reason after it differs between the
            // two paths.
            EXPECT_NE(said.find("tellosaur: script line 2: cannot write " + file + ": "), std::string::npos)
                << command << " " << file << " said: " << said;
        }
    }
}

// A write that fails after the file opened (a full disk; /dev/full): here the file size limit
// makes every write fail. The game runs on regardless (its own stores fall back to memory), so
// the command's write is what ends the run. stderr cannot be written either, so only the exit
// code tells.
TEST_F(Runs, ACommandWhoseWriteFailsEndsTheRunWithExitCodeOne) {
    // The threadsafe style starts the test binary afresh for each child, which runs SetUp again
    // and builds these paths from its own root.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first script is the control: under the same limit a run without a writing command still
    // ends with 0, so each 1 below belongs to its command.
    const std::pair<std::string, int> scripts[] = {
        {"frames 1\n", 0},
        {"frames 1\nsettings " + (root / "out/settings.json").string() + "\n", 1},
        {"frames 1\ndump " + (root / "out/tree.json").string() + "\n", 1},
        {"frames 1\nscreenshot " + (root / "out/frame.png").string() + "\n", 1},
        {"frames 1\necho nowhere to go\n", 1},
    };
    for (const auto& [script, code] : scripts) {
        // The order inside matters. The script is written before the limit, or it would be empty.
        // Standard output becomes a regular file because the size limit does not apply to pipes or
        // terminals, and echo would succeed there. SIGXFSZ is ignored because by default it kills
        // the process, whereas an ignored one lets the write return an error. Exit code 100 marks
        // a failed redirection, apart from the runner's own codes.
        EXPECT_EXIT(
            {
                writeScript(script);
                if (!std::freopen((root / "stdout.txt").c_str(), "w", stdout)) std::exit(100);
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit nothing = {};  // no commas inside the macro's argument
                ::setrlimit(RLIMIT_FSIZE, &nothing);
                const int exitCode = run(options);
                fs::remove_all(root);  // the exit skips the folder's removal
                std::exit(exitCode);
            },
            ::testing::ExitedWithCode(code), "")
            << script;
    }
    EXPECT_FALSE(fs::exists(root / "out/tree.json")) << "a torn file is removed";
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TELLO_TEST_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TELLO_TEST_SANITIZED
#endif

// Caps a death test child's address space, so that a read without bound stops there instead
// of exhausting the machine. The sanitizers reserve address space of their own.
void limitMemory() {
#ifndef TELLO_TEST_SANITIZED
    // 4 GiB, as soft and hard limit. The cast comes before the shift because 4 << 30 does not fit
    // a 32-bit int.
    const rlimit cap{std::size_t{4} << 30, std::size_t{4} << 30};
    ::setrlimit(RLIMIT_AS, &cap);
#endif
}

// The files named on the command line: a FIFO would block the start, /dev/zero never ends,
// a folder or an oversized file is no settings file or script either.
TEST_F(Runs, OnlyRegularFilesOfBoundedSizeAreRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path fifo = root / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = root / "big.txt";
    // One byte over the limit, the smallest size that must be refused;
    // AScriptAsLargeAsTheLimitRuns covers the limit itself.
    std::ofstream(big) << std::string(inputFileLimit + 1, '#');
    struct Case {
        std::string option;
        int code;
    };
    // The same unreadable file ends the run with 1 as host or deploy file but with 2 as script,
    // like other script failures.
    const Case readers[] = {{"--host", 1}, {"--deploy", 1}, {"--script", 2}};
    const std::pair<fs::path, std::string> files[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {root, "not a regular file"},
        {big, "larger than 1 MiB"},
    };
    for (const Case& c : readers) {
        for (const auto& [file, why] : files) {
            // The conditional yields the option itself, so the assignment sets that one and leaves
            // the other two as the fixture had them. A child killed by the alarm ends by a signal,
            // which does not count as exiting with the expected code.
            EXPECT_EXIT(
                {
                    // A read that blocks or never ends fails the test here instead of hanging it.
                    ::alarm(20);
                    limitMemory();
                    (c.option == "--host"     ? options.host
                     : c.option == "--deploy" ? options.deploy
                                              : options.script) = file.string();
                    const int code = run(options);
                    fs::remove_all(root);
                    std::exit(code);
                },
                // The child's folder has a name of its own.
                ::testing::ExitedWithCode(c.code), c.option + " [^ ]+: " + why)
                << c.option << " " << file;
        }
    }
}

TEST_F(Runs, AScriptAsLargeAsTheLimitRuns) {
    std::string text = "frames 1\n";
    // The first line has 9 characters, so limit - 9 - 1 signs and the final newline fill the file
    // exactly. They form a single long line, which the run must get past without an error.
    text += std::string(inputFileLimit - text.size() - 1, '#') + "\n";
    ASSERT_EQ(text.size(), inputFileLimit);
    EXPECT_EQ(runScript(text), 0);
}

// The window mode of scripts/run names its data folder relative to the working directory: a
// second start on it finds the player's level database where the first left it.
TEST_F(Runs, ARelativeDataFolderKeepsTheFoundWordsOnTheNextStart) {
    // Restores the working directory on every way out, a failed ASSERT included, and before
    // TearDown deletes the folder the process would otherwise be standing in. It must be declared
    // before the change below, since it records the directory when constructed.
    struct WorkingDirectory {
        fs::path before = fs::current_path();
        ~WorkingDirectory() { fs::current_path(before); }
    } restore;
    fs::current_path(root);
    options.data = "data";
    options.hostLog.clear();
    auto start = [&] {
        ::testing::internal::CaptureStdout();
        int code = runScript("frames 2\n");
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 0) << printed;
        return printed;
    };
    EXPECT_NE(start().find("DB already not in documents Glyphtale.sqlite"), std::string::npos);
    sqlite3* db = nullptr;
    // Opened by its absolute path, which also shows that the relative folder was resolved against
    // the working directory.
    ASSERT_EQ(sqlite3_open((root / "data/Glyphtale.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE LevelInfo SET c1='DAN' WHERE LevelId=1", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the second start, so that the run does not meet a database still held open
    // here.
    sqlite3_close(db);

    std::string second = start();
    EXPECT_NE(second.find("DB already in documents Glyphtale.sqlite"), std::string::npos) << second;
    EXPECT_EQ(second.find("DB already not in documents"), std::string::npos) << second;
    // The shipped database was not copied over the edited one. This also confirms that the update
    // hit a row, as SQLite reports success when none matches.
    EXPECT_EQ(gametest::readColumn((root / "data/Glyphtale.sqlite").string(), 1, "c1"), "DAN");
    EXPECT_FALSE(fs::exists(root / "data/data")) << "the folder was put in front of itself";
}

}  // namespace
}  // namespace runner
