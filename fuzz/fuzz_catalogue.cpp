// fuzz_catalogue: the own-ad catalogue's records — read from a property list of any shape, or
// given one a line — split into entries and shuffled, checked against what the entries held.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Value.h"
#include "engine/services/PropertyList.h"
#include "fuzz/FuzzInput.h"
#include "game/ads/AdsManager.h"
#include "game/app/GameApplication.h"

// Builds a catalogue in one of two ways, keeps the raw records beside it, and holds the reader and
// the shuffle to simple models. A refused property list ends the run early. The entries read must
// match the records one for one and in order; the shuffled entries must be exactly those a plain
// filter keeps, whatever their order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzing::require;
    std::string input = fuzzing::text(data, size);
    engine::Value list;
    std::vector<std::string> records;
    if (input.rfind("<?xml", 0) == 0 || input.rfind("bplist", 0) == 0 || input.rfind("<plist", 0) == 0) {
        engine::LogCapture quiet;
        std::optional<engine::Value> parsed = engine::parsePropertyList(engine::Bytes(data, data + size), "catalogue");
        if (!parsed) return 0;
        list = *parsed;
        for (const auto& [key, record] : list[catalogue::gamesKey].asMap()) records.push_back(record.asString());
    } else {
        engine::ValueMap games;
        std::size_t start = 0;
        // An empty last line counts too: "a" with a newline after it gives "a" and "", and empty
        // input gives one empty record.
        for (int index = 0; start <= input.size(); ++index) {
            std::size_t end = std::min(input.find('\n', start), input.size());
            records.push_back(input.substr(start, end - start));
            // Starting at 100000 keeps the keys equally long up to index 899999, so text order is
            // line order: g100002 precedes g100010, but g2 would follow g10.
            games.emplace("g" + std::to_string(100000 + index), records.back());
            start = end + 1;
        }
        list = engine::Value(engine::ValueMap{{catalogue::gamesKey, engine::Value(std::move(games))}});
    }

    std::vector<catalogue::Entry> entries = catalogue::readEntries(list);
    require(entries.size() == records.size(), "not one entry a record");
    for (std::size_t i = 0; i < entries.size(); ++i)
        require(entries[i] == GameApplication::componentsSeparatedByWord(records[i], ","), "a record split otherwise");

    // The first record's fourth field serves as the own store id, so "a,b,c,7" drops itself and
    // every other entry with 7 there; an empty id drops none.
    const std::string ownStoreId = entries.empty() || entries[0].size() < 4 ? std::string("9") : entries[0][3];
    std::vector<catalogue::Entry> kept;
    for (const catalogue::Entry& entry : entries)
        if (entry.size() > 1 && !entry[1].empty() &&
            !(!ownStoreId.empty() && entry.size() > 3 && entry[3] == ownStoreId))
            kept.push_back(entry);
    std::unique_ptr<engine::RandomSource> random = engine::makeSeededRandom(size);
    std::vector<catalogue::Entry> order = catalogue::shuffled(entries, *random, ownStoreId);
    // Sorting both sides leaves the shuffled order free but still counts duplicates.
    std::sort(kept.begin(), kept.end());
    std::sort(order.begin(), order.end());
    require(order == kept, "the shuffle lost, added or kept the wrong entries");
    return 0;
}
