// Faults at the file layer: the Nth write, sync or rename of an atomic file write, a settings
// flush, the level database's found words, the bootstrap's copy and update, and a download
// fails (or the process dies there), for every N. Each failure is logged and what was on disk
// before stays readable.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/runtime/MainQueue.h"
#include "engine/services/FileFaults.h"
#include "engine/services/FileSystem.h"
#include "engine/services/HttpClient.h"
#include "engine/services/SettingsStore.h"
#include "game/ads/ResourceDownloader.h"
#include "game/puzzle/DBGTLevel.h"
#include "robustness/RobustFixture.h"
#include "support/LocalHttpServer.h"

namespace robust {
namespace {

using engine::FaultAction;
using engine::FileFaultPlan;
using engine::FileStep;

// Gives each step kind a word for failure messages and traces; a value outside the three
// enumerators falls through to "?".
const char* stepName(FileStep step) {
    switch (step) {
        case FileStep::Write:
            return "write";
        case FileStep::Sync:
            return "sync";
        case FileStep::Rename:
            return "rename";
    }
    return "?";
}

// How many steps of a kind `run` takes on paths holding `pathPart`.
int stepsTaken(FileStep step, const std::string& pathPart, const std::function<void()>& run) {
    // A plan with N = 0 counts matching steps but never makes one fail, so `run` behaves as usual
    // here. The count is the upper bound for loops that then fail step 1, 2 and so on up to it.
    FileFaultPlan counting(step, 0, pathPart);
    engine::ScopedFileFaults installed(counting);
    run();
    return counting.seen();
}

// Runs `run` in a child process that dies at the Nth step; true when it died there.
bool diesAtStep(FileStep step, int nth, const std::string& pathPart, const std::function<void()>& run) {
    // Text still buffered in stdout would be copied into the child by the fork and could be
    // printed twice, so it goes out first.
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child == 0) {
        FileFaultPlan dying(step, nth, pathPart, FaultAction::Exit);
        // Installed without a scope guard because the child never returns from this function: it
        // ends at the Nth step or at the `_exit` below, which skips static destructors and exit
        // handlers that belong to the test process.
        engine::setFileFaultPlan(&dying);
        run();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only exit status 86 counts as dying at the step. Status 0 means `run` finished before step
    // `nth` came, and a child ended by a signal fails `WIFEXITED`, so a crash is not mistaken for
    // the planned death.
    return WIFEXITED(status) && WEXITSTATUS(status) == 86;
}

// The total includes the descriptor the directory iterator itself holds open, so a count means
// something only when compared with another one taken by this function.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST(FileFaultPlanThreads, CountsItsKindOnMatchingPathsAndActsOnlyWhereAsked) {
    // Acts on the second write whose path holds "settings". The sync and the Glyphtale path are
    // not counted, so the write to "settings.sqlite-wal" is number 2 and fails; the write after it
    // is number 3 and passes, which gives `seen()` = 3.
    FileFaultPlan once(FileStep::Write, 2, "settings");
    EXPECT_FALSE(once.consult(FileStep::Write, "/d/settings.sqlite"));
    EXPECT_FALSE(once.consult(FileStep::Sync, "/d/settings.sqlite")) << "another kind";
    EXPECT_FALSE(once.consult(FileStep::Write, "/d/Glyphtale.sqlite")) << "another path";
    EXPECT_FALSE(once.fired());
    // Cleared so that the ENOSPC checked below can only have been set by the consult that fails.
    errno = 0;
    EXPECT_TRUE(once.consult(FileStep::Write, "/d/settings.sqlite-wal"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(once.consult(FileStep::Write, "/d/settings.sqlite"));
    EXPECT_TRUE(once.fired());
    EXPECT_EQ(once.seen(), 3);

    // An empty path part matches every path, and `FailOnward` fails step N and those after it, so
    // both "a" and "b" fail. A failed sync reports EIO where a failed write reports ENOSPC.
    FileFaultPlan onward(FileStep::Sync, 1, "", FaultAction::FailOnward);
    EXPECT_TRUE(onward.consult(FileStep::Sync, "a"));
    EXPECT_TRUE(onward.consult(FileStep::Sync, "b"));
    EXPECT_EQ(errno, EIO);

    FileFaultPlan never(FileStep::Rename, 0);
    EXPECT_FALSE(never.consult(FileStep::Rename, "a"));
    EXPECT_FALSE(never.fired());

    // Only the installed plan is asked.
    EXPECT_FALSE(engine::fileStepFails(FileStep::Rename, "a"));
    {
        FileFaultPlan first(FileStep::Rename, 1);
        engine::ScopedFileFaults installed(first);
        EXPECT_TRUE(engine::fileStepFails(FileStep::Rename, "a"));
    }
    EXPECT_FALSE(engine::fileStepFails(FileStep::Rename, "a"));
}

// Gives each test a fresh directory of its own and deletes it afterwards, so a file left behind by
// one test cannot be counted by another.
class FaultedFiles : public ::testing::Test {
protected:
    FaultedFiles() {
        // `mkdtemp` replaces the X characters in place, which is why the pattern is a modifiable
        // string. If it fails, `directory` stays empty, `SetUp` stops the test and the destructor
        // removes nothing.
        std::string pattern = (fs::temp_directory_path() / "tello-faults-XXXXXX").string();
        if (::mkdtemp(pattern.data())) directory = pattern + "/";
    }
    ~FaultedFiles() override {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!directory.empty()) fs::remove_all(directory, ignored);
    }
    void SetUp() override { ASSERT_FALSE(directory.empty()); }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& item : fs::directory_iterator(directory)) found.push_back(item.path().filename().string());
        // Directory iteration has no defined order; sorting lets callers compare the result with a
        // fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string directory;
};

TEST_F(FaultedFiles, AFailedAtomicWriteLeavesTheOldFileAndNothingElse) {
    engine::FileSystem files({}, directory);
    const std::string target = directory + "copy.bin";
    const std::string old(5000, 'o');
    const engine::Bytes fresh(std::size_t{1} << 20, 'n');
    for (FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        // A run without faults finds how many steps of this kind one write takes; the loop then
        // fails each in turn. That run leaves the new contents in place, so the old ones are
        // written back before every attempt.
        int steps = stepsTaken(step, "copy.bin", [&] { files.writeAtomically(target, fresh); });
        ASSERT_GE(steps, 1) << stepName(step);
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(stepName(step)) + " " + std::to_string(n));
            writeFile(target, old);
            // Taken before the faulted call, so a descriptor that the error path forgets to close
            // shows up as a higher count afterwards.
            int descriptors = openDescriptors();
            FileFaultPlan plan(step, n, "copy.bin");
            engine::ScopedFileFaults installed(plan);
            engine::LogCapture capture;
            EXPECT_FALSE(files.writeAtomically(target, fresh));
            EXPECT_TRUE(plan.fired());
            EXPECT_TRUE(capture.mentions("Cannot write " + target));
            EXPECT_EQ(readFile(target), old);
            EXPECT_EQ(names(), std::vector<std::string>{"copy.bin"}) << "no temporary file left";
            EXPECT_EQ(openDescriptors(), descriptors) << "no descriptor left open";
        }
    }
}

