// SceneTable.cpp: the level indices that have a story scene and their loaders.
#include "game/story/SceneTable.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "game/puzzle/GlyphtalePanel.h"
#include "game/story/DynamicLabel.h"
#include "game/story/ScenePictures.h"

namespace {

using Panel = GlyphtalePanel;
using Pictures = std::vector<std::string>;
using scenepictures::component;
using scenepictures::fill;
using scenepictures::guard;
using scenepictures::scientist;

// Maps a level index to its story scene: an ordered list of loaders, each with a name, a call on
// the panel and the pictures it shows. The step overloads build one loader, and the shared picture
// lists are combined through with. sceneForLevel looks in its switch first, then in three level
// arrays whose positions supply a loader's number, and gives an empty row for other levels.
// scenePictures flattens the same row into a list of file names, so a loader's pictures must be
// kept in step with what it shows.
SceneLoader step(std::string name, void (Panel::*loader)(), Pictures pictures) {
    return {std::move(name), [loader](Panel& panel) { (panel.*loader)(); }, std::move(pictures)};
}

// For loaders that take one argument, which the lambda copies and passes on when it is run.
// Argument is deduced from both the member pointer and the value, so the two types must match
// exactly: a float loader needs 0.6f, as a plain 0.6 would not compile.
template <class Argument>
SceneLoader step(std::string name, void (Panel::*loader)(Argument), Argument argument, Pictures pictures) {
    return {std::move(name), [loader, argument](Panel& panel) { (panel.*loader)(argument); }, std::move(pictures)};
}

// The loader's identifier becomes both the name text and the member pointer, so the two cannot
// drift apart. The variadic part is needed because the preprocessor splits a braced picture list
// at its commas.
#define SCENE_STEP(loader, ...) step(#loader, &Panel::loader, __VA_ARGS__)

// The pictures several scenes share.
Pictures with(Pictures pictures, const Pictures& more) {
    // The first list is taken by value, so appending to it leaves the shared constants below
    // unchanged. Repeated names are kept here; scenePictures drops them.
    pictures.insert(pictures.end(), more.begin(), more.end());
    return pictures;
}
// These lists are filled during static initialisation, so sceneForLevel must not be called from
// another source file's static initialiser, where they may still be empty.
const Pictures yard = {guard("guardBGBack.png"), guard("guardBGFront.png")};
const Pictures seated = {scientist("Scientist_sitting.png")};
const Pictures idea = {scientist("Scientist_sitting.png"), scientist("Thought-bubble.png"), scientist("Idea bulb.png")};
const Pictures caveBack = {scientist("Word-Game_Deepdelve_minning bg.png")};
const Pictures hole = {scientist("Hole_4.png"), scientist("Asset 3.png")};
const Pictures secondHole = {scientist("Word-Game_Deepdelve_minning bg.png"), scientist("Hole_5.png")};
const Pictures walkingGuard = {guard("Jongli_guard.png")};
const Pictures sleepingGuard = {guard("Jongli_Sleep.png")};

// The chapter pictures, the eggs and the dinosaurs: one loader with a number.
template <std::size_t N>
int numberFor(const std::array<int, N>& levels, int levelIndex) {
    // The result is the position plus one, so that 0 can mean "not in the list" and callers can
    // test it directly in an if. Level 79 stands at index 2 of chapterLevels and gives 3.
    for (std::size_t i = 0; i < N; ++i)
        if (levels[i] == levelIndex) return static_cast<int>(i) + 1;
    return 0;
}

// The order matters: a level's position chooses both the loader's argument and the picture.
// Inserting a level in the middle renumbers all those after it.
constexpr std::array<int, 7> chapterLevels = {74, 76, 79, 82, 85, 89, 91};
constexpr std::array<int, 4> eggLevels = {100, 103, 106, 109};
constexpr std::array<int, 3> dinoLevels = {117, 119, 121};

}  // namespace

