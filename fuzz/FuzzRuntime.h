// FuzzRuntime: a headless engine for the fuzz targets that need one — a settings store kept in
// memory and a host that answers remote values from a table — made once and kept to the end.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/services/HostBridge.h"
#include "engine/services/SettingsStore.h"

namespace fuzzing {

// Gives fuzz targets a working engine without a real host or settings file. The one shared
// instance, built on first use, installs a settings store that keeps each value as text, and a
// host whose table of remote values the targets fill through a plain pointer. Both outlive a
// single input: what one run writes is still there in the next, so a target has to set the keys it
// depends on.
class MemorySettings final : public engine::SettingsStore {
public:
    int getInt(const std::string& key, int fallback) const override {
        double value = number(key, fallback);
        // The range is checked while the value is still a double, since casting one outside int is
        // undefined. The cast drops the fraction, so "3.9" gives 3, while "3000000000" and "nan"
        // give the fallback.
        return value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int>(value) : fallback;
    }
    bool getBool(const std::string& key, bool fallback) const override { return number(key, fallback) != 0; }
    float getFloat(const std::string& key, float fallback) const override {
        return static_cast<float>(number(key, fallback));
    }
    double getDouble(const std::string& key, double fallback) const override { return number(key, fallback); }
    std::string getString(const std::string& key, const std::string& fallback) const override {
        auto it = values_.find(key);
        return it == values_.end() ? fallback : it->second;
    }
    void setInt(const std::string& key, int value) override { values_[key] = std::to_string(value); }
    void setBool(const std::string& key, bool value) override { values_[key] = std::to_string(value ? 1 : 0); }
    // std::to_string writes six decimals, so 0.0000001 is stored as "0.000000" and reads back as
    // 0.
    void setFloat(const std::string& key, float value) override { values_[key] = std::to_string(value); }
    void setDouble(const std::string& key, double value) override { values_[key] = std::to_string(value); }
    void setString(const std::string& key, const std::string& value) override { values_[key] = value; }
    bool flush() override { return true; }
    engine::ValueMap snapshot() const override {
        engine::ValueMap map;
        for (const auto& [key, value] : values_) map.emplace(key, value);
        return map;
    }

private:
    double number(const std::string& key, double fallback) const {
        auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        char* end = nullptr;
        double value = std::strtod(it->second.c_str(), &end);
        // The whole text has to be a number: "12x" stops before its end and "" reads nothing, so
        // both give the fallback.
        return end && *end == '\0' && end != it->second.c_str() ? value : fallback;
    }
    std::map<std::string, std::string> values_;
};

class TableHost final : public engine::HostBridge {
public:
    engine::HostValue call(const std::string&, const std::string& method, const std::string&,
                           const engine::HostArgs& args) override {
        if (method == "getRemoteConfigValue" && !args.empty()) {
            auto it = remote.find(std::get<std::string>(args[0]));
            // A name missing from the table is answered with empty text, while calls to other
            // methods get a default-made value.
            return it == remote.end() ? std::string{} : it->second;
        }
        return {};
    }
    std::map<std::string, std::string> remote;
};

struct FuzzRuntime {
    FuzzRuntime() : runtime(options()) {
        runtime.setSettings(std::make_unique<MemorySettings>());
        auto table = std::make_unique<TableHost>();
        // The pointer is taken before the move, which leaves `table` null and hands the host to
        // the runtime.
        host = table.get();
        runtime.setHost(std::move(table));
    }
    static engine::RuntimeOptions options() {
        engine::RuntimeOptions o;
        o.seed = 1;
        o.epochStart = 1'700'000'000;
        return o;
    }
    static FuzzRuntime& shared() {
        static FuzzRuntime* instance = new FuzzRuntime();
        return *instance;
    }

    engine::Runtime runtime;
    TableHost* host = nullptr;
};

}  // namespace fuzzing