TEST_F(FaultedFiles, AKilledAtomicWriteLeavesTheOldFileOrTheNew) {
    engine::FileSystem files({}, directory);
    const std::string target = directory + "copy.bin";
    const std::string old(5000, 'o'), fresh(300000, 'n');
    for (FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        int steps = stepsTaken(step, "copy.bin", [&] { files.writeAtomically(target, fresh); });
        for (int n = 1; n <= steps; ++n) {
            writeFile(target, old);
            ASSERT_TRUE(diesAtStep(step, n, "copy.bin", [&] { files.writeAtomically(target, fresh); }));
            // The old contents are expected at the rename step too, because the process dies
            // before the rename takes effect. Temporary files are not checked here, since a killed
            // process has no chance to remove its own.
            EXPECT_EQ(readFile(target), old) << stepName(step) << " " << n;
        }
    }
}

// The progress a player would not want to lose, written in one flush.
struct Progress {
    int level, coins, hints, bombs;
    bool firstTime;
    // Comparing all fields at once lets a test tell a whole set of progress from a mixture of two.
    bool operator==(const Progress&) const = default;
};

// Only sets the values in the store; they reach the disk with a later `flush`.
void write(engine::SettingsStore& store, const Progress& p) {
    store.setInt("glyphtaleLevelKey", p.level);
    store.setInt("gtTotalCoinKey", p.coins);
    store.setInt("gtAvailHintKey", p.hints);
    store.setInt("glyphtaleBombNumberKey", p.bombs);
    store.setBool("initForFirstTimeKey", p.firstTime);
}

