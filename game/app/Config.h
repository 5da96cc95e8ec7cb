// Config: the deployment identifiers of the publisher — store id, server addresses, ad unit
// ids, the attribution key. They are read from the deployment settings shipped with the
// assets ("Config/deployment.json"), optionally overridden by a second file, never compiled in.
#pragma once

#include <string>

class Config {
public:
    // The shipped settings file, relative to the asset root.
    static constexpr const char* deploymentFile = "Config/deployment.json";

    static Config* sharedManager();
    // A file whose keys replace the shipped values; set before the first `sharedManager`.
    static void setOverrideFile(const std::string& path);
    virtual bool init();
    virtual ~Config() = default;

    std::string ownStoreId;
    std::string iosProductKey;
    std::string productKey;
    std::string reportingBaseUrl;
    std::string catalogueBaseUrl;
    std::string adMobAppId;
    std::string adUnit201, adUnit202, adUnit203, adUnit204, adUnit205, adUnit206, adUnit207, adUnit208;
    std::string sparePlacement;
    std::string adUnit101, adUnit102, adUnit103, adUnit104, adUnit105, adUnit106;
    std::string adUnit301, adUnit302;
    std::string adUnit401, adUnit402, adUnit403, adUnit404;

    // The ad unit id configured for an ad code, or "0" for a code without one.
    std::string adUnitForCode(int code) const;
    // The attribution tracker's API key; a secret that is never logged.
    const std::string& tenjinApiKey() const { return tenjinApiKey_; }

private:
    std::string tenjinApiKey_;
};
