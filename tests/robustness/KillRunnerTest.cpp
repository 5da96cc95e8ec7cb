// KillRunnerTest: the real runner autoplaying on one data folder, killed (SIGKILL) at seeded
// random moments and started again; after every kill the stores open whole and progress, coins
// and found words never go back. A kill inside the opening story starts the story again from its
// first level, so the stored level is held to going forward only once the story is over. The
// data folder is given once as a whole path and once relative to the runner's working
// directory. TELLO_KILL_ROUNDS and TELLO_KILL_SEED change the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/SettingsStore.h"
#include "support/TemporaryFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int killAfterMinMs = 50;
constexpr int killAfterMaxMs = 900;
// The stored level when the opening story ends (its levels are 0 to 2).
constexpr int firstLevelAfterStory = 3;

unsigned long environmentNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoul(text, nullptr, 10);
}

std::vector<std::string> splitWords(const std::string& list) {
    std::vector<std::string> words;
    if (list.empty()) return words;
    std::stringstream in(list);
    for (std::string word; std::getline(in, word, ',');) words.push_back(word);
    if (list.back() == ',') words.push_back("");
    return words;
}

// What the data folder holds after a run; `ok` false with `problem` when a store is unusable.
struct Snapshot {
    bool settingsSeen = false;
    bool levelsSeen = false;
    bool storyOver = false;
    int level = 0;
    int coins = 0;
    std::map<int, std::string> foundWords;
    std::string problem;
};

std::string integrityOf(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    std::string answer = "no answer";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        answer = text ? reinterpret_cast<const char*>(text) : "null";
    }
    sqlite3_finalize(statement);
    return answer;
}

// Opened for writing, as the game opens it, so that a journal left by the kill is rolled back.
Snapshot readLevelDatabase(const std::string& path, Snapshot snapshot) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        snapshot.problem = "Glyphtale.sqlite does not open: " + std::string(db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close(db);
        return snapshot;
    }
    std::string integrity = integrityOf(db);
    if (integrity != "ok") snapshot.problem = "Glyphtale.sqlite integrity_check: " + integrity;
    sqlite3_stmt* statement = nullptr;
    if (snapshot.problem.empty() && sqlite3_prepare_v2(db, "SELECT LevelId, c1 FROM LevelInfo ORDER BY LevelId", -1,
                                                       &statement, nullptr) == SQLITE_OK) {
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            const unsigned char* c1 = sqlite3_column_text(statement, 1);
            snapshot.foundWords[sqlite3_column_int(statement, 0)] = c1 ? reinterpret_cast<const char*>(c1) : "";
        }
        if (step != SQLITE_DONE) snapshot.problem = "reading LevelInfo: " + std::string(sqlite3_errmsg(db));
    } else if (snapshot.problem.empty()) {
        snapshot.problem = "no LevelInfo in Glyphtale.sqlite: " + std::string(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return snapshot;
}

Snapshot readDataFolder(const fs::path& data) {
    Snapshot snapshot;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().find(".broken-") != std::string::npos)
            snapshot.problem = "a store was moved aside: " + entry.path().filename().string();
    if (!snapshot.problem.empty()) return snapshot;

    fs::path settings = data / "settings.sqlite";
    if (fs::exists(settings)) {
        snapshot.settingsSeen = true;
        auto store = engine::SettingsStore::open(settings.string());
        snapshot.storyOver = !store->getBool("initForFirstTimeKey", true);
        snapshot.level = store->getInt("glyphtaleLevelKey");
        snapshot.coins = store->getInt("gtTotalCoinKey");
        store.reset();
        // A store that would not open is moved aside by `open`; it shows here.
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path().filename().string().find(".broken-") != std::string::npos)
                snapshot.problem = "settings.sqlite does not open as a store";
        if (!snapshot.problem.empty()) return snapshot;
    }
    fs::path levels = data / "Glyphtale.sqlite";
    if (fs::exists(levels)) {
        snapshot.levelsSeen = true;
        snapshot = readLevelDatabase(levels.string(), snapshot);
    }
    return snapshot;
}

