// StoredCounters.cpp: reading, writing and adding to counts within their sane range.
#include "game/app/StoredCounters.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"

namespace storedCounters {

namespace {

// Passes each count through one clamp, sane, on its way in, out and through a sum; add chains
// read, which repairs, saturatingAdd, and write, which stores and flushes.
engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

int sane(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, highest)); }

}  // namespace

// Widening first keeps the sum exact: 1,000,000,000 + 2,000,000,000 overflows a 32-bit int but
// here clamps to 1,000,000,000.
int saturatingAdd(int value, int amount) { return sane(std::int64_t{value} + std::int64_t{amount}); }

int read(const char* key) {
    engine::SettingsStore* settings = store();
    if (!settings) return 0;
    const int stored = settings->getInt(key);
    const int count = sane(stored);
    if (count != stored) {
        engine::log("Stored count %s of %d is outside 0 to %d and reads as %d\n", key, stored, highest, count);
        // With the repaired value stored, the next read finds it in range and logs nothing.
        settings->setInt(key, count);
        settings->flush();
    }
    return count;
}

void write(const char* key, int value) {
    if (engine::SettingsStore* settings = store()) {
        settings->setInt(key, sane(value));
        settings->flush();
    }
}

int add(const char* key, int amount) {
    // A negative amount takes away and stops at 0: 3 + (-5) gives 0.
    const int total = saturatingAdd(read(key), amount);
    write(key, total);
    return total;
}

}  // namespace storedCounters
