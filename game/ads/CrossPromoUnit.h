// CrossPromoUnit: how one of the publisher's other games is presented — its logo animation,
// title and sound — looked up by package id in the table of sibling games built in here.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class SkeletonNode;
}

// One row of the sibling-game table.
struct SiblingGame {
    const char* packageId;
    int animationId;
    int logoAnimationId;
    const char* title;
    const char* soundFile;  // in the own-ad sound folder
};

class CrossPromoUnit {
public:
    // The ten sibling games; the first row is the default game.
    static const std::vector<SiblingGame>& siblingGames();
    static const SiblingGame& defaultGame() { return siblingGames().front(); }
    static constexpr const char* defaultIcon = "adicon-default-8.png";

    // A unit for a catalogue entry (name, package id, icon, store id[, loading picture]).
    static std::unique_ptr<CrossPromoUnit> create(const std::vector<std::string>& entry);
    // The default game's values, then the table row of the entry's package id when it has
    // one (with the entry's icon); `known` says whether it had.
    virtual bool init(const std::vector<std::string>& entry);
    virtual ~CrossPromoUnit() = default;

    // The logo animation from its folder under the other-animations folder, playing "1" in a
    // loop; autoreleased, for the caller to add.
    engine::SkeletonNode* getAnimationLogo() const;
    // The skeleton and atlas files of a logo animation.
    static std::string logoSkeletonPath(int logoAnimationId);
    static std::string logoAtlasPath(int logoAnimationId);

    int animationId = 0;
    int logoAnimationId = 0;
    std::string packageId;
    std::string iconName;
    std::string title;
    std::string soundFile;
    bool known = true;

private:
    void take(const SiblingGame& game);
};
