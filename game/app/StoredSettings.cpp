// StoredSettings.cpp: the runtime's settings store, read with fallbacks and written with a flush.
#include "game/app/StoredSettings.h"

#include "engine/runtime/Runtime.h"
#include "engine/services/SettingsStore.h"

namespace storedSettings {

// Looks the store up afresh in the current runtime for each read and write, so no pointer is kept
// between calls and a store installed later serves the next call.
engine::SettingsStore* store() { return engine::Runtime::current().settings(); }

int readInt(const char* key) {
    const engine::SettingsStore* settings = store();
    return settings ? settings->getInt(key) : 0;
}

bool readBool(const char* key, bool fallback) {
    const engine::SettingsStore* settings = store();
    // The fallback serves twice: it is returned here without a store, and handed to getBool for a
    // key that has no value.
    return settings ? settings->getBool(key, fallback) : fallback;
}

std::string readText(const char* key) {
    const engine::SettingsStore* settings = store();
    return settings ? settings->getString(key) : std::string{};
}

void writeInt(const char* key, int value) {
    if (engine::SettingsStore* settings = store()) {
        // The value goes in as given, with no clamp; a count that must stay in range goes through
        // storedCounters instead.
        settings->setInt(key, value);
        settings->flush();
    }
}

void writeBool(const char* key, bool value) {
    if (engine::SettingsStore* settings = store()) {
        settings->setBool(key, value);
        settings->flush();
    }
}

void writeText(const char* key, const std::string& value) {
    if (engine::SettingsStore* settings = store()) {
        settings->setString(key, value);
        settings->flush();
    }
}

}  // namespace storedSettings
