// Config.cpp: reading the deployment settings.
#include "game/app/Config.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"
#include "game/app/GameApplication.h"

namespace {

// Empty means no override. It is read once, in init, so a later change has no effect on the
// settings already loaded.
std::string overrideFile;

// Maps each JSON key to the field it fills, which lets init treat them all in one loop. A new text
// setting needs a field and an entry here, and a new ad unit also needs a case in adUnitForCode.
// The attribution key is absent because its field is private and this free function cannot name
// it.
std::map<std::string, std::string Config::*> members() {
    return {
        {"ownStoreId", &Config::ownStoreId},
        {"iosProductKey", &Config::iosProductKey},
        {"productKey", &Config::productKey},
        {"reportingBaseUrl", &Config::reportingBaseUrl},
        {"catalogueBaseUrl", &Config::catalogueBaseUrl},
        {"adMobAppId", &Config::adMobAppId},
        {"adUnit201", &Config::adUnit201},
        {"adUnit202", &Config::adUnit202},
        {"adUnit203", &Config::adUnit203},
        {"adUnit204", &Config::adUnit204},
        {"adUnit205", &Config::adUnit205},
        {"adUnit206", &Config::adUnit206},
        {"adUnit207", &Config::adUnit207},
        {"adUnit208", &Config::adUnit208},
        {"sparePlacement", &Config::sparePlacement},
        {"adUnit101", &Config::adUnit101},
        {"adUnit102", &Config::adUnit102},
        {"adUnit103", &Config::adUnit103},
        {"adUnit104", &Config::adUnit104},
        {"adUnit105", &Config::adUnit105},
        {"adUnit106", &Config::adUnit106},
        {"adUnit301", &Config::adUnit301},
        {"adUnit302", &Config::adUnit302},
        {"adUnit401", &Config::adUnit401},
        {"adUnit402", &Config::adUnit402},
        {"adUnit403", &Config::adUnit403},
        {"adUnit404", &Config::adUnit404},
    };
}

// Reads a settings file as JSON; an object or nothing (with a log line).
nlohmann::json readSettings(const std::string& path, bool throughAssets) {
    std::optional<std::string> text;
    // Without a file service the path is read directly, just as it is for the override file.
    if (throughAssets && engine::Runtime::current().files()) {
        text = engine::Runtime::current().files()->readText(path);
    } else {
        text = engine::readWholeText(path);
    }
    if (!text) {
        engine::log("Deployment settings not found: %s", path.c_str());
        return nlohmann::json::object();
    }
    // With exceptions switched off, malformed text gives a discarded value instead of throwing.
    // That value is not an object, so the test below catches it together with valid JSON of
    // another shape, such as an array.
    nlohmann::json settings = nlohmann::json::parse(*text, nullptr, false);
    if (!settings.is_object()) {
        engine::log("Deployment settings are not a JSON object: %s", path.c_str());
        return nlohmann::json::object();
    }
    return settings;
}

}  // namespace

Config* Config::sharedManager() {
    // The result of the first call is kept for the whole run, a null one included, so callers test
    // the pointer as getAdsUnitId does.
    static Config* instance = [] {
        auto* config = new Config();
        if (!config->init()) {
            delete config;
            return static_cast<Config*>(nullptr);
        }
        return config;
    }();
    return instance;
}

void Config::setOverrideFile(const std::string& path) { overrideFile = path; }

bool Config::init() {
    GameApplication::setCreatureWord("Dragon");
    nlohmann::json settings = readSettings(deploymentFile, true);
    // Merges key by key at the top level, the override winning. Shipped values "a" for adUnit201
    // and "b" for adUnit202, with an override of "c" for adUnit202, end as "a" and "c". An
    // unreadable override counts as an empty object and changes nothing.
    if (!overrideFile.empty()) settings.update(readSettings(overrideFile, false));
    for (const auto& [key, member] : members()) {
        auto it = settings.find(key);
        // A missing key or a value that is not a string leaves the field empty, which
        // adUnitForCode later turns into "0" for an ad unit.
        if (it != settings.end() && it->is_string()) this->*member = it->get<std::string>();
    }
    auto key = settings.find("tenjinApiKey");
    if (key != settings.end() && key->is_string()) tenjinApiKey_ = key->get<std::string>();
    return true;
}

// Knows single codes, whereas VideoAdsManager::adTypeForCode knows whole ranges. Code 107
// therefore has a kind, 3, but no id here, and loadAds passes over it as a failed load.
std::string Config::adUnitForCode(int code) const {
    const std::string* id = nullptr;
    switch (code) {
        case 101:
            id = &adUnit101;
            break;
        case 102:
            id = &adUnit102;
            break;
        case 103:
            id = &adUnit103;
            break;
        case 104:
            id = &adUnit104;
            break;
        case 105:
            id = &adUnit105;
            break;
        case 106:
            id = &adUnit106;
            break;
        case 201:
            id = &adUnit201;
            break;
        case 202:
            id = &adUnit202;
            break;
        case 203:
            id = &adUnit203;
            break;
        case 204:
            id = &adUnit204;
            break;
        case 205:
            id = &adUnit205;
            break;
        case 206:
            id = &adUnit206;
            break;
        case 207:
            id = &adUnit207;
            break;
        case 208:
            id = &adUnit208;
            break;
        case 301:
            id = &adUnit301;
            break;
        case 302:
            id = &adUnit302;
            break;
        case 401:
            id = &adUnit401;
            break;
        case 402:
            id = &adUnit402;
            break;
        case 403:
            id = &adUnit403;
            break;
        case 404:
            id = &adUnit404;
            break;
        default:
            break;
    }
    // An unknown code and a known one whose setting is empty give the same "0", the value loadAds
    // tests for.
    return id && !id->empty() ? *id : std::string("0");
}