Progress read(const engine::SettingsStore& store) {
    return {store.getInt("glyphtaleLevelKey"), store.getInt("gtTotalCoinKey"), store.getInt("gtAvailHintKey"),
            store.getInt("glyphtaleBombNumberKey"), store.getBool("initForFirstTimeKey")};
}

// `before` and `after` differ in every field, so a partly written flush equals neither: level 4
// with 10 coins, for example, would fail the checks.
const Progress before{3, 10, 2, 1, true};
const Progress after{4, 15, 3, 2, false};

class FaultedSettings : public FaultedFiles {
protected:
    std::string path() const { return directory + "settings.sqlite"; }
    // Removes every file in the directory, not just the main one, so that a SQLite side file from
    // a killed or failed round cannot affect the next. Must run with no fault plan installed, as
    // it needs its own flush to succeed.
    void reset() {
        for (const std::string& name : names()) fs::remove(directory + name);
        auto store = engine::SettingsStore::open(path());
        write(*store, before);
        ASSERT_TRUE(store->flush());
    }
    // Opens the store, writes the new progress, flushes and closes: what a session does.
    void session() {
        auto store = engine::SettingsStore::open(path());
        write(*store, after);
        store->flush();
    }
    // Reads through a newly opened store, so the values come from the disk and not from the memory
    // of the store that wrote them. Close the writing store first.
    Progress reopened() {
        engine::LogCapture quiet;
        auto store = engine::SettingsStore::open(path());
        EXPECT_FALSE(quiet.mentions("moved aside")) << "a store that failed a write is not broken";
        return read(*store);
    }
};

TEST_F(FaultedSettings, AFailedWriteOrSyncKeepsTheProgressWholeAndTheNextFlushLandsIt) {
    for (FileStep step : {FileStep::Write, FileStep::Sync}) {
        reset();
        int steps = stepsTaken(step, "settings.sqlite", [&] { session(); });
        // At least one write is required, but no sync is: if the store takes none, the loop for
        // that kind simply has no rounds.
        if (step == FileStep::Write) {
            ASSERT_GE(steps, 1);
        }
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(stepName(step)) + " " + std::to_string(n));
            reset();
            auto store = engine::SettingsStore::open(path());
            write(*store, after);
            {
                // The steps were counted over a whole session, opening included, while this plan
                // starts only at the flush. The last values of `n` may therefore never fire, which
                // is why `fired()` is a condition below and not an expectation. `FailOnward` keeps
                // the disk failing through the close and the reopening as well.
                FileFaultPlan plan(step, n, "settings.sqlite", FaultAction::FailOnward);
                engine::ScopedFileFaults installed(plan);
                engine::LogCapture capture;
                bool flushed = store->flush();
                // Closed while the faults are still installed, so the close cannot quietly write
                // what the flush could not.
                store.reset();
                if (plan.fired() && !flushed) {
                    EXPECT_TRUE(capture.mentions("cannot be written"));
                }
                Progress now = reopened();
                EXPECT_TRUE(now == before || now == after) << "a flush lands whole or not at all";
                // A flush that reports failure must have changed nothing on disk; one that reports
                // success may be checked only against the two whole states above.
                if (!flushed) {
                    EXPECT_EQ(now, before);
                }
            }
            // With room on the disk again, what was pending reaches it.
            store = engine::SettingsStore::open(path());
            // Unflushed values are gone with the closed store, so they are set again if the disk
            // still holds the old progress. If the flush had landed, there is nothing to repeat.
            if (read(*store) == before) {
                write(*store, after);
                EXPECT_TRUE(store->flush());
            }
            store.reset();
            EXPECT_EQ(reopened(), after);
        }
    }
}

