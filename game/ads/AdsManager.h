// AdsManager: the own-ad catalogue — the publisher's other games, read from the catalogue
// among the assets once a run and shuffled — and opening a promoted game or its store page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/ads/ResourceDownloader.h"

namespace engine {
class RandomSource;
class Value;
}  // namespace engine
class GameApplication;

// The catalogue as plain functions. An entry is one record split at ",": name, package id,
// icon file, store id and, optionally, the loading picture's name.
namespace catalogue {

using Entry = std::vector<std::string>;

inline constexpr const char* fileName = "online-config.plist";
inline constexpr const char* gamesKey = "zemaad";
inline constexpr const char* defaultLoading = "adloding-default";

// The records under "zemaad", split; none when the list or that dictionary is missing.
std::vector<Entry> readEntries(const engine::Value& propertyList);
// A random order of the entries, drawing one of the remaining ones at a time; entries with
// an empty package id are dropped, and so are entries for this game's own store id.
std::vector<Entry> shuffled(std::vector<Entry> entries, engine::RandomSource& random, const std::string& ownStoreId);
// The referrer handed to the store: this game's package, the source, and the source again
// as the medium ("%26utm_medium%3D" is an encoded "&utm_medium=").
std::string storeLink(const std::string& ownPackageId, const std::string& source);

}  // namespace catalogue

class AdsManager : public engine::Node, public ResourceDownloaderDelegate {
public:
    static AdsManager* sharedManager();
    // Reads and shuffles the catalogue, then fetches a fresh copy of it into the writable
    // directory (the list itself always comes from the asset copy).
    bool init() override;

    // Field 1 (the package id) of entry `index`; empty past the end.
    std::string getAdsBundleId(int index) const;
    // Field 4 (the loading picture's name), or "adloding-default" when the entry has no such field.
    std::string getAdsLoading(int index) const;
    // Starts the installed game, or opens its store page; reports either.
    void openURLAds(const std::string& packageId, const std::string& source);

    GameApplication* application = nullptr;
    std::vector<catalogue::Entry> adsList;

private:
    const catalogue::Entry* entry(int index) const;

    std::unique_ptr<ResourceDownloader> downloader_;
};
