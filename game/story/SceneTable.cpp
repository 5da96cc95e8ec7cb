// SceneTable.cpp: the level indices that have a story scene and their loaders.
#include "game/story/SceneTable.h"

#include <array>
#include <string>
#include <utility>

#include "game/puzzle/GlyphtalePanel.h"

namespace {

using Panel = GlyphtalePanel;

SceneLoader step(std::string name, void (Panel::*loader)()) {
    return {std::move(name), [loader](Panel& panel) { (panel.*loader)(); }};
}

template <class Argument>
SceneLoader step(std::string name, void (Panel::*loader)(Argument), Argument argument) {
    return {std::move(name), [loader, argument](Panel& panel) { (panel.*loader)(argument); }};
}

#define SCENE_STEP(loader) step(#loader, &Panel::loader)

// The chapter pictures, the eggs and the dinosaurs: one loader with a number.
template <std::size_t N>
int numberFor(const std::array<int, N>& levels, int levelIndex) {
    for (std::size_t i = 0; i < N; ++i)
        if (levels[i] == levelIndex) return static_cast<int>(i) + 1;
    return 0;
}

constexpr std::array<int, 7> chapterLevels = {74, 76, 79, 82, 85, 89, 91};
constexpr std::array<int, 4> eggLevels = {100, 103, 106, 109};
constexpr std::array<int, 3> dinoLevels = {117, 119, 121};

}  // namespace

SceneRow sceneForLevel(int levelIndex) {
    void (Panel::*coveredHole)() = &Panel::loadScientistCoveredHole;
    void (Panel::*coveredHoleScaled)(float) = &Panel::loadScientistCoveredHole;

    switch (levelIndex) {
        case 3:
            return {{SCENE_STEP(loadStoneAndBG)}};
        case 4:
            return {{SCENE_STEP(loadFireBG)}};
        case 5:
            return {{SCENE_STEP(loadOnlyGuardMoving), SCENE_STEP(loadScientistGettingMap)}};
        case 7:
            return {{SCENE_STEP(loadScientistIdea), SCENE_STEP(loadOnlyGuardMoving)}};
        case 9:
        case 12:
        case 15:
            return {{SCENE_STEP(loadOnlyGuardMoving), SCENE_STEP(loadScientistIdea)}};
        case 13:
            return {{SCENE_STEP(loadOnlyGuardMoving), SCENE_STEP(loadScientistGettingHammer)}};
        case 16:
            return {{SCENE_STEP(loadScientistGettingChloroform)}};
        case 19:
            return {{SCENE_STEP(loadScientistPouringChloroform)}};
        case 22:
            return {{SCENE_STEP(loadGuardGettingSenseless)}};
        case 23:
            return {{SCENE_STEP(loadOnlyGuardSleeping), SCENE_STEP(loadScientistDigging)}};
        case 24:
            return {{SCENE_STEP(loadOnlyGuardSleeping), SCENE_STEP(loadScientistGettingHoleCover)}};
        case 26:
            return {{SCENE_STEP(loadOnlyGuardSleeping), SCENE_STEP(loadScientistGettingApple)}};
        case 28:
            return {{SCENE_STEP(loadOnlyBG), SCENE_STEP(loadOnlyGuardSleeping),
                     step("loadScientistCoveredHole(0.6)", coveredHoleScaled, 0.6f)}};
        case 29:
            return {{SCENE_STEP(loadOnlyBG), SCENE_STEP(loadOnlyGuardSleeping),
                     step("loadScientistCoveredHole", coveredHole), SCENE_STEP(loadScientistOnlyIdea)},
                    3.0f};
        case 32:
            return {{SCENE_STEP(loadOnlyGuardSleeping),
                     step("loadScientistDiggingWithAmount(1.0)", &Panel::loadScientistDiggingWithAmount, 1.0f)}};
        case 33:
            return {{SCENE_STEP(loadOnlyBG), SCENE_STEP(loadOnlyGuardSleeping), SCENE_STEP(loadScientistGettingPest)}};
        case 35:
            return {
                {SCENE_STEP(loadOnlyBG), SCENE_STEP(loadOnlyGuardSleeping), SCENE_STEP(loadScientistGettingFreaking)}};
        case 37:
            return {{SCENE_STEP(loadOnlyBG), SCENE_STEP(loadOnlyGuardSleeping), SCENE_STEP(loadScientistMakingSample)}};
        case 42:
            return {{SCENE_STEP(loadOnlyBG), SCENE_STEP(loadScientistMining)}};
        case 43:
            return {{SCENE_STEP(loadScientistMiningWithDialogue)}};
        case 44:
            return {{SCENE_STEP(loadScientistGettingShovel)}};
        case 45:
        case 46:
            return {{SCENE_STEP(loadScientistWithShovel)}};
        case 49:
            return {{SCENE_STEP(loadScientistGettingDynamite)}};
        case 51:
            return {{SCENE_STEP(loadScientistGettingBanana)}};
        case 56:
            return {{SCENE_STEP(loadScientistGettingHint)}};
        case 57:
            return {{SCENE_STEP(loadScientistGettingBlaster)}};
        case 58:
            return {{SCENE_STEP(loadScientistFixedBlaster)}};
        case 61:
            return {{SCENE_STEP(loadScientistApplyingDynamite)}};
        case 62:
            return {{SCENE_STEP(loadScientistRescue)}};
        case 64:
            return {{SCENE_STEP(loadScientistGettingWeak)}};
        case 66:
            return {{SCENE_STEP(loadScientistGettingMedicine)}};
        case 69:
            return {{SCENE_STEP(loadScientistThinkRide)}};
        case 71:
            return {{SCENE_STEP(loadScientistGetOutFromCave)}};
        case 93:
            return {{SCENE_STEP(loadScientistWithEggAndDialogue)}};
        case 97:
            return {{SCENE_STEP(loadScientistWithElement)}};
        case 112:
            return {{SCENE_STEP(loadCrackingEggs)}};
        case 125:
            return {{SCENE_STEP(loadScientistGettingGun)}};
        case 129:
            return {{SCENE_STEP(loadScientistFreeze)}};
        case 131:
            return {{step("loadScientistWithDino(7)", &Panel::loadScientistWithDino, 7)}};
        case 132:
            return {{SCENE_STEP(loadScientistReturnToPresent)}};
        default:
            break;
    }
    if (int chapter = numberFor(chapterLevels, levelIndex))
        return {{step("loadScientistLastChapter(" + std::to_string(chapter) + ")", &Panel::loadScientistLastChapter,
                      chapter)}};
    if (int egg = numberFor(eggLevels, levelIndex))
        return {{step("loadScientistWithEgg(" + std::to_string(egg) + ")", &Panel::loadScientistWithEgg, egg)}};
    if (int dino = numberFor(dinoLevels, levelIndex))
        return {{step("loadScientistWithDino(" + std::to_string(dino) + ")", &Panel::loadScientistWithDino, dino)}};
    return {};
}

#undef SCENE_STEP
