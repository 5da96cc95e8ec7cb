// CrossPromoUnit.cpp: the sibling-game table and the logo animations.
#include "game/ads/CrossPromoUnit.h"

#include "engine/scene/SkeletonFile.h"
#include "engine/scene/SkeletonNode.h"
#include "game/app/Constants.h"

// Maps a catalogue entry to its presentation through a fixed table, and builds the logo animation
// from the id found there. create() runs init(), which fills in the default row first and replaces
// it when the entry's package id has a row. Row order matters only for the first row, which
// defaultGame() returns. Animation ids and sounds repeat between rows, while logo ids do not.
const std::vector<SiblingGame>& CrossPromoUnit::siblingGames() {
    // Main animations and sounds are shared between games; each game has a logo of its own.
    static const std::vector<SiblingGame> games = {
        {"com.example.pebbleparade", 3001, 3101, "Pebble Parade", "pebble-parade.mp3"},
        {"com.example.cometcourier", 3002, 3102, "Comet Courier", "comet-courier.mp3"},
        {"com.example.lanternlagoon", 3003, 3103, "Lantern Lagoon", "lantern-lagoon.mp3"},
        {"com.example.mossgarden", 3004, 3104, "Moss Garden Match", "moss-garden.mp3"},
        {"com.example.brambleburrow", 3005, 3105, "Bramble Burrow", "pebble-parade.mp3"},
        {"com.example.tidepooltiles", 3002, 3106, "Tidepool Tiles", "comet-courier.mp3"},
        {"com.example.kettlekingdom", 3006, 3107, "Kettle Kingdom", "kettle-kingdom.mp3"},
        {"com.example.ferncounting", 3003, 3108, "Fern Counting", "lantern-lagoon.mp3"},
        {"com.example.pixelpantry", 3007, 3109, "Pixel Pantry", "kettle-kingdom.mp3"},
        {"com.example.starlitstacks", 3001, 3110, "Starlit Stacks", "moss-garden.mp3"},
    };
    return games;
}

// init() returns true on both of its paths, so even an empty entry gives a unit.
std::unique_ptr<CrossPromoUnit> CrossPromoUnit::create(const std::vector<std::string>& entry) {
    auto unit = std::make_unique<CrossPromoUnit>();
    if (!unit->init(entry)) return nullptr;
    return unit;
}

// Leaves iconName and known alone; init() sets those itself.
void CrossPromoUnit::take(const SiblingGame& game) {
    animationId = game.animationId;
    logoAnimationId = game.logoAnimationId;
    packageId = game.packageId;
    title = game.title;
    soundFile = folders::adsSoundPath + game.soundFile;
}

bool CrossPromoUnit::init(const std::vector<std::string>& entry) {
    // Taken first, so an unknown package leaves a complete unit. Its packageId then names the
    // default game, not the entry's.
    take(defaultGame());
    iconName = defaultIcon;
    known = true;
    const std::string package = entry.size() > 1 ? entry[1] : std::string{};
    for (const SiblingGame& game : siblingGames()) {
        if (package != game.packageId) continue;
        take(game);
        // A matching entry without an icon field ends up with an empty name, not with defaultIcon.
        iconName = entry.size() > 2 ? entry[2] : std::string{};
        return true;
    }
    known = false;
    return true;
}

// Id 3101 gives "3101/3101a.skel" below the folder; the atlas must share that stem.
std::string CrossPromoUnit::logoSkeletonPath(int logoAnimationId) {
    std::string id = std::to_string(logoAnimationId);
    return folders::spineOtherPath + id + "/" + id + "a" + ".skel";
}

std::string CrossPromoUnit::logoAtlasPath(int logoAnimationId) {
    std::string id = std::to_string(logoAnimationId);
    return folders::spineOtherPath + id + "/" + id + "a" + ".atlas";
}

engine::SkeletonNode* CrossPromoUnit::getAnimationLogo() const {
    engine::SkeletonNode* logo =
        engine::SkeletonNode::create(logoSkeletonPath(logoAnimationId), logoAtlasPath(logoAnimationId), 1.0f);
    // The animation is set only on a skeleton that has content. The result can be null, so callers
    // must test it before adding it.
    if (logo && !logo->isEmpty()) logo->setAnimation(0, engine::logoAnimationName, true);
    return logo;
}
