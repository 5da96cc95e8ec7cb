// DesktopHost: an in-process stand-in for the Android host and its SDKs — ads, analytics,
// remote configuration, attribution, notifications, haptics and device queries — set up by
// a JSON file and timed by the engine's clock, so headless runs are the same every time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/services/HostBridge.h"
#include "game/services/HostContract.h"

namespace engine {
class Clock;
class SettingsStore;
}  // namespace engine

namespace host {

// The four ad slots of the two networks, in the order of DesktopHostConfig::ads.
enum class AdKind { AdmobRewarded, AdmobInterstitial, FbRewarded, FbInterstitial };
constexpr std::size_t adKindCount = 4;

// How the simulated network answers: a load answers after `after` seconds (or never); a
// show lasts `watch` seconds and then reports a reward when `complete`, then the close.
struct AdBehaviour {
    enum class Load { Ok, Fail, Never };
    Load load = Load::Ok;
    double after = 1;
    double watch = 3;
    bool complete = true;
};

struct DesktopHostConfig {
    using SettingValue = std::variant<std::string, int, bool>;
    struct Device {
        std::string osVersion = "14";
        std::string packageName = "com.tellosaur.game";
        std::string appVersion = "1.0";
        bool connected = true;
    };

    // Written into the settings store before start-up.
    std::map<std::string, SettingValue> settings;
    Device device;
    // Package ids that count as installed.
    std::set<std::string> installed;
    // Remote-configuration values; a missing key answers "".
    std::map<std::string, std::string> remoteConfig;
    // When the remote-configuration fetch completes, in seconds after start; absent: never.
    std::optional<double> remoteFetchAfter;
    std::array<AdBehaviour, adKindCount> ads{};

    AdBehaviour& ad(AdKind kind) { return ads[static_cast<std::size_t>(kind)]; }
    const AdBehaviour& ad(AdKind kind) const { return ads[static_cast<std::size_t>(kind)]; }

    // Every key is optional. Absent (with `error` naming the key) for a value of the wrong
    // kind, a negative time or an unknown key.
    static std::optional<DesktopHostConfig> fromJson(const nlohmann::json& json, std::string* error = nullptr);
    static std::optional<DesktopHostConfig> fromText(const std::string& text, std::string* error = nullptr);
    static std::optional<DesktopHostConfig> load(const std::string& path, std::string* error = nullptr);
};

// One call into the host or one callback out of it.
struct HostEvent {
    double t = 0;  // seconds since the host started
    bool callback = false;
    std::string className, method, signature;
    engine::HostArgs args;
    // A call's answer; for a callback, whether an entry point took it.
    engine::HostValue ret;
};

// Main thread only. It serves every host method of the host contract, and its callbacks go
// out through the native entry points registered by the game. As the SDKs do, only a rewarded
// video reports a reward; an interstitial never does.
class DesktopHost final : public engine::HostBridge {
public:
    // Writes the session's start ("sessionStartTimeStamp", the clock's Unix time) and then the
    // configured settings into `settings` (when given), and flushes them. The clock and the
    // entry points must outlive the host; the host starts at the clock's now.
    DesktopHost(DesktopHostConfig config, const engine::Clock& clock, engine::SettingsStore* settings,
                engine::NativeEntryPoints& entryPoints = engine::NativeEntryPoints::shared());
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Unknown (class, method, signature) triples and arguments that do not fit the signature
    // are logged and answer the empty value of the signature's result.
    engine::HostValue call(const std::string& className, const std::string& method, const std::string& signature,
                           const engine::HostArgs& args) override;

    // Whether a host method of the contract is one this host answers.
    bool serves(const hostcontract::Method& row) const;

    // Delivers the callbacks due by the clock's time, earliest first; the runner calls it once
    // a frame, after the frame. Callbacks that fall due while it runs wait for the next tick.
    void tick();
    double elapsed() const;
    std::size_t pendingCallbacks() const { return pending_.size(); }

    // Whether the slot holds a loaded ad that a show would play.
    bool isAdReady(AdKind kind) const { return slots_[static_cast<std::size_t>(kind)].loaded; }
    // Whether an ad is on show, covering the game, until its close is delivered.
    bool isAdShowing() const {
        for (const AdSlot& slot : slots_)
            if (slot.showing) return true;
        return false;
    }
    // The ad on show and the seconds until its show ends (the desktop window counts them down).
    struct AdShow {
        AdKind kind;
        double secondsLeft;
        double watch;
    };
    std::optional<AdShow> adOnShow() const;

    // From now on every call and callback is also written to `out` as one JSON object a line:
    // {"t", "dir": "call"|"callback", "class", "method", "sig", "args", "ret"}. Null stops it.
    void setCallLog(std::ostream* out) { callLog_ = out; }
    static nlohmann::ordered_json toJson(const HostEvent& event);

    const DesktopHostConfig& config() const { return config_; }
    // Every call and callback is kept for history() and callsTo() unless this is turned off;
    // a long run keeps only its call log, so that its memory stays flat.
    void setKeepsHistory(bool keeps) { keepsHistory_ = keeps; }
    const std::vector<HostEvent>& history() const { return history_; }
    // The calls (not callbacks) of one method, in order.
    std::vector<HostEvent> callsTo(const std::string& method) const;

private:
    using Method = std::function<engine::HostValue(const engine::HostArgs&)>;
    struct AdSlot {
        bool loaded = false;
        bool showing = false;
        double showEnds = 0;  // elapsed time at which the show ends
        std::string unitId;
    };
    struct Pending {
        double due;
        std::uint64_t order;
        std::function<void()> deliver;
    };

    void addMethods();
    void define(const hostcontract::Method& row, Method body);
    void after(double seconds, std::function<void()> deliver);
    void loadAd(AdKind kind, const std::string& unitId);
    void answerLoad(AdKind kind, bool loaded);
    void showAd(AdKind kind);
    void endShow(AdKind kind);
    void deliver(const hostcontract::Method& callback, const engine::HostArgs& args);
    void record(HostEvent event);

    DesktopHostConfig config_;
    const engine::Clock& clock_;
    engine::NativeEntryPoints& entryPoints_;
    double start_;
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
    std::array<AdSlot, adKindCount> slots_{};
    std::vector<Pending> pending_;
    std::uint64_t nextOrder_ = 0;
    std::vector<HostEvent> history_;
    bool keepsHistory_ = true;
    std::ostream* callLog_ = nullptr;
};

}  // namespace host