TEST_F(FaultedSettings, AFlushFailingOnceStaysPendingForTheNext) {
    reset();
    auto store = engine::SettingsStore::open(path());
    write(*store, after);
    {
        // Only the first write fails, and the store stays open. The second `flush` below gets no
        // new values, so it can succeed in landing `after` only if the failed one kept them
        // pending.
        FileFaultPlan plan(FileStep::Write, 1, "settings.sqlite");
        engine::ScopedFileFaults installed(plan);
        engine::LogCapture capture;
        EXPECT_FALSE(store->flush());
        EXPECT_TRUE(capture.mentions("Settings store " + path() + " cannot be written"));
    }
    EXPECT_EQ(read(*store), after) << "reads still see the writes";
    EXPECT_TRUE(store->flush());
    store.reset();
    EXPECT_EQ(reopened(), after);
}

TEST_F(FaultedSettings, AProcessKilledAtAnyWriteOrSyncLeavesTheOldProgressOrTheNew) {
    for (FileStep step : {FileStep::Write, FileStep::Sync}) {
        reset();
        int steps = stepsTaken(step, "settings.sqlite", [&] { session(); });
        for (int n = 1; n <= steps; ++n) {
            reset();
            // The child runs the same whole session that was counted, from open to close, so each
            // `n` up to `steps` is reached and a child that survives is an error.
            ASSERT_TRUE(diesAtStep(step, n, "settings.sqlite", [&] { session(); }));
            Progress now = reopened();
            EXPECT_TRUE(now == before || now == after) << stepName(step) << " " << n;
        }
    }
}

