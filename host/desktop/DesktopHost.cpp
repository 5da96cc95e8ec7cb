// DesktopHost.cpp: the simulated host classes, their timed answers and the call log.
#include "host/desktop/DesktopHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>

#include "engine/core/Log.h"
#include "engine/runtime/Clock.h"
#include "engine/services/FileSystem.h"
#include "engine/services/SettingsStore.h"

namespace host {

using engine::HostArgs;
using engine::HostValue;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace {

namespace contract = hostcontract;
namespace firebase = hostcontract::firebase;
namespace audience = hostcontract::audience;
namespace application = hostcontract::application;

constexpr const char* deviceName = "Desktop";
constexpr const char* deviceUdid = "desktop-0000000000000000";
constexpr const char* rewardType = "coins";
constexpr const char* sessionStartKey = "sessionStartTimeStamp";
constexpr const char* noFill = "No fill";
constexpr double rewardAmount = 10;
// Frame times are sums of 1/60; a due time is reached within this much.
constexpr double dueSlack = 1e-6;

// The order must follow AdKind: readAds stores the behaviour of key i in config.ads[i], and the ad
// methods later look it up by kind.
const std::array<const char*, adKindCount> adKeys = {"admobRewarded", "admobInterstitial", "fbRewarded",
                                                     "fbInterstitial"};

// The positions of the ad unit ids among the arguments of a call or callback, as the game and
// this host pass them.
std::set<std::size_t> adUnitArguments(const std::string& className, const std::string& method) {
    // toJson uses these positions to mask ids in the log. A new method or callback that carries an
    // ad unit id needs a row here, or the id is written out as it is.
    struct Row {
        const contract::Method& row;
        std::set<std::size_t> positions;
    };
    // Positions count from 0 and follow the order in which arguments are passed:
    // onRewardedVideoCompleted has the id at 1 because endShow passes the amount first.
    static const Row rows[] = {
        {firebase::loadRewardedVideoAd, {0}},
        {firebase::loadInterstitialAd, {0}},
        {audience::loadRewardedAd, {0}},
        {audience::initInterstitialAd, {0}},
        {firebase::onFireAdmobRewardedVideoAdLoaded, {0}},
        {firebase::onFireAdmobRewardedVideoAdFailedToLoad, {0}},
        {firebase::onFireAdMobRewarded, {0}},
        {firebase::onFireAdmobRewardedVideoAdClosed, {0}},
        {audience::onRewardedAdLoaded, {0}},
        {audience::onRewardedError, {0}},
        {audience::onRewardedVideoCompleted, {1}},
        {audience::onRewardedVideoClosed, {0}},
    };
    // The signature is not compared, so a row covers every overload of its method. The class name
    // has to match too, since bridges may share method names.
    for (const Row& r : rows)
        if (r.row.className == className && r.row.method == method) return r.positions;
    return {};
}

// There is no check here: a missing argument would be read out of bounds, and one that is no
// string makes std::get throw. Method bodies can use it because call runs them only after the
// arguments were matched against the signature.
const std::string& text(const HostArgs& args, std::size_t i) { return std::get<std::string>(args[i]); }

bool fitsInt(const Json& value) {
    // Unsigned numbers are tested first, because reading a huge one as a signed 64-bit value would
    // wrap: 18446744073709551615 would become -1 and seem to fit. 3000000000 is refused for
    // exceeding 2147483647.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // A number written with a fraction, even 2.0, is held as floating point and is refused here.
    if (!value.is_number_integer()) return false;
    auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

// Reading the configuration: each step names the key it failed on.
class ConfigReader {
public:
    explicit ConfigReader(std::string* error) : error_(error) {}

    // The constant false lets a reader report and leave in one statement. The error pointer may be
    // null, in which case the text is dropped but the reading still fails.
    bool fail(const std::string& where, const std::string& problem) {
        if (error_) *error_ = where + ": " + problem;
        return false;
    }

    // Refusing unknown keys makes a misspelt key an error instead of a setting that quietly has no
    // effect.
    bool onlyKeys(const Json& object, const std::string& where, std::initializer_list<const char*> known) {
        if (!object.is_object()) return fail(where, "expected an object");
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
                std::string name = where;
                // The dot is added only below the top level, so a stray key x is named "x" at the
                // root and "device.x" inside the device section.
                if (!name.empty()) name += '.';
                name += key;
                return fail(name, "unknown key");
            }
        }
        return true;
    }

    bool readText(const Json& object, const char* key, const std::string& where, std::string& out) {
        // An absent key counts as success and leaves out at its default. Here where already ends
        // in a dot, as in "device.", unlike the bare section name that onlyKeys takes.
        if (!object.contains(key)) return true;
        if (!object[key].is_string()) return fail(where + key, "expected a text");
        out = object[key].get<std::string>();
        return true;
    }

    bool readBool(const Json& object, const char* key, const std::string& where, bool& out) {
        if (!object.contains(key)) return true;
        if (!object[key].is_boolean()) return fail(where + key, "expected true or false");
        out = object[key].get<bool>();
        return true;
    }

    bool readSeconds(const Json& value, const std::string& where, double& out) {
        // The type test must stay first, because get<double> throws on a value that is not a
        // number. The finite test matters for values handed to fromJson directly, as JSON text
        // cannot spell infinity or NaN.
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
            return fail(where, "expected a number of seconds, 0 or more");
        out = value.get<double>();
        return true;
    }

    bool readSettings(const Json& json, DesktopHostConfig& config) {
        if (!json.is_object()) return fail("settings", "expected an object");
        for (const auto& [key, value] : json.items()) {
            // JSON keeps booleans apart from numbers, so true is stored as a bool and not as 1.
            // Null, lists, objects, fractions and integers outside the range of int end in the
            // error. Entries stored before an error do no harm, since fromJson then discards the
            // whole configuration.
            if (value.is_string())
                config.settings[key] = value.get<std::string>();
            else if (value.is_boolean())
                config.settings[key] = value.get<bool>();
            else if (fitsInt(value))
                config.settings[key] = value.get<int>();
            else
                return fail("settings." + key, "expected a text, a whole number or true/false");
        }
        return true;
    }

    bool readDevice(const Json& json, DesktopHostConfig::Device& device) {
        if (!onlyKeys(json, "device", {"osVersion", "packageName", "appVersion", "connected"})) return false;
        return readText(json, "osVersion", "device.", device.osVersion) &&
               readText(json, "packageName", "device.", device.packageName) &&
               readText(json, "appVersion", "device.", device.appVersion) &&
               readBool(json, "connected", "device.", device.connected);
    }

    bool readInstalled(const Json& json, std::set<std::string>& installed) {
        if (!json.is_array()) return fail("installed", "expected a list of package ids");
        for (const Json& id : json) {
            if (!id.is_string()) return fail("installed", "expected a list of package ids");
            // The ids go into a set, so a repeated one counts once.
            installed.insert(id.get<std::string>());
        }
        return true;
    }

    bool readRemoteConfig(const Json& json, std::map<std::string, std::string>& values) {
        if (!json.is_object()) return fail("remoteConfig", "expected an object");
        for (const auto& [key, value] : json.items()) {
            if (!value.is_string()) return fail("remoteConfig." + key, "expected a text");
            values[key] = value.get<std::string>();
        }
        return true;
    }

    bool readAd(const Json& json, const std::string& where, AdBehaviour& ad) {
        if (!onlyKeys(json, where, {"load", "after", "watch", "complete"})) return false;
        if (json.contains("load")) {
            const Json& load = json["load"];
            // Comparing a JSON value with a text is simply false for other types, so a number or
            // null here falls through to the error without throwing.
            if (load == "ok")
                ad.load = AdBehaviour::Load::Ok;
            else if (load == "fail")
                ad.load = AdBehaviour::Load::Fail;
            else if (load == "never")
                ad.load = AdBehaviour::Load::Never;
            else
                return fail(where + ".load", "expected \"ok\", \"fail\" or \"never\"");
        }
        // The key is tested before it is read, because operator[] on a const JSON object requires
        // the key to exist. An absent key keeps the default.
        if (json.contains("after") && !readSeconds(json["after"], where + ".after", ad.after)) return false;
        if (json.contains("watch") && !readSeconds(json["watch"], where + ".watch", ad.watch)) return false;
        return readBool(json, "complete", where + ".", ad.complete);
    }

    bool readAds(const Json& json, DesktopHostConfig& config) {
        if (!onlyKeys(json, "ads", {adKeys[0], adKeys[1], adKeys[2], adKeys[3]})) return false;
        for (std::size_t i = 0; i < adKindCount; ++i) {
            // The key's index doubles as the index of the behaviour it fills, and the key also
            // completes the error path, as in "ads.fbRewarded.watch".
            if (json.contains(adKeys[i]) && !readAd(json[adKeys[i]], std::string("ads.") + adKeys[i], config.ads[i]))
                return false;
        }
        return true;
    }

private:
    std::string* error_;
};

OrderedJson valueJson(const HostValue& value) {
    return std::visit(
        [](const auto& v) -> OrderedJson {
            // The empty alternative has no JSON form of its own and is written as null. The branch
            // is chosen at compile time, so the plain return is never compiled for it; the fixed
            // return type is needed because std::visit wants one type from all alternatives.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                return nullptr;
            else
                return v;
        },
        value);
}

std::string describe(const std::string& className, const std::string& method, const std::string& signature) {
    return className + "." + method + " " + signature;
}

}  // namespace

