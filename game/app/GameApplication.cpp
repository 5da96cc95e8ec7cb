// GameApplication.cpp: start-up, the device scale factor and the lifecycle.
#include "game/app/GameApplication.h"

#include <cstdlib>

#include "engine/core/Random.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SettingsStore.h"
#include "game/app/Config.h"
#include "game/app/Constants.h"
#include "game/app/GameNode.h"
#include "game/app/Sound.h"
#include "game/services/ZEMAFirebase.h"
#include "game/services/ZEMAFirebaseManager.h"
#include "game/services/ZEMATenjin.h"

namespace {
// The registered application, which sharedApplication() hands out without ownership. It is null
// before the first construction and again after the registered object is destroyed, so callers
// test it.
GameApplication* shared = nullptr;

// Looked up on each call and null while the runtime has no store, which is why callers test the
// result.
engine::SettingsStore* settings() { return engine::Runtime::current().settings(); }
}  // namespace

GameApplication::GameApplication() { shared = this; }

// Closes the database connections, frees the list this object owns and shuts the audio down if the
// runtime has one.
GameApplication::~GameApplication() {
    closeDatabases();
    delete habitatList;
    if (engine::AudioEngine* audio = engine::Runtime::current().audio()) audio->shutDown();
    // Cleared only while it still points here, so destroying an older application leaves a newer
    // one registered.
    if (shared == this) shared = nullptr;
}

GameApplication* GameApplication::sharedApplication() { return shared; }

void GameApplication::setCreatureWord(const std::string& word) {
    if (shared) shared->creatureWord = word;
}

// The order matters: the sound choice is applied before anything plays, and initializeOthers()
// opens the databases and sets loadFirstAdOnStart before the scene exists, because
// GameNode::init() reads that flag.
void GameApplication::onLaunched() {
    shared = this;
    sound::applyStoredChoices();
    engine::Director& director = engine::Runtime::current().director();
    director.setFrameInterval(0.016666668);
    director.setDesignResolution({480, 320});
    director.setDesignResolution(director.frameSize());
    setDeviceScale();
    initializeOthers();
    creatureWord = "Dragon";
    Config::sharedManager();
    director.runScene(GameNode::createScene());
}

// Rows run from largest to smallest and the first whose height and width both fit wins. A window
// 1080 wide and 1920 high fails 2048 on height and 1792 on width (1080 < 1120), then fits 1536 ×
// 960 and gives 1.5. Below 480 high or 320 wide the result is 0.4.
float GameApplication::deviceScaleFor(float width, float height) {
    struct Row {
        float minHeight, minWidth, scale;
    };
    static constexpr Row rows[] = {
        {2048, 1280, 2.0f}, {1792, 1120, 1.75f}, {1536, 960, 1.5f}, {1280, 800, 1.25f}, {1152, 720, 1.125f},
        {960, 640, 1.0f},   {840, 560, 0.875f},  {720, 480, 0.75f}, {480, 320, 0.5f},
    };
    for (const Row& row : rows)
        if (height >= row.minHeight && width >= row.minWidth) return row.scale;
    return 0.4f;
}

void GameApplication::setDeviceScale() {
    // The leading number of the version text: "1.2.3" reads as 1.2.
    appVersion = std::strtof(engine::Runtime::current().options().applicationVersion.c_str(), nullptr);
    engine::Size frame = engine::Runtime::current().director().frameSize();
    deviceScale = deviceScaleFor(frame.width, frame.height);
}

void GameApplication::initializeOthers() {
    ZEMAFirebase::initFireAnalytics();
    ZEMAFirebase::initGoogleAnalytics();
    ZEMAFirebase::initRemoteConfig();
    ZEMAFirebase::initAdmob();
    ZEMATenjin::initTenjin(Config::sharedManager() ? Config::sharedManager()->tenjinApiKey() : std::string{});

    // An absent store or an empty stored value both become "0", the same text the fields start
    // with.
    auto identity = [](const char* key) {
        std::string value = settings() ? settings()->getString(key) : std::string{};
        return value.empty() ? std::string("0") : value;
    };
    deviceOsVersion = identity(storeKeys::deviceOsVersion);
    deviceName = identity(storeKeys::deviceName);
    deviceUuid = identity(storeKeys::deviceUuid);

    adStatusTag = "0";
    adsStarted = false;
    habitatFlag = false;
    videoAdsShownCount = 0;
    loadFirstAdOnStart = true;

    ZEMAFirebaseManager::sharedManager()->sendAnalyticsEvent("GameApplication", "Start_Game", "label_0", 10);

    if (engine::SettingsStore* store = settings()) {
        // A reward that was pending when the program last stopped is dropped.
        store->setBool(storeKeys::isAdWatchCompleted, false);
        store->setInt(storeKeys::watchAdRewardAmount, 0);
        // A stored 0 counts as not yet assigned. The number written below is at least 1, so later
        // launches keep it.
        if (store->getInt(storeKeys::userDomainId) == 0) {
            int r = engine::Runtime::current().random().uniformInt(0, 39);
            // Integer division groups the draw by tens: 0 to 9 gives 1, 27 gives 3 and 39 gives 4.
            store->setInt(storeKeys::userDomainId, r / 10 + 1);
        }
        store->flush();
    }

    // Start-up may run again on the same object, so the previous list is freed first; deleting
    // null does nothing.
    delete habitatList;
    habitatList = new std::vector<int>();

    // Both copies come before the opening, which works on the writable files.
    createEditableCopyOfDatabaseIfNeeded();
    createEditableCopyOfDatabaseBinaryIfNeeded();
    initializeDatabase();
}

void GameApplication::onEnteredBackground() {
    engine::Runtime::current().director().stopFrameLoop();
    sound::pauseForBackground();
}

void GameApplication::onWillEnterForeground() {
    engine::Runtime::current().director().startFrameLoop();
    sound::resumeFromBackground();
}
