// Stored counts at the limit of an int: every count the game adds to saturates, and a stored
// value out of its sane range (a damaged store, host settings) reads as the nearest sane one.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "game/GameFixture.h"
#include "game/ads/AdMobController.h"
#include "game/ads/VideoAdsManager.h"
#include "game/app/StoredCounters.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

// Runs the game's own counting steps and getters over settings filled with extreme values, then
// checks what the store holds. The first two tests are tables that pair a settings key with a
// function performing the game's step or read on it. Counts are kept within 0 to
// storedCounters::highest, which is 1000000000, so one more can be added without overflowing an
// int. The log capture shows whether a read had to correct a value, and the last test checks the
// addition by itself.
class StoredCounters : public gametest::GameTest {
protected:
    engine::LogCapture capture;
};

TEST_F(StoredCounters, EveryCountTheGameAddsToSaturates) {
    struct Case {
        const char* key;
        std::function<void(GlyphtalePanel&)> addOne;  // the game's own step that counts
    };
    const Case cases[] = {
        {"gtTotalCoinKey", [](GlyphtalePanel& panel) { panel.addCoins(1); }},
        {"adCounterKey", [](GlyphtalePanel&) { AdMobController::sharedManager()->init(); }},  // at every start
        {"hueBladeLevelFailedKey", [](GlyphtalePanel& panel) { panel.loadDayCompletedSprite(); }},
        {"videoAdsImpression", [](GlyphtalePanel&) { VideoAdsManager::sharedManager()->videoAdsShowCompleted(); }},
        {"glyphtaleLevelKey", [](GlyphtalePanel&) { GlyphtalePanel::updateLevel(); }},
    };
    // The store's own 64-bit value, and the int limit a host's settings can give.
    const std::function<void(engine::SettingsStore&, const char*)> stores[] = {
        [](engine::SettingsStore& s, const char* key) { s.setString(key, "9223372036854775807"); },
        [](engine::SettingsStore& s, const char* key) { s.setInt(key, INT_MAX); },
    };
    for (const Case& c : cases) {
        for (const auto& store : stores) {
            store(settings(), c.key);
            // A new panel each round, so that nothing kept in a panel carries over from the round
            // before.
            auto* panel = engine::createObject<GlyphtalePanel>();
            c.addOne(*panel);
            EXPECT_EQ(settings().getInt(c.key), storedCounters::highest) << c.key;
            // The first step started from a value beyond the limit; this one starts from the limit
            // itself, where a plain addition would give 1000000001.
            c.addOne(*panel);
            EXPECT_EQ(settings().getInt(c.key), storedCounters::highest) << c.key << " once more";
        }
    }
}

TEST_F(StoredCounters, AValueOutOfRangeReadsAsTheNearestSaneOneWithALogLine) {
    struct Case {
        const char* key;
        std::function<int()> read;
        int stored, reads;
    };
    const Case cases[] = {
        {"gtTotalCoinKey", GlyphtalePanel::getCoin, -5, 0},
        {"gtAvailHintKey", GlyphtalePanel::getHintNumber, INT_MAX, storedCounters::highest},
        {"glyphtaleBombNumberKey", GlyphtalePanel::getBombNumber, INT_MIN, 0},
        {"glyphtaleLevelKey", GlyphtalePanel::getLevel, -1, 0},
        {"GTMaxCompletedLevelKey", GlyphtalePanel::getMaxCompletedLevel, INT_MAX, storedCounters::highest},
        {"hueBladeLevelFailedKey", GlyphtalePanel::getContinuousWinNo, 7, 7},
    };
    for (const Case& c : cases) {
        capture.clear();
        settings().setInt(c.key, c.stored);
        EXPECT_EQ(c.read(), c.reads) << c.key;
        const std::string line = std::string("Stored count ") + c.key + " of " + std::to_string(c.stored) +
                                 " is outside 0 to 1000000000 and reads as " + std::to_string(c.reads);
        // The line is expected only when the value was changed: -5 is reported as reading 0, while
        // the stored 7 is in range and must log nothing.
        EXPECT_EQ(capture.contains(line), c.stored != c.reads) << c.key;
        EXPECT_EQ(settings().getInt(c.key), c.reads) << c.key << ": the sane value is stored in its place";
        // Without this the line from the first read would still be in the capture and fail the
        // check below.
        capture.clear();
        // The first read stored the corrected value, so this one finds it in range and has nothing
        // to report.
        c.read();
        EXPECT_FALSE(capture.mentions("Stored count")) << c.key << ": said once";
    }
}

TEST(SaturatingAdd, HoldsTheSumInsideTheRange) {
    EXPECT_EQ(storedCounters::saturatingAdd(3, 2), 5);
    EXPECT_EQ(storedCounters::saturatingAdd(storedCounters::highest, 1), storedCounters::highest);
    // The true sum, 4294967294, does not fit an int, so it must be limited without ever being
    // formed in one. The same holds for INT_MIN - 1 below.
    EXPECT_EQ(storedCounters::saturatingAdd(INT_MAX, INT_MAX), storedCounters::highest);
    // 2 - 60 is -58, which is raised to the lower end of the range.
    EXPECT_EQ(storedCounters::saturatingAdd(2, -60), 0);
    EXPECT_EQ(storedCounters::saturatingAdd(INT_MIN, -1), 0);
}

}  // namespace
