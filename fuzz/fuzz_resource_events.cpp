// fuzz_resource_events: the saved form of the resource-event stores ("key$value#" pieces) as
// the settings may hold it after any damage — exploding it, looking keys up and loading it.
#include <map>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzRuntime.h"
#include "game/services/ResourceEventsManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::FuzzRuntime::shared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    std::vector<std::string> in = fuzzing::parts(fuzzing::text(data, size), 2);
    const std::string& saved = in[0];

    std::string withoutHashes;
    for (const std::string& piece : ResourceEventsManager::explode(saved, '#')) {
        require(!piece.empty() && piece.find('#') == std::string::npos, "explode kept an empty piece or a separator");
        withoutHashes += piece;
    }
    std::string expected;
    for (char c : saved)
        if (c != '#') expected += c;
    require(withoutHashes == expected, "explode lost or added characters");

    engine::SettingsStore* settings = fuzzing::FuzzRuntime::shared().runtime.settings();
    settings->setString(ResourceEventsManager::buckEventsKey, saved);
    ResourceEventsManager* manager = ResourceEventsManager::getInstance();
    manager->init();
    const std::map<std::string, std::string> loaded = manager->buckEvents.events;
    for (const auto& [key, value] : loaded) {
        for (const std::string* part : {&key, &value})
            require(!part->empty() && part->find_first_of("#$") == std::string::npos,
                    "a loaded entry holds a separator");
        require(ResourceEventsManager::valueForKey(saved, key) == value,
                "the first value of a key is not the one loaded");
    }

    // What is loaded saves and loads back as it was.
    settings->setString(ResourceEventsManager::buckEventsKey, ResourceEventsManager::storedText(loaded));
    manager->init();
    require(manager->buckEvents.events == loaded, "a saved store does not load back equal");

    // Recording on top of whatever was loaded: sums saturate, nothing overflows.
    int amount = 0;
    for (std::size_t i = 0; i < in[1].size() && i < 4; ++i)
        amount = static_cast<int>(static_cast<unsigned>(amount) << 8 | static_cast<unsigned char>(in[1][i]));
    manager->addEvent("gaeBuckSpend_", in[1], "", amount);
    manager->addEventForEvo("gaeEvoEarn", "", "", amount);
    manager->addEvent("gaeBuckSpend_DragonPurchase", "", in[1], amount);
    return 0;
}
