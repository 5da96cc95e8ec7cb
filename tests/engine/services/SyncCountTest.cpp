// The syncs the engine's writers spend, each some milliseconds of a start: an atomic write
// syncs once and a replacing write never, both leaving the old file or the new one; a new
// settings store is synced once, whole, and a failure of that sync leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/FileFaults.h"
#include "engine/services/FileSystem.h"
#include "engine/services/SettingsStore.h"
#include "support/Files.h"
#include "support/TemporaryFolder.h"

namespace engine::testing {
namespace {

// Steps of a kind taken on paths holding `pathPart` while `run` runs.
template <class Run>
int stepsTaken(FileStep step, const std::string& pathPart, Run run) {
    // The count of 0 injects no failure, so this plan only counts matching steps; the failing
    // tests pass 1 instead.
    FileFaultPlan counting(step, 0, pathPart);
    // Declared after the plan it refers to, so it is uninstalled first and the plan outlives it.
    ScopedFileFaults installed(counting);
    run();
    return counting.seen();
}

class SyncCount : public ::testing::Test {
protected:
    // Stays ahead of `files` and `target`: members are initialised in declaration order, and both
    // take their paths from it.
    TemporaryFolder folder{"tello-syncs"};
    FileSystem files{{}, folder.path()};
    const std::string target = folder.at("copy.bin");
    const Bytes fresh{'n', 'e', 'w'};
};

TEST_F(SyncCount, AnAtomicWriteSyncsOnceAReplacingWriteNever) {
    struct Case {
        const char* name;
        bool replacing;
        int syncs;
    };
    for (const Case& c : {Case{"atomic", false, 1}, Case{"replacing", true, 0}}) {
        // Rewritten each round, or the second case would start from the first one's "new" and the
        // read-back would prove nothing. The unnamed stream closes at the end of the statement, so
        // the text is on file before the write.
        std::ofstream(target) << "old";
        bool written = false;
        int syncs = stepsTaken(FileStep::Sync, "copy.bin", [&] {
            written = c.replacing ? files.writeReplacing(target, fresh) : files.writeAtomically(target, fresh);
        });
        EXPECT_TRUE(written) << c.name;
        EXPECT_EQ(syncs, c.syncs) << c.name;
        EXPECT_EQ(readText(target), "new") << c.name;
        EXPECT_EQ(folder.files(), std::vector<std::string>{"copy.bin"}) << c.name << ": no temporary file left";
    }
}

TEST_F(SyncCount, AReplacingWriteThatFailsKeepsTheOldFile) {
    LogCapture quiet;
    // Write fails before the new content is complete, Rename when it is about to take the old
    // file's place. Each round has its own plan, so counting restarts.
    for (FileStep step : {FileStep::Write, FileStep::Rename}) {
        std::ofstream(target) << "old";
        FileFaultPlan failing(step, 1, "copy.bin");
        ScopedFileFaults installed(failing);
        EXPECT_FALSE(files.writeReplacing(target, fresh));
        // Ties the false result to the injected fault rather than to some other cause.
        EXPECT_TRUE(failing.fired());
        EXPECT_EQ(readText(target), "old");
        EXPECT_EQ(folder.files(), std::vector<std::string>{"copy.bin"}) << "no temporary file left";
    }
}

TEST_F(SyncCount, ANewSettingsStoreIsSyncedOnceWhole) {
    // SQLite does its own file access, so it is routed before the store opens; otherwise its syncs
    // would go uncounted.
    routeSqliteThroughFileFaults();
    const std::string path = folder.at("settings.sqlite");
    std::unique_ptr<SettingsStore> store;
    // "settings" also matches side files that SQLite names after the database, such as
    // settings.sqlite-journal, so the 1 covers those too. Counting ends here, leaving out the
    // later flush.
    EXPECT_EQ(stepsTaken(FileStep::Sync, "settings", [&] { store = SettingsStore::open(path); }), 1);
    store->setInt("glyphtaleLevelKey", 7);
    ASSERT_TRUE(store->flush());
    // Closes the first connection, so the 7 below has to come from the file.
    store.reset();
    EXPECT_EQ(SettingsStore::open(path)->getInt("glyphtaleLevelKey"), 7) << "the new store works as a store";
}

TEST_F(SyncCount, ANewStoreWhoseSyncFailsLeavesNoFileAndIsMadeAtTheNextOpen) {
    routeSqliteThroughFileFaults();
    const std::string path = folder.at("settings.sqlite");
    {
        // This scope ends the fault and closes the memory-only store before the second open, which
        // must run undisturbed.
        LogCapture capture;
        FileFaultPlan failing(FileStep::Sync, 1, "settings");
        ScopedFileFaults installed(failing);
        auto store = SettingsStore::open(path);
        EXPECT_TRUE(failing.fired());
        EXPECT_TRUE(capture.mentions("settings are kept in memory only"));
        store->setInt("glyphtaleLevelKey", 3);
        EXPECT_EQ(store->getInt("glyphtaleLevelKey"), 3) << "kept in memory";
        EXPECT_TRUE(folder.files().empty()) << "no half-made store left";
    }
    auto store = SettingsStore::open(path);
    store->setInt("glyphtaleLevelKey", 4);
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace engine::testing
