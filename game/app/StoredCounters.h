// StoredCounters: the counts the game keeps in the settings store and adds to (coins, hints,
// bombs, levels, wins in a row, ad counts). Each lies in a sane range: a stored value outside
// it (a damaged store, host settings) is read as the nearest sane value, with a log line, and
// every sum saturates at the range's ends, so no count ever overflows an int.
#pragma once

#include <string>

namespace storedCounters {

// Every count lies in 0 to `highest`: far above anything play reaches, and far enough below
// the int limit that the game's own arithmetic on a count (a day number, the next level id)
// stays in range.
inline constexpr int highest = 1'000'000'000;

// `value` + `amount`, held inside 0 to `highest`.
int saturatingAdd(int value, int amount);

// The stored count (0 when never written, or without a settings store). A value out of range
// is logged and read as the nearest sane value, which is stored in its place.
int read(const char* key);
// Stores `value`, held inside the range, and flushes the store.
void write(const char* key, int value);
// Adds `amount` to the stored count (saturating), stores and flushes it; returns the new count.
int add(const char* key, int amount);

}  // namespace storedCounters