// The runner in a process of its own in the working directory `directory`, its output into `log`.
class RunnerProcess {
public:
    RunnerProcess(const std::vector<std::string>& arguments, const std::string& directory, const std::string& log) {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        started_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunnerProcess() {
        if (started_ && !reaped_) kill();
    }
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool started() const { return started_; }
    // True when the process had already ended by itself (its wait status in `status`).
    bool kill(int* status = nullptr) {
        int waitStatus = 0;
        bool endedAlready = ::waitpid(pid_, &waitStatus, WNOHANG) == pid_;
        if (!endedAlready) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &waitStatus, 0);
        }
        reaped_ = true;
        if (status) *status = waitStatus;
        return endedAlready;
    }
    // True when the process has ended (its wait status in `status`); never waits.
    bool endedBy(int* status) {
        if (::waitpid(pid_, status, WNOHANG) != pid_) return false;
        reaped_ = true;
        return true;
    }
    int wait() {
        int waitStatus = 0;
        ::waitpid(pid_, &waitStatus, 0);
        reaped_ = true;
        return waitStatus;
    }

private:
    pid_t pid_ = -1;
    bool started_ = false;
    bool reaped_ = false;
};

std::string lastAutoplayLine(const std::string& log) {
    std::ifstream in(log);
    std::string last = "(no autoplay line)";
    for (std::string line; std::getline(in, line);)
        if (line.rfind("autoplay: ", 0) == 0) last = line;
    return last;
}

// The found words of every level seen before are still there, as a prefix of whole words.
void expectWordsOnlyGrow(const std::map<int, std::string>& before, const std::map<int, std::string>& after) {
    for (const auto& [id, oldList] : before) {
        auto now = after.find(id);
        if (now == after.end()) {
            ADD_FAILURE() << "level " << id << " is gone from Glyphtale.sqlite";
            continue;
        }
        std::vector<std::string> oldWords = splitWords(oldList), newWords = splitWords(now->second);
        bool prefix =
            oldWords.size() <= newWords.size() && std::equal(oldWords.begin(), oldWords.end(), newWords.begin());
        EXPECT_TRUE(prefix) << "c1 of level " << id << " went from \"" << oldList << "\" to \"" << now->second << "\"";
    }
}

enum class DataFolder { Whole, Relative };

class KillRunner : public ::testing::TestWithParam<DataFolder> {
protected:
    engine::testing::TemporaryFolder folder{"kill-runner"};
    fs::path data = folder.at("data");
    std::string log = folder.at("runner.log");

    // The runner starts in the temporary folder, so "data" names the same folder as `data`.
    RunnerProcess start(int levels, unsigned long seed) const {
        std::string named = GetParam() == DataFolder::Relative ? "data" : data.string();
        return RunnerProcess({TELLO_RUNNER_PATH, "--headless", "--autoplay", std::to_string(levels), "--assets",
                              TELLO_ASSET_DIR, "--data", named, "--seed", std::to_string(seed)},
                             folder.path(), log);
    }
};

