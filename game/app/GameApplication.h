// GameApplication: the one application object of the game — start-up in its fixed order,
// the device scale factor, the two layers, device identity, advertising counters and the
// database connections — and the text and node utilities every part of the game shares
// (class-level, no instance needed).
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/runtime/Director.h"

namespace engine {
class Node;
}
class GameHud;
class GameNode;

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    static GameApplication* sharedApplication();

    // The engine's lifecycle hooks.
    void onLaunched() override;
    void onEnteredBackground() override;
    void onWillEnterForeground() override;

    void setDeviceScale();
    void initializeOthers();
    // The device scale factor for a window of width × height pixels.
    static float deviceScaleFor(float width, float height);

    // Database bootstrap: copy the shipped databases into the writable directory, open them.
    void createEditableCopyOfDatabaseIfNeeded();
    void createEditableCopyOfDatabaseBinaryIfNeeded();
    void initializeDatabase();
    std::string getUserDomain() const;
    bool isFileExists(const std::string& path) const;

    GameNode* gameNode = nullptr;
    GameHud* gameHud = nullptr;
    std::vector<int>* habitatList = nullptr;
    std::string deviceOsVersion = "0";
    std::string deviceName = "0";
    std::string deviceUuid = "0";
    float deviceScale = 1.0f;
    float appVersion = 1.0f;
    std::string creatureWord = "Dragon";
    bool habitatFlag = false;
    std::string adStatusTag = "0";
    bool adsStarted = false;
    int videoAdsShownCount = 0;
    bool loadFirstAdOnStart = true;
    sqlite3* habitatDatabase = nullptr;
    sqlite3* habitatGroupDatabase = nullptr;
    sqlite3* habitatBinaryDatabase = nullptr;
    sqlite3* levelDatabase = nullptr;

    static void setCreatureWord(const std::string& word);

    // --- text and node utilities ---

    // Splits at any one of the separator characters; a trailing separator adds nothing and
    // the empty text gives no pieces ("a,,b" → a, "", b).
    static std::vector<std::string> componentsSeparatedByString(const std::string& text, const std::string& separators);
    // Splits at a whole separator word; the rest always becomes the last piece ("a," → a, "").
    static std::vector<std::string> componentsSeparatedByWord(const std::string& text, const std::string& separator);
    // Replaces every occurrence, searching on after each replacement; an empty search text
    // leaves the text unchanged.
    static std::string replaceAll(std::string text, const std::string& search, const std::string& replacement);
    static void find_and_replace(std::string& text, const std::string& search, const std::string& replacement);
    // Case changes of ASCII letters only; other bytes (UTF-8 sequences) stay.
    static std::string capitalizeWord(std::string text);
    static std::string capitalize(std::string text);
    static std::string toLowerString(std::string text);
    // Whole seconds since the Unix epoch.
    static int getTime();
    static std::string convertCharToString(const char* text);
    static bool isImageExistInProject(const std::string& path);
    static bool ifProductSpriteExist(int product);
    // Whether `child` is one of `parent`'s direct children; false when either is null.
    static bool isContainObject(const engine::Node* parent, const engine::Node* child);
    // The settings text "profileName", in any case, equals "quenor-test".
    static bool isTestMode();

private:
    void closeDatabases();
};
