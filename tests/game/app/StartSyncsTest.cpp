// The syncs a start spends on the shipped databases: the copies kept across starts (the level
// database, the root habitat file) are synced, the ones made again at every start are not.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/FileFaults.h"
#include "game/GameFixture.h"
#include "support/Files.h"

namespace {

using engine::FileFaultPlan;
using engine::FileStep;

class StartSyncs : public gametest::GameTest {
protected:
    // Syncs on paths holding `pathPart` during the copying steps of one start.
    int syncsOn(const std::string& pathPart) {
        FileFaultPlan counting(FileStep::Sync, 0, pathPart);
        engine::ScopedFileFaults installed(counting);
        app.createEditableCopyOfDatabaseIfNeeded();
        app.createEditableCopyOfDatabaseBinaryIfNeeded();
        return counting.seen();
    }
    engine::LogCapture quiet;
};

TEST_F(StartSyncs, OnlyTheCopiesKeptAcrossStartsAreSynced) {
    shipDatabases({{"LAND", "LAND", 0, "", ""}});
    writeAsset("Database/scores.sqlite", "habitat");
    writeAsset("Database/scores-B.sqlite", "group");
    settings().setInt("userDomainIdKey", 2);
    EXPECT_EQ(syncsOn("data/Glyphtale.sqlite"), 1) << "the level database, at the first start";
    std::filesystem::remove(writableDir + "Glyphtale.sqlite");
    std::filesystem::remove(writableDir + "scores.sqlite");
    EXPECT_EQ(syncsOn("data/scores.sqlite"), 1) << "the root habitat copy, at the first start";
    EXPECT_EQ(syncsOn("BinaryDatabase"), 0) << "the copies made again at every start";
    EXPECT_EQ(engine::testing::readText(writableDir + "BinaryDatabase/scores-B.sqlite"), "group");
    EXPECT_EQ(engine::testing::readText(writableDir + "BinaryDatabase/scores.sqlite"), "habitat");
}

}  // namespace