TEST_P(KillRunner, KilledAtAnyMomentKeepsStoresWholeAndProgressForward) {
    ASSERT_TRUE(fs::is_regular_file(TELLO_RUNNER_PATH)) << "the runner is built first";
    ASSERT_TRUE(fs::is_regular_file(fs::path(TELLO_ASSET_DIR) / "Database/Glyphtale.sqlite"))
        << "the level database is built first";
    fs::create_directories(data);
    const unsigned long rounds = environmentNumber("TELLO_KILL_ROUNDS", 20);
    const unsigned long seed = environmentNumber("TELLO_KILL_SEED", 1);
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> killAfter(killAfterMinMs, killAfterMaxMs);

    Snapshot last;
    int endedByThemselves = 0;
    int roundsAfterStory = 0;
    for (unsigned long round = 1; round <= rounds; ++round) {
        const int delay = killAfter(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " ms");
        {
            RunnerProcess runner = start(1000, seed + round);
            ASSERT_TRUE(runner.started());
            // The moment of the kill is the point of the test, so this one waits on the clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            int status = 0;
            if (runner.kill(&status)) {
                ++endedByThemselves;
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << "the runner ended by itself, badly: " << lastAutoplayLine(log);
            }
        }
        Snapshot now = readDataFolder(data);
        ASSERT_EQ(now.problem, "") << lastAutoplayLine(log);
        EXPECT_TRUE(now.settingsSeen || !last.settingsSeen) << "settings.sqlite is gone";
        EXPECT_TRUE(now.levelsSeen || !last.levelsSeen) << "Glyphtale.sqlite is gone";
        EXPECT_TRUE(now.storyOver || !last.storyOver) << "initForFirstTimeKey came back";
        if (now.storyOver) {
            EXPECT_GE(now.level, last.storyOver ? last.level : firstLevelAfterStory) << "glyphtaleLevelKey went back";
        } else {
            EXPECT_LE(now.level, firstLevelAfterStory) << "glyphtaleLevelKey beyond the opening story";
        }
        EXPECT_GE(now.coins, last.coins) << "gtTotalCoinKey went back";
        expectWordsOnlyGrow(last.foundWords, now.foundWords);
        if (::testing::Test::HasFailure()) return;
        if (last.storyOver) ++roundsAfterStory;
        last = now;
    }

    // After all the kills the game still plays on from where it was.
    RunnerProcess runner = start(1, seed);
    ASSERT_TRUE(runner.started());
    int status = runner.wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a clean run after the kills: " << lastAutoplayLine(log);
    Snapshot after = readDataFolder(data);
    ASSERT_EQ(after.problem, "");
    EXPECT_TRUE(after.storyOver) << "the clean run ended the opening story";
    EXPECT_GT(after.level, last.storyOver ? last.level : firstLevelAfterStory - 1) << "the clean run won a level";
    EXPECT_GE(after.coins, last.coins);
    expectWordsOnlyGrow(last.foundWords, after.foundWords);

    int wordsFound = 0;
    for (const auto& [id, list] : after.foundWords) wordsFound += static_cast<int>(splitWords(list).size());
    std::printf(
        "kill rounds on a %s data folder: %lu (%d killed in normal play, %d ended before the kill); level %d, coins "
        "%d, %d found words kept\n",
        GetParam() == DataFolder::Relative ? "relative" : "whole-path", rounds, roundsAfterStory, endedByThemselves,
        after.level, after.coins, wordsFound);
}

// Two runners started at once on one empty data folder: the second says it cannot take the
// folder and ends with exit code 1, and the first plays on with its settings on disk.
TEST(TwoRunners, TheSecondOnOneDataFolderSaysItCannotTakeIt) {
    ASSERT_TRUE(fs::is_regular_file(TELLO_RUNNER_PATH)) << "the runner is built first";
    engine::testing::TemporaryFolder folder{"two-runners"};
    const std::string data = folder.at("data");
    auto command = [&](const char* levels) {
        return std::vector<std::string>{TELLO_RUNNER_PATH, "--headless",    "--autoplay", levels,
                                        "--assets",        TELLO_ASSET_DIR, "--data",     data};
    };
    RunnerProcess first(command("1000"), folder.path(), folder.at("first.log"));
    ASSERT_TRUE(first.started());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(fs::path(data) / "settings.sqlite") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(fs::path(data) / "settings.sqlite")) << "the first runner never started";

    RunnerProcess second(command("3"), folder.path(), folder.at("second.log"));
    ASSERT_TRUE(second.started());
    int status = 0;
    bool ended = false;
    while (!(ended = second.endedBy(&status)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ended) << "the second runner played on the folder in use: "
                       << lastAutoplayLine(folder.at("second.log"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    std::ifstream in(folder.at("second.log"));
    std::vector<std::string> said;
    for (std::string line; std::getline(in, line);) said.push_back(line);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "tellosaur: the data folder " + data + " is in use by another run; it cannot be taken");
    EXPECT_EQ(said.size(), 1u) << "the second runner went on: " << lastAutoplayLine(folder.at("second.log"));

    EXPECT_FALSE(first.kill()) << "the first runner still plays";
    Snapshot after = readDataFolder(data);
    EXPECT_EQ(after.problem, "");
    std::ifstream firstLog(folder.at("first.log"));
    for (std::string line; std::getline(firstLog, line);)
        EXPECT_EQ(line.find("kept in memory only"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(DataFolders, KillRunner, ::testing::Values(DataFolder::Whole, DataFolder::Relative),
                         [](const auto& test) {
                             return test.param == DataFolder::Relative ? "Relative" : "WholePath";
                         });

}  // namespace
