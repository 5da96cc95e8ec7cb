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

// Used from the main thread only.
//
// Durability: a write is in memory until `flush` returns true; from then on it survives the
// process being killed. A write that was never flushed is lost if the process dies, and other
// connections to the file do not see it. Destroying a store flushes what is pending.
//
// Reading a key with another getter than the one it was written with converts the value:
// numbers read as bool are true when non-zero; bools read as numbers are 0 or 1; reals read
// as int are truncated toward zero (clamped to the int range); text reads as a number when it
// holds one, as bool when it is "true"/"yes"/"false"/"no" or a number, and as the fallback
// otherwise; any value reads as text in its decimal form ("true"/"false" for bools). A key
// that was never written reads as the fallback.
class SettingsStore {
public:
    // Opens (or creates) the store at `path`. A file that cannot be opened as a store is
    // moved aside to "<path>.broken-<unix time>" (with a log line) and a fresh store is
    // created in its place. When no file can be used at all, the store keeps its values in
    // memory only and `flush` returns false.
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

    // Commits every write since the last flush in one transaction; true on success (and
    // when there was nothing to write). On failure the writes stay pending.
    virtual bool flush() = 0;
    // Every stored key with its value, as the runner's settings dump shows them.
    virtual ValueMap snapshot() const = 0;
};

}  // namespace engine