// Sections are read in a fixed order and the first problem ends the reading, so error names one
// fault at a time. A section that is left out keeps its defaults, and an empty object gives the
// default configuration.
std::optional<DesktopHostConfig> DesktopHostConfig::fromJson(const nlohmann::json& json, std::string* error) {
    ConfigReader reader(error);
    DesktopHostConfig config;
    if (!reader.onlyKeys(json, "", {"settings", "device", "installed", "remoteConfig", "remoteFetchAfter", "ads"}))
        return std::nullopt;
    if (json.contains("settings") && !reader.readSettings(json["settings"], config)) return std::nullopt;
    if (json.contains("device") && !reader.readDevice(json["device"], config.device)) return std::nullopt;
    if (json.contains("installed") && !reader.readInstalled(json["installed"], config.installed)) return std::nullopt;
    if (json.contains("remoteConfig") && !reader.readRemoteConfig(json["remoteConfig"], config.remoteConfig))
        return std::nullopt;
    // Leaving this key out differs from giving 0: without it the constructor schedules no fetch
    // callback at all, while 0 makes the callback due at the first tick.
    if (json.contains("remoteFetchAfter")) {
        double seconds = 0;
        if (!reader.readSeconds(json["remoteFetchAfter"], "remoteFetchAfter", seconds)) return std::nullopt;
        config.remoteFetchAfter = seconds;
    }
    if (json.contains("ads") && !reader.readAds(json["ads"], config)) return std::nullopt;
    return config;
}

