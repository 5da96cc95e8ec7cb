// SettingsStore: the engine's persistent key-value settings (int, bool, float, double and
// text values), kept in the writable directory. Reads come from memory; `flush` commits the
// values written since the last flush. A process killed at any moment leaves every key with
// its old or its new value and a store that opens.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Value.h"

namespace engine {

class SettingsStore {
public:
    // Opens (or creates) the store at `path`. A file that cannot be opened as a store is
    // moved aside (with a log line) and a fresh store is created in its place.
    static std::unique_ptr<SettingsStore> open(const std::string& path);
    virtual ~SettingsStore() = default;

    virtual int getInt(const std::string& key, int fallback = 0) const = 0;
    virtual bool getBool(const std::string& key, bool fallback = false) const = 0;
    virtual float getFloat(const std::string& key, float fallback = 0) const = 0;
    virtual double getDouble(const std::string& key, double fallback = 0) const = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback = "") const = 0;

    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setDouble(const std::string& key, double value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;

    // Commits every write since the last flush; true on success.
    virtual bool flush() = 0;
    // Every stored key with its value, as the runner's settings dump shows them.
    virtual ValueMap snapshot() const = 0;
};

}  // namespace engine
