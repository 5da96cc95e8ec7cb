// StoredSettings: the running game's settings store and the plain reads and writes the game
// makes on it. The store is null while the runtime has none installed: then a read gives its
// fallback and a write does nothing. Every write is flushed at once.
#pragma once

#include <string>

namespace engine {
class SettingsStore;
}

namespace storedSettings {

engine::SettingsStore* store();

// 0 when never written.
int readInt(const char* key);
bool readBool(const char* key, bool fallback = false);
// Empty when never written.
std::string readText(const char* key);

void writeInt(const char* key, int value);
void writeBool(const char* key, bool value);
void writeText(const char* key, const std::string& value);

}  // namespace storedSettings