std::optional<DesktopHostConfig> DesktopHostConfig::fromText(const std::string& text, std::string* error) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return fromJson(json, error);
}

std::optional<DesktopHostConfig> DesktopHostConfig::load(const std::string& path, std::string* error) {
    const std::optional<std::string> content = engine::readWholeText(path);
    if (!content) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    // The problem is collected locally so that the path can be put in front of it, and so that the
    // caller may still pass null. A stray key in the device section reads as the path, then
    // "device.x: unknown key".
    std::string problem;
    std::optional<DesktopHostConfig> config = fromText(*content, &problem);
    if (!config && error) *error = path + ": " + problem;
    return config;
}

DesktopHost::DesktopHost(DesktopHostConfig config, const engine::Clock& clock, engine::SettingsStore* settings,
                         engine::NativeEntryPoints& entryPoints)
    : config_(std::move(config)), clock_(clock), entryPoints_(entryPoints), start_(clock.now()) {
    if (settings) {
        // As the real host does at each session start; a configured value wins.
        settings->setInt(sessionStartKey, static_cast<int>(clock.unixTime()));
        // The two get_if tests leave bool as the only alternative, so the std::get below cannot
        // throw.
        for (const auto& [key, value] : config_.settings) {
            if (const auto* s = std::get_if<std::string>(&value))
                settings->setString(key, *s);
            else if (const auto* i = std::get_if<int>(&value))
                settings->setInt(key, *i);
            else
                settings->setBool(key, std::get<bool>(value));
        }
        settings->flush();
    }
    // config_ must already be filled, because some of the methods copy their answers from it here.
    addMethods();
    if (config_.remoteFetchAfter) {
        // Even a delay of 0 only queues the callback, so the game hears nothing during
        // construction; the first tick sends it.
        after(*config_.remoteFetchAfter, [this] { deliver(firebase::onRemoteFetchComplete, {true}); });
    }
}

