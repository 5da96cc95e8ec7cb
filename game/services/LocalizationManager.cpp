// LocalizationManager.cpp: the singleton.
#include "game/services/LocalizationManager.h"

// Builds the one shared manager at the first call and retains it, so that it keeps a reference of
// its own.
LocalizationManager* LocalizationManager::sharedManager() {
    static LocalizationManager* instance = [] {
        auto* manager = engine::createObject<LocalizationManager>();
        manager->retain();
        manager->localizedStrings.max_load_factor(1.0f);
        return manager;
    }();
    return instance;
}