// The game's level database: the player's found words under faults.
class FaultedLevels : public GameRun {
protected:
    FaultedLevels() : GameRun(false) {
        shipDatabases({{"NAT", "ANT", 0, "TAN", ""}, {"EAT", "TEA", 0, "ATE", ""}, {"GOD", "DOG", 0, "", ""}});
        settings().setBool("initForFirstTimeKey", false);
    }
    std::string copy() const { return writableDir + "Glyphtale.sqlite"; }
    // Does the database part of a game start. The cache is cleared first so that levels are read
    // from the file again, and the editable copy is made before the database is initialized from
    // it.
    void bootstrap() {
        engine::LogCapture quiet;
        DBGTLevel::clearCache();
        app.createEditableCopyOfDatabaseIfNeeded();
        app.initializeDatabase();
    }
    // The player's copy as the last session left it: a found word in level 1.
    void reset() {
        fs::remove(copy());
        // A journal left by a killed child belongs to the deleted database; SQLite could otherwise
        // roll it back into the new copy and damage it.
        fs::remove(copy() + "-journal");
        bootstrap();
        DBGTLevel::updateRow(1, "TAN");
        ASSERT_EQ(gametest::readColumn(copy(), 1, "c1"), "TAN");
    }
    bool intact() const {
        sqlite3* db = nullptr;
        // Opened for writing because a journal left by an interrupted transaction must be rolled
        // back before the database can be read, and a read-only connection cannot do that.
        sqlite3_open_v2(copy().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* check = nullptr;
        bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
                  sqlite3_step(check) == SQLITE_ROW &&
                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        sqlite3_close(db);
        return ok;
    }
    int rows() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(copy().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* count = nullptr;
        // Stays -1 when the table cannot be queried, so an unreadable database is not confused
        // with an empty one.
        int n = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM LevelInfo", -1, &count, nullptr) == SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            n = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
        return n;
    }
    // A connection of the child's own: one opened before a fork must not be used after it.
    void inChild(const std::function<void()>& run) {
        sqlite3* own = nullptr;
        sqlite3_open_v2(copy().c_str(), &own, SQLITE_OPEN_READWRITE, nullptr);
        // The inherited connection is replaced without being closed, since closing it would also
        // be using it after the fork. The new one is never closed either: the child ends by dying
        // or by `_exit`.
        app.levelDatabase = own;
        run();
    }
};

TEST_F(FaultedLevels, AFoundWordIsStoredWholeOrNotAtAllWhateverStepFails) {
    reset();
    for (FileStep step : {FileStep::Write, FileStep::Sync}) {
        int steps = stepsTaken(step, "Glyphtale.sqlite", [] { DBGTLevel::updateRow(1, "ANT"); });
        ASSERT_GE(steps, 1) << stepName(step);
        for (int n = 1; n <= steps; ++n) {
            // Puts c1 back to "TAN", because the counting run and earlier rounds may already have
            // added "ANT".
            reset();
            {
                FileFaultPlan plan(step, n, "Glyphtale.sqlite");
                engine::ScopedFileFaults installed(plan);
                engine::LogCapture quiet;
                DBGTLevel::updateRow(1, "ANT");
                EXPECT_TRUE(plan.fired());
            }
            // Runs after the plan is gone, as the next start would with a working disk. Then "TAN"
            // means the word was not stored and "TAN,ANT" that it was; anything else is a torn
            // update.
            bootstrap();
            std::string found = gametest::readColumn(copy(), 1, "c1");
            EXPECT_TRUE(found == "TAN" || found == "TAN,ANT") << stepName(step) << " " << n << ": " << found;
            EXPECT_TRUE(intact());
        }
    }
}

TEST_F(FaultedLevels, AfterAKillMidWordTheNextStartRollsBackInsteadOfMovingTheCopyAside) {
    reset();
    for (FileStep step : {FileStep::Write, FileStep::Sync}) {
        int steps = stepsTaken(step, "Glyphtale.sqlite", [] { DBGTLevel::updateRow(1, "ANT"); });
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(stepName(step)) + " " + std::to_string(n));
            reset();
            ASSERT_TRUE(
                diesAtStep(step, n, "Glyphtale.sqlite", [&] { inChild([] { DBGTLevel::updateRow(1, "ANT"); }); }));
            // Opens the copy as the killed child left it, possibly with a journal beside it. The
            // start must recover that file in place, so no ".broken-" file may appear.
            bootstrap();
            EXPECT_TRUE(writableFilesStartingWith("Glyphtale.sqlite.broken-").empty());
            std::string found = gametest::readColumn(copy(), 1, "c1");
            EXPECT_TRUE(found == "TAN" || found == "TAN,ANT") << found;
            EXPECT_TRUE(intact());
        }
    }
    start();
    EXPECT_TRUE(homeScreenShown());
}