DesktopHost::~DesktopHost() = default;

void DesktopHost::define(const hostcontract::Method& row, Method body) {
    // The signature is part of the key, so overloads of one method are separate entries. Defining
    // the same three parts again replaces the earlier body.
    methods_[{std::string(row.className), std::string(row.method), std::string(row.signature)}] = std::move(body);
}

void DesktopHost::addMethods() {
    auto nothing = [](const HostArgs&) -> HostValue { return {}; };
    // The value is copied when the method is defined, so such an answer stays fixed for the host's
    // life. Bodies that capture this look at the current state on each call instead.
    auto answer = [](const HostValue& value) { return [value](const HostArgs&) { return value; }; };
    // Wraps a step that returns nothing into the shape methods_ stores, answering with the empty
    // value.
    auto act = [](std::function<void(const HostArgs&)> step) {
        return [step = std::move(step)](const HostArgs& a) {
            step(a);
            return HostValue{};
        };
    };

    // Methods without an effect are still defined: otherwise serves would answer false for them
    // and call would log them as missing. Their calls are recorded like any other.
    for (const contract::Method& row : {firebase::initFireAnalytics, firebase::initRemoteConfig, firebase::initAdmob,
                                        firebase::initInterstitialAd, firebase::logAnalyticEvent})
        define(row, nothing);
    // An unknown key gives an empty text, not the empty value. The values can be read from the
    // start; remoteFetchAfter only times the callback and holds nothing back.
    define(firebase::getRemoteConfigValue, [this](const HostArgs& a) {
        auto found = config_.remoteConfig.find(text(a, 0));
        return HostValue(found == config_.remoteConfig.end() ? std::string{} : found->second);
    });
    define(firebase::loadRewardedVideoAd,
           act([this](const HostArgs& a) { loadAd(AdKind::AdmobRewarded, text(a, 0)); }));
    define(firebase::loadInterstitialAd,
           act([this](const HostArgs& a) { loadAd(AdKind::AdmobInterstitial, text(a, 0)); }));
    define(firebase::showRewardedAd, act([this](const HostArgs&) { showAd(AdKind::AdmobRewarded); }));
    define(firebase::showInterstitialAd, act([this](const HostArgs&) { showAd(AdKind::AdmobInterstitial); }));
    define(firebase::isAdsAvailable, [this](const HostArgs&) { return HostValue(isAdReady(AdKind::AdmobRewarded)); });
    define(firebase::isInterstitialAdsAvailable,
           [this](const HostArgs&) { return HostValue(isAdReady(AdKind::AdmobInterstitial)); });

    for (const contract::Method& row :
         {contract::tracker::initGoogleAnalytics, contract::tracker::sendGoogleAnalyticsEvent,
          contract::tenjin::initTenjin, contract::tenjin::logAnalyticEvent, audience::initRewardedAd})
        define(row, nothing);
    define(audience::loadRewardedAd, act([this](const HostArgs& a) { loadAd(AdKind::FbRewarded, text(a, 0)); }));
    // Creating the interstitial also loads it.
    define(audience::initInterstitialAd,
           act([this](const HostArgs& a) { loadAd(AdKind::FbInterstitial, text(a, 0)); }));
    define(audience::showRewardedAd, act([this](const HostArgs&) { showAd(AdKind::FbRewarded); }));
    define(audience::showInterstitialAd, act([this](const HostArgs&) { showAd(AdKind::FbInterstitial); }));
    define(audience::isRewardedAdLoaded, [this](const HostArgs&) { return HostValue(isAdReady(AdKind::FbRewarded)); });
    define(audience::isInterstitialAdLoaded,
           [this](const HostArgs&) { return HostValue(isAdReady(AdKind::FbInterstitial)); });

    define(application::getApplicationPackageName, answer(config_.device.packageName));
    define(application::getDeviceUDID, answer(std::string(deviceUdid)));
    define(application::getDeviceOSVersion, answer(config_.device.osVersion));
    define(application::getDeviceName, answer(std::string(deviceName)));
    define(application::isConnectedToInternet, answer(config_.device.connected));
    define(application::isGameInstalledWithPackageName,
           [this](const HostArgs& a) { return HostValue(config_.installed.count(text(a, 0)) > 0); });
    for (const contract::Method& row :
         {application::setUserIdentifier, application::setUserEmail, application::setUserName,
          application::startInstalledGameWithPackageName, application::setString,
          application::startGameFromPlayStoreWithPackageName, contract::feedback::generateFeedback,
          contract::activity::showLocalNotification, contract::activity::cancelLocalNotification,
          contract::activity::notificationCheck})
        define(row, nothing);
}

