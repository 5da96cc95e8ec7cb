// StoredCounters.cpp: reading, writing and adding to counts within their sane range.
#include "game/app/StoredCounters.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "game/app/StoredSettings.h"

namespace storedCounters {

namespace {

int sane(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, 0, highest)); }

}  // namespace

int saturatingAdd(int value, int amount) { return sane(std::int64_t{value} + std::int64_t{amount}); }

int read(const char* key) {
    const int stored = storedSettings::readInt(key);
    const int count = sane(stored);
    if (count != stored) {
        engine::log("Stored count %s of %d is outside 0 to %d and reads as %d\n", key, stored, highest, count);
        storedSettings::writeInt(key, count);
    }
    return count;
}

void write(const char* key, int value) { storedSettings::writeInt(key, sane(value)); }

int add(const char* key, int amount) {
    const int total = saturatingAdd(read(key), amount);
    write(key, total);
    return total;
}

}  // namespace storedCounters