TEST_F(FaultedLevels, AFailedFirstCopyIsLoggedLeavesNoFileAndIsMadeAtTheNextStart) {
    for (FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        fs::remove(copy());
        // The part "data/Glyphtale.sqlite" matches the player's copy but not the shipped file,
        // whose path ends in "Database/Glyphtale.sqlite".
        int steps = stepsTaken(step, "data/Glyphtale.sqlite", [&] { bootstrap(); });
        ASSERT_GE(steps, 1) << stepName(step);
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(stepName(step)) + " " + std::to_string(n));
            fs::remove(copy());
            // Without this, levels cached by an earlier round would hide that no database could be
            // loaded, and the check for an empty list would fail.
            DBGTLevel::clearCache();
            FileFaultPlan plan(step, n, "data/Glyphtale.sqlite");
            {
                engine::ScopedFileFaults installed(plan);
                engine::LogCapture capture;
                app.createEditableCopyOfDatabaseIfNeeded();
                app.initializeDatabase();
                EXPECT_TRUE(capture.mentions("Cannot write " + copy()));
                EXPECT_TRUE(DBGTLevel::getAllLevelInfo().empty());
            }
            // Initializing without a copy must not create an empty database in its place either,
            // as the bootstrap below has to find the place free and copy all 3 levels.
            EXPECT_FALSE(fs::exists(copy()));
            EXPECT_TRUE(writableFilesStartingWith("Glyphtale.sqlite.").empty()) << "no temporary file left";
            bootstrap();
            EXPECT_EQ(DBGTLevel::getAllLevelInfo().size(), 3u);
        }
    }
}

TEST_F(FaultedLevels, AFirstCopyKilledAtAnyStepLeavesNoTornDatabase) {
    const std::string shipped = readFile(assets() + "Database/Glyphtale.sqlite");
    for (FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        fs::remove(copy());
        // Counted over the whole bootstrap although the child below only makes the copy. The
        // assertion that it dies at each `n` thus holds only while `initializeDatabase` takes no
        // such steps on this path itself.
        int steps = stepsTaken(step, "data/Glyphtale.sqlite", [&] { bootstrap(); });
        for (int n = 1; n <= steps; ++n) {
            fs::remove(copy());
            ASSERT_TRUE(
                diesAtStep(step, n, "data/Glyphtale.sqlite", [&] { app.createEditableCopyOfDatabaseIfNeeded(); }));
            // The copy is either absent or byte for byte the shipped file; a shorter or partly
            // filled one fails here.
            EXPECT_TRUE(!fs::exists(copy()) || readFile(copy()) == shipped) << stepName(step) << " " << n;
            bootstrap();
            EXPECT_EQ(DBGTLevel::getAllLevelInfo().size(), 3u);
        }
    }
}

TEST_F(FaultedLevels, AnUpdateWithMoreLevelsKeepsTheFoundWordsWhateverStepFailsOrDies) {
    const std::vector<gametest::LevelRow> update{{"NAT", "ANT", 0, "TAN", ""},
                                                 {"EAT", "TEA", 0, "ATE", ""},
                                                 {"GOD", "DOG", 0, "", ""},
                                                 {"RAT", "ART", 0, "TAR", ""},
                                                 {"NUS", "SUN", 0, "", ""}};
    // Sets up a player with 3 levels and a found word whose game was just updated to 5. `reset`
    // must copy the 3-level database before the shipped file is overwritten, so callers need the
    // 3-level one shipped beforehand.
    auto update3to5 = [&] {
        reset();
        engine::LogCapture quiet;
        gametest::writeLevelDatabase(assets() + "Database/Glyphtale.sqlite", update);
    };
    update3to5();
    int steps =
        stepsTaken(FileStep::Write, "data/Glyphtale.sqlite", [&] { app.createEditableCopyOfDatabaseIfNeeded(); });
    ASSERT_GE(steps, 1);
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE(n);
        // The previous round left the 5-level file shipped; without this, `reset` would copy 5
        // levels and there would be nothing to update.
        shipDatabases({{"NAT", "ANT", 0, "TAN", ""}, {"EAT", "TEA", 0, "ATE", ""}, {"GOD", "DOG", 0, "", ""}});
        update3to5();
        {
            FileFaultPlan plan(FileStep::Write, n, "data/Glyphtale.sqlite");
            engine::ScopedFileFaults installed(plan);
            engine::LogCapture quiet;
            app.createEditableCopyOfDatabaseIfNeeded();
        }
        EXPECT_EQ(gametest::readColumn(copy(), 1, "c1"), "TAN");
        // 3 rows mean the update was undone and 5 that it was completed; 4 would be an update
        // stopped halfway.
        EXPECT_TRUE(rows() == 3 || rows() == 5) << rows();
        EXPECT_TRUE(intact());

        shipDatabases({{"NAT", "ANT", 0, "TAN", ""}, {"EAT", "TEA", 0, "ATE", ""}, {"GOD", "DOG", 0, "", ""}});
        update3to5();
        // The same step again on a new setup, this time ending the process, so there is no error
        // handling to undo the update and the next start has to do it.
        ASSERT_TRUE(diesAtStep(FileStep::Write, n, "data/Glyphtale.sqlite",
                               [&] { inChild([&] { app.createEditableCopyOfDatabaseIfNeeded(); }); }));
        bootstrap();
        EXPECT_EQ(gametest::readColumn(copy(), 1, "c1"), "TAN");
        EXPECT_EQ(rows(), 5) << "the next start finishes the update";
        EXPECT_TRUE(intact());
    }
}