// A row with the right class and method but another signature is not served, just as call would
// not find it.
bool DesktopHost::serves(const hostcontract::Method& row) const {
    return methods_.count({std::string(row.className), std::string(row.method), std::string(row.signature)}) > 0;
}

HostValue DesktopHost::call(const std::string& className, const std::string& method, const std::string& signature,
                            const HostArgs& args) {
    std::optional<engine::HostSignature> parsed = engine::HostSignature::parse(signature);
    // The fallback has the type the signature promises, so a caller that expects a text or a
    // number still gets one when the method is missing or the arguments do not fit. If the
    // signature cannot be parsed, it is the plain empty value.
    HostValue empty = parsed ? engine::emptyHostValue(parsed->result) : HostValue{};
    HostValue result = empty;
    auto found = methods_.find({className, method, signature});
    if (found == methods_.end()) {
        engine::log("DesktopHost: no host method %s", describe(className, method, signature).c_str());
    } else if (!parsed->accepts(args)) {
        engine::log("DesktopHost: arguments do not fit %s", describe(className, method, signature).c_str());
    } else {
        result = found->second(args);
    }
    // Recorded last because the entry includes the result. A callback delivered inside the body,
    // such as the one showAd sends for the Audience Network interstitial, therefore stands before
    // its call in the log.
    record({elapsed(), false, className, method, signature, args, result});
    return result;
}

double DesktopHost::elapsed() const { return clock_.now() - start_; }

void DesktopHost::after(double seconds, std::function<void()> deliver) {
    // The delay counts from now, and the growing order number settles ties between steps due at
    // the same time. Nothing runs until tick is called.
    pending_.push_back({elapsed() + seconds, nextOrder_++, std::move(deliver)});
}

void DesktopHost::tick() {
    double now = elapsed() + dueSlack;
    // Taken out before any runs, so what they schedule waits for the next tick.
    std::vector<Pending> due;
    // The predicate is true for steps that must still wait, so these gather in front and the due
    // ones form the tail, which is moved out and erased. Running steps in place would be unsound,
    // as a step may call after and make pending_ reallocate.
    auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    // After a long frame several steps can be due together, and they must run in time order: one
    // due at 0.2 goes before one due at 0.5 even if it was queued later. The order numbers differ,
    // so an unstable sort still gives a fixed result.
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (Pending& p : due) p.deliver();
}