SceneRow sceneForLevel(int levelIndex) {
    // loadScientistCoveredHole is overloaded, so these typed pointers each pick one version by its
    // signature.
    void (Panel::*coveredHole)() = &Panel::loadScientistCoveredHole;
    void (Panel::*coveredHoleScaled)(float) = &Panel::loadScientistCoveredHole;
    // Asked from DynamicLabel, so scenes with a speech box list whatever picture that class really
    // uses.
    const std::string dialogue = DynamicLabel::boxPicture();
    // The loaders that several scenes share.
    const SceneLoader onlyBackground = SCENE_STEP(loadOnlyBG, yard);
    // Lists the guard alone. The yard behind him is named by another step of the same row, such as
    // onlyBackground or scientistIdea.
    const SceneLoader guardMoving = SCENE_STEP(loadOnlyGuardMoving, walkingGuard);
    const SceneLoader guardSleeping = SCENE_STEP(loadOnlyGuardSleeping, sleepingGuard);
    const SceneLoader scientistIdea = SCENE_STEP(loadScientistIdea, with(yard, idea));

    switch (levelIndex) {
        case 3:
            return {{SCENE_STEP(loadStoneAndBG, {component("1.png"), component("2.png"), component("Stone 1.png"),
                                                 component("Stone 2.png")})}};
        case 4:
            return {{SCENE_STEP(loadFireBG, with(with(yard, seated), {component("3.png"), component("4.png"),
                                                                      guard("Jongli_guard.png")}))}};
        case 5:
            return {{guardMoving,
                     SCENE_STEP(loadScientistGettingMap,
                                with(with(yard, seated), {scientist("Asset 1.png"), scientist("Scientist_map.png")}))}};
        case 7:
            // The same two steps as for levels 9, 12 and 15, but in the opposite order.
            return {{scientistIdea, guardMoving}};
        case 9:
        case 12:
        case 15:
            return {{guardMoving, scientistIdea}};
        case 13:
            return {{guardMoving, SCENE_STEP(loadScientistGettingHammer,
                                             with(with(yard, seated), {scientist("Asset 2.png"), dialogue}))}};
        case 16:
            return {{SCENE_STEP(loadScientistGettingChloroform,
                                with(with(yard, seated),
                                     {scientist("Asset 4.png"), scientist("Scientist_Chloroform.png"), dialogue}))}};
        case 19:
            return {{SCENE_STEP(
                loadScientistPouringChloroform,
                with(yard, {scientist("Scientist_Chloroform.png"), scientist("Scientist-pour-chloroform.png")}))}};
        case 22:
            return {{SCENE_STEP(loadGuardGettingSenseless,
                                with(with(with(yard, idea), walkingGuard),
                                     {guard("Jongli_Sleep.png"), scientist("Liquid-Chloroform.png"),
                                      scientist("Scientist_happy.png")}))}};
        case 23:
            return {{guardSleeping, SCENE_STEP(loadScientistDigging, with(yard, {scientist("Hole_4.png"),
                                                                                 scientist("Scientist_Digger.png")}))}};
        case 24:
            return {{guardSleeping, SCENE_STEP(loadScientistGettingHoleCover, with(with(yard, seated), hole))}};
        case 26:
            return {
                {guardSleeping, SCENE_STEP(loadScientistGettingApple,
                                           with(with(yard, seated), {scientist("Asset 3.png"), scientist("Asset 7.png"),
                                                                     scientist("Scientist_Apple.png")}))}};
        case 28:
            // Built without the macro because the name carries the argument. The name is typed by
            // hand, so a change to 0.6f must be made in the text too.
            return {{onlyBackground, guardSleeping,
                     step("loadScientistCoveredHole(0.6)", coveredHoleScaled, 0.6f,
                          with(hole, {scientist("Scientist_Digger.png")}))}};
        case 29:
            // This row alone gives a second value, the 3.0f after its loader list; every other row
            // leaves it out.
            return {{onlyBackground, guardSleeping,
                     step("loadScientistCoveredHole", coveredHole, {scientist("Asset 3.png")}),
                     SCENE_STEP(loadScientistOnlyIdea, idea)},
                    3.0f};
        case 32:
            return {{guardSleeping, step("loadScientistDiggingWithAmount(1.0)", &Panel::loadScientistDiggingWithAmount,
                                         1.0f, with(with(yard, hole), {scientist("Scientist_Digger.png")}))}};
        case 33:
            return {{onlyBackground, guardSleeping,
                     SCENE_STEP(loadScientistGettingPest,
                                with(hole, {scientist("Scientist_Digger.png"), scientist("Poka live.png")}))}};
        case 35:
            return {{onlyBackground, guardSleeping,
                     SCENE_STEP(loadScientistGettingFreaking,
                                with(hole, {scientist("Scientist_Digger.png"), scientist("Poka live.png"),
                                            scientist("Poka dead.png"), scientist("Scientist_freaking.png"),
                                            scientist("Scientist_cry.png")}))}};
        case 37:
            return {{onlyBackground, guardSleeping,
                     SCENE_STEP(loadScientistMakingSample,
                                with(with(hole, idea), {scientist("Poka dead.png"), scientist("Asset 6.png"),
                                                        scientist("Scientist_test-tube.png")}))}};
        case 42:
            return {{onlyBackground, SCENE_STEP(loadScientistMining,
                                                with(with(hole, idea), {scientist("Scientist_jump in hole.png")}))}};
        case 43:
            return {{SCENE_STEP(loadScientistMiningWithDialogue, with(caveBack, {fill(0), dialogue}))}};
        case 44:
            return {
                {SCENE_STEP(loadScientistGettingShovel, with(caveBack, {fill(0), fill(1), scientist("Asset 9.png")}))}};
        case 45:
        case 46:
            // The text form of fill reaches the in-between pictures: "1 1" gives a file name
            // ending in "fill 1 1.png", which no int could produce.
            return {{SCENE_STEP(loadScientistWithShovel, with(caveBack, {fill("1 1")}))}};
        case 49:
            // bomb.png lies directly in the glyphtale images folder, so its path is built without
            // the scientist helper.
            return {{SCENE_STEP(
                loadScientistGettingDynamite,
                with(caveBack, {fill(1), fill("1 1"), fill("1 2"), folders::glyphtaleImagesPath + "bomb.png"}))}};
        case 51:
            return {{SCENE_STEP(loadScientistGettingBanana,
                                with(caveBack, {fill("1 2"), scientist("Asset 10.png"),
                                                scientist("Word-Game_Deepdelve_minning_Banana.png")}))}};
        case 56:
            return {{SCENE_STEP(loadScientistGettingHint,
                                with(caveBack, {fill(2), fill(3), scientist("btn-Hints_normal.png")}))}};
        case 57:
            return {{SCENE_STEP(loadScientistGettingBlaster, with(caveBack, {fill(3), scientist("Asset 12.png")}))}};
        case 58:
            return {{SCENE_STEP(loadScientistFixedBlaster, with(caveBack, {fill(4)}))}};
        case 61:
            // secondHole already contains the cave background, so caveBack is not added from here
            // on.
            return {{SCENE_STEP(loadScientistApplyingDynamite, with(secondHole, {fill(5), fill(6)}))}};
        case 62:
            return {{SCENE_STEP(loadScientistRescue, with(secondHole, {fill(7)}))}};
        case 64:
            return {{SCENE_STEP(loadScientistGettingWeak, with(secondHole, {fill(8)}))}};
        case 66:
            return {{SCENE_STEP(loadScientistGettingMedicine,
                                with(secondHole, {fill(8), fill(9), scientist("Asset 5.png")}))}};
        case 69:
            return {{SCENE_STEP(loadScientistThinkRide, with(secondHole, {fill(10), dialogue}))}};
        case 71:
            return {{SCENE_STEP(loadScientistGetOutFromCave, with(secondHole, {fill(11), fill(12), fill(13)}))}};
        case 93:
            return {{SCENE_STEP(loadScientistWithEggAndDialogue, {fill(14), dialogue})}};
        case 97:
            return {{SCENE_STEP(loadScientistWithElement, {fill(14), scientist("Asset 13.png")})}};
        case 112:
            return {{SCENE_STEP(loadCrackingEggs, {fill(19)})}};
        case 125:
            return {{SCENE_STEP(loadScientistGettingGun, {fill(22), fill(23), scientist("Asset 14.png")})}};
        case 129:
            return {{SCENE_STEP(loadScientistFreeze, {fill(24), fill(25)})}};
        case 131:
            // Handled here and not through dinoLevels, where a fourth entry would be number 4. The
            // picture still follows the same rule: 19 + 7 is fill 26.
            return {{step("loadScientistWithDino(7)", &Panel::loadScientistWithDino, 7, {fill(26)})}};
        case 132:
            return {{SCENE_STEP(loadScientistReturnToPresent, {fill(27), fill(28)})}};
        default:
            break;
    }
    // Reached only by levels without a case above, so a level put in both places would use its
    // case. A 0 from numberFor skips the branch; level 85 gives chapter 5 and "Artboard 5.png".
    if (int chapter = numberFor(chapterLevels, levelIndex))
        return {{step("loadScientistLastChapter(" + std::to_string(chapter) + ")", &Panel::loadScientistLastChapter,
                      chapter, {scientist("Artboard " + std::to_string(chapter) + ".png")})}};
    // The eggs and the dinosaurs show the cave pictures after fill 14 and fill 19.
    if (int egg = numberFor(eggLevels, levelIndex))
        return {{step("loadScientistWithEgg(" + std::to_string(egg) + ")", &Panel::loadScientistWithEgg, egg,
                      {fill(14 + egg)})}};
    // Level 119 is second in dinoLevels, so it gets dino 2 and fill 21. In the same way egg level
    // 106 gets egg 3 and fill 17.
    if (int dino = numberFor(dinoLevels, levelIndex))
        return {{step("loadScientistWithDino(" + std::to_string(dino) + ")", &Panel::loadScientistWithDino, dino,
                      {fill(19 + dino)})}};
    // A level with no scene gets a row without loaders, from which scenePictures makes an empty
    // list.
    return {};
}

std::vector<std::string> scenePictures(int levelIndex) {
    std::vector<std::string> pictures;
    // The loop binds to a data member of the temporary row, which keeps the whole row alive until
    // the loop ends.
    for (const SceneLoader& loader : sceneForLevel(levelIndex).loaders)
        for (const std::string& picture : loader.pictures)
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) pictures.push_back(picture);
    return pictures;
}

#undef SCENE_STEP