// A delegate that keeps how the download went.
struct Outcome : ResourceDownloaderDelegate {
    void downloadSuccess(const std::string&) override { succeeded = true; }
    void downloadFailed(const std::string&) override { failed = true; }
    bool succeeded = false, failed = false;
};

class FaultedDownloadThreads : public GameRun {
protected:
    FaultedDownloadThreads() : GameRun(true, gametest::quickHttp(2)) {
        // Several chunks, so a download takes several writes.
        std::string body = "<plist version=\"1.0\"><dict>";
        while (body.size() < 200000) body += "<key>k" + std::to_string(body.size()) + "</key><string>v</string>";
        server.route("/plist/online-config.plist", {200, body + "</dict></plist>"});
    }
    // This body runs before the `server` member is destroyed, so the HTTP client is stopped while
    // the server it talks to still exists.
    ~FaultedDownloadThreads() override { runtime.http()->shutDown(); }

    Outcome download() {
        // The downloader holds a plain pointer to this local, so it is declared after it and
        // destroyed before it.
        Outcome outcome;
        auto downloader = ResourceDownloader::create(server.url("/plist/online-config.plist"));
        downloader->delegate = &outcome;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The outcome is delivered through the main queue, so the loop has to run that queue
        // itself. After 5 seconds it gives up with both flags false, which fails the callers'
        // checks instead of hanging.
        while (!outcome.succeeded && !outcome.failed && std::chrono::steady_clock::now() < deadline) {
            runtime.mainQueue().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return outcome;
    }

    engine::testing::LocalHttpServer server;
};

TEST_F(FaultedDownloadThreads, AFailedStepKeepsThePreviousCopyAndLeavesNoTemporary) {
    const std::string copy = writableDir + "online-config.plist";
    const std::string previous = "<plist version=\"1.0\"><dict/></plist>";
    for (FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        writeFile(copy, previous);
        // The assertion inside the lambda leaves only the lambda, not the test. This successful
        // run also replaces the previous copy, hence the `writeFile` at the start of each round.
        int steps = stepsTaken(step, "online-config.plist", [&] { ASSERT_TRUE(download().succeeded); });
        ASSERT_GE(steps, 1) << stepName(step);
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(std::string(stepName(step)) + " " + std::to_string(n));
            writeFile(copy, previous);
            FileFaultPlan plan(step, n, "online-config.plist");
            engine::ScopedFileFaults installed(plan);
            engine::LogCapture capture;
            Outcome outcome = download();
            EXPECT_TRUE(outcome.failed);
            EXPECT_TRUE(capture.mentions("cannot "));
            EXPECT_EQ(readFile(copy), previous);
            // Matching by prefix also finds temporaries named after the copy, so the list must
            // hold the copy and nothing more.
            EXPECT_EQ(writableFilesStartingWith("online-config.plist"),
                      std::vector<std::string>{"online-config.plist"});
        }
    }
}

}  // namespace
}  // namespace robust