void DesktopHost::loadAd(AdKind kind, const std::string& unitId) {
    const AdBehaviour& behaviour = config_.ad(kind);
    // The id is kept even when the load never answers. The queued step does not carry it, so the
    // answer names whatever id the slot holds by then, that of the latest load.
    slots_[static_cast<std::size_t>(kind)].unitId = unitId;
    if (behaviour.load == AdBehaviour::Load::Never) return;
    bool loads = behaviour.load == AdBehaviour::Load::Ok;
    // The outcome is fixed now and only its delivery waits. Even with a delay of 0 the answer
    // comes from a tick and not from inside the game's own load call.
    after(behaviour.after, [this, kind, loads] { answerLoad(kind, loads); });
}

void DesktopHost::answerLoad(AdKind kind, bool loaded) {
    AdSlot& slot = slots_[static_cast<std::size_t>(kind)];
    // Set before any callback goes out, so a game that asks for availability or shows the ad from
    // inside the callback already finds it loaded. A failed load clears a readiness left from
    // before.
    slot.loaded = loaded;
    switch (kind) {
        case AdKind::AdmobRewarded:
            deliver(
                loaded ? firebase::onFireAdmobRewardedVideoAdLoaded : firebase::onFireAdmobRewardedVideoAdFailedToLoad,
                {slot.unitId});
            break;
        case AdKind::FbRewarded:
            if (loaded)
                deliver(audience::onRewardedAdLoaded, {slot.unitId});
            else
                deliver(audience::onRewardedError, {slot.unitId, std::string(noFill)});
            break;
        case AdKind::FbInterstitial:
            deliver(loaded ? audience::onAdLoaded : audience::onError, {});
            break;
        case AdKind::AdmobInterstitial:
            // The Firebase bridge has no interstitial callbacks: the ad only becomes available.
            break;
    }
}

void DesktopHost::showAd(AdKind kind) {
    AdSlot& slot = slots_[static_cast<std::size_t>(kind)];
    // Showing an ad that is not loaded, or while one of the same kind is on show, does nothing and
    // sends no callback. Other kinds are not checked.
    if (!slot.loaded || slot.showing) return;
    // A show uses up the load, so the next one needs a new load. That load may be answered while
    // this show still runs, but showing has to be cleared first.
    slot.loaded = false;
    slot.showing = true;
    // Only adOnShow reads this time; the end itself comes from the step queued below. A 30-second
    // ad shown at 5 ends at 35, so at 12 it has 23 seconds left.
    slot.showEnds = elapsed() + config_.ad(kind).watch;
    after(config_.ad(kind).watch, [this, kind] { endShow(kind); });
    // Sent within the show call itself, after the slot is updated, so a game that tries to show
    // again from the callback is turned away.
    if (kind == AdKind::FbInterstitial) deliver(audience::onInterstitialDisplayed, {});
}

std::optional<DesktopHost::AdShow> DesktopHost::adOnShow() const {
    for (std::size_t i = 0; i < adKindCount; ++i) {
        const AdSlot& slot = slots_[i];
        if (!slot.showing) continue;
        auto kind = static_cast<AdKind>(i);
        // When several kinds are on show, the first in AdKind order is reported. The end time can
        // pass before the next tick clears showing, so the remainder is held at 0 and never goes
        // negative.
        return AdShow{kind, std::max(0.0, slot.showEnds - elapsed()), config_.ad(kind).watch};
    }
    return std::nullopt;
}

