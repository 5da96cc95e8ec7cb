// AdsManager.cpp: reading, shuffling and opening the own-ad catalogue.
#include "game/ads/AdsManager.h"

#include "engine/core/Random.h"
#include "engine/core/Value.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/PropertyList.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/app/GameApplication.h"
#include "game/services/ZEMAApplicationWrapper.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMANetworking.h"

namespace catalogue {

namespace {
// Keeps the own-game catalogue in memory as split records and sends the player to a promoted game.
// The first sharedManager() call runs init(), which reads the asset list, filters and shuffles it
// into adsList, and only then starts the download; the result of that download never changes
// adsList. The lookups go through entry() and check the field count as well, so a bad index or a
// short record yields a fallback value. openURLAds() works from the package id alone and needs no
// entry.
constexpr std::size_t packageField = 1;
constexpr std::size_t storeIdField = 3;
// Counted from zero, so a record needs five fields to name a picture; one with four gets
// defaultLoading.
constexpr std::size_t loadingField = 4;
}  // namespace

std::vector<Entry> readEntries(const engine::Value& propertyList) {
    std::vector<Entry> entries;
    // The record's key is dropped, and the order of the map does not matter because shuffled()
    // reorders the result.
    for (const auto& [key, record] : propertyList[gamesKey].asMap())
        entries.push_back(GameApplication::componentsSeparatedByWord(record.asString(), ","));
    return entries;
}

// Works on its own copy, which it empties draw by draw; an entry that is filtered out still uses
// up a draw. With A, B, C and a draw of 0, A is taken, C moves into its place, and the next draw
// is between C and B.
std::vector<Entry> shuffled(std::vector<Entry> entries, engine::RandomSource& random, const std::string& ownStoreId) {
    std::vector<Entry> order;
    while (!entries.empty()) {
        int last = static_cast<int>(entries.size()) - 1;
        auto picked = entries.begin() + random.uniformInt(0, last);
        bool hasPackage = picked->size() > packageField && !(*picked)[packageField].empty();
        // An empty own id switches this test off; otherwise entries with an empty store id would
        // count as this game. The size is tested first, so a short record is never read past its
        // end.
        bool isThisGame = !ownStoreId.empty() && picked->size() > storeIdField && (*picked)[storeIdField] == ownStoreId;
        if (hasPackage && !isThisGame) order.push_back(std::move(*picked));
        // The last remaining entry takes the picked one's place: each pick stays uniform among
        // the remaining entries, and a long catalogue shuffles in linear time.
        if (picked != entries.end() - 1) *picked = std::move(entries.back());
        entries.pop_back();
    }
    return order;
}

std::string storeLink(const std::string& ownPackageId, const std::string& source) {
    // Package "a.b" and source "X" give "a.b_X%26utm_medium%3DX".
    return ownPackageId + "_" + source + "%26utm_medium%3D" + source;
}

}  // namespace catalogue

AdsManager* AdsManager::sharedManager() {
    // The static is set once, by the lambda, so init() must not call sharedManager(): that would
    // re-enter the unfinished initialisation.
    static AdsManager* instance = [] {
        auto* manager = new AdsManager();
        manager->init();
        return manager;
    }();
    return instance;
}

bool AdsManager::init() {
    application = GameApplication::sharedApplication();
    adsList.clear();
    std::vector<catalogue::Entry> entries;
    if (std::optional<engine::Value> list = engine::readPropertyList(folders::plistPath + catalogue::fileName))
        entries = catalogue::readEntries(*list);
    Config* config = Config::sharedManager();
    // Without a config the own id is empty, and this game's own entry stays in the list.
    std::string ownStoreId = config ? config->ownStoreId : std::string{};
    adsList = catalogue::shuffled(std::move(entries), engine::Runtime::current().random(), ownStoreId);

    std::string baseUrl = config ? config->catalogueBaseUrl : std::string{};
    downloader_ = ResourceDownloader::create(baseUrl + catalogue::fileName);
    // The download has already been started by create(). A start that fails is reported through
    // the main queue, so the delegate is in place by then.
    downloader_->delegate = this;
    return true;
}

// The pointer leads into adsList and is good only until that list changes. The negative test must
// precede the cast, which would turn -1 into a huge index.
const catalogue::Entry* AdsManager::entry(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= adsList.size()) return nullptr;
    return &adsList[static_cast<std::size_t>(index)];
}

std::string AdsManager::getAdsBundleId(int index) const {
    const catalogue::Entry* found = entry(index);
    return found && found->size() > catalogue::packageField ? (*found)[catalogue::packageField] : std::string{};
}

std::string AdsManager::getAdsLoading(int index) const {
    const catalogue::Entry* found = entry(index);
    return found && found->size() > catalogue::loadingField ? (*found)[catalogue::loadingField]
                                                            : std::string(catalogue::defaultLoading);
}

void AdsManager::openURLAds(const std::string& packageId, const std::string& source) {
    ZEMAApplicationWrapper* wrapper = ZEMAApplicationWrapper::sharedManager();
    ZEMAFirebaseManager* analytics = ZEMAFirebaseManager::sharedManager();
    ZEMANetworking* reports = ZEMANetworking::getInstance();
    if (wrapper->isGameInstalledWithPackageName(packageId)) {
        analytics->sendAnalyticsEvent("gaeOpenGame_" + source + "_" + packageId, "0", "0", 1);
        // The fifth and sixth arguments tell the two outcomes apart: 0, 1 for starting an
        // installed game and 1, 0 for the store.
        reports->sendUserCrossPromoAdStatus(0, 0, 0, 1, 0, 1, "0");
        wrapper->startInstalledGameWithPackageName(packageId);
    } else {
        analytics->sendAnalyticsEvent("gaeOpenURL_" + source + "_" + packageId, "0", "0", 1);
        reports->sendUserCrossPromoAdStatus(0, 0, 0, 1, 1, 0, "0");
        wrapper->startGameFromPlayStoreWithPackageName(packageId, catalogue::storeLink(wrapper->getBundleId(), source));
    }
}