// A rewarded video reports its reward when watched to the end, then its close. An interstitial
// never reports a reward: the Audience Network's reports its dismissal through its own
// callback, AdMob's nothing at all.
void DesktopHost::endShow(AdKind kind) {
    AdSlot& slot = slots_[static_cast<std::size_t>(kind)];
    // Cleared before the callbacks, so the game can show another loaded ad of this kind from
    // inside them.
    slot.showing = false;
    const bool complete = config_.ad(kind).complete;
    switch (kind) {
        case AdKind::AdmobRewarded:
            // An ad that is not watched to the end skips the reward but still reports its close,
            // so the game can wait for the close in both cases. The reward goes first.
            if (complete) deliver(firebase::onFireAdMobRewarded, {slot.unitId, std::string(rewardType), rewardAmount});
            deliver(firebase::onFireAdmobRewardedVideoAdClosed, {slot.unitId});
            break;
        case AdKind::FbRewarded:
            // The Audience Network callback takes the amount before the id, the reverse of the
            // AdMob one, and no reward type. The position in adUnitArguments depends on this
            // order.
            if (complete) deliver(audience::onRewardedVideoCompleted, {rewardAmount, slot.unitId});
            deliver(audience::onRewardedVideoClosed, {slot.unitId});
            break;
        case AdKind::FbInterstitial:
            deliver(audience::onInterstitialDismissed, {});
            break;
        case AdKind::AdmobInterstitial:
            break;
    }
}

void DesktopHost::deliver(const hostcontract::Method& callback, const HostArgs& args) {
    std::string className(callback.className), method(callback.method);
    // Recorded before the entry point runs, so that the calls it makes follow it in the log.
    record({elapsed(), true, className, method, std::string(callback.signature), args,
            entryPoints_.has(className, method)});
    // The entry point is invoked whatever has answered. That answer is recorded in the place of a
    // return value, so "ret" on a callback line tells whether the game had the entry point.
    entryPoints_.invoke(className, method, args);
}

// The log and the history are independent, and either may be off. The event is moved into the
// history, so it must be written to the log first.
void DesktopHost::record(HostEvent event) {
    if (callLog_) {
        // Text that is not UTF-8 is written with replacement characters rather than failing.
        *callLog_ << toJson(event).dump(-1, ' ', false, OrderedJson::error_handler_t::replace) << '\n' << std::flush;
    }
    if (keepsHistory_) history_.push_back(std::move(event));
}

nlohmann::ordered_json DesktopHost::toJson(const HostEvent& event) {
    nlohmann::ordered_json line;
    // Rounded to the millisecond, so 1.23456 is written as 1.235. The event itself keeps the full
    // value.
    line["t"] = std::round(event.t * 1000) / 1000;
    line["dir"] = event.callback ? "callback" : "call";
    line["class"] = event.className;
    line["method"] = event.method;
    line["sig"] = event.signature;
    line["args"] = nlohmann::ordered_json::array();
    // The attribution tracker's API key and the publisher's ad unit ids are deployment secrets:
    // the log shows that they were passed, not what they are. Every other value shows as it is.
    const std::set<std::size_t> adUnits = adUnitArguments(event.className, event.method);
    const bool key =
        event.className == contract::tenjin::className && event.method == contract::tenjin::initTenjin.method;
    // Every argument of initTenjin is masked whatever its type, while an ad unit position is
    // masked only if it holds a text. The event is not altered, so the history keeps the real
    // values. The return value below is written unmasked.
    for (std::size_t i = 0; i < event.args.size(); ++i) {
        const HostValue& arg = event.args[i];
        if (key)
            line["args"].push_back("<secret>");
        else if (adUnits.count(i) && std::holds_alternative<std::string>(arg))
            line["args"].push_back("<ad unit>");
        else
            line["args"].push_back(valueJson(arg));
    }
    line["ret"] = valueJson(event.ret);
    return line;
}

// Callbacks are left out and classes are not told apart, so calls to equally named methods of two
// bridges come back together, in recorded order. The result holds copies and is empty when no
// history is kept.
std::vector<HostEvent> DesktopHost::callsTo(const std::string& method) const {
    std::vector<HostEvent> found;
    for (const HostEvent& event : history_)
        if (!event.callback && event.method == method) found.push_back(event);
    return found;
}

}  // namespace host
