// Autoplay.cpp: the player that taps its way through the opening story, the home screen and
// the levels — and, once a run with screenshots, through the pause panel and the level
// selection. It reads the puzzle through the panel's view; a soak's detours and the report live
// beside it.
#include "apps/tellosaur/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>

#include "apps/tellosaur/AutoplayDriver.h"
#include "apps/tellosaur/SceneSheet.h"
#include "apps/tellosaur/SoakDetours.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Menu.h"
#include "game/app/Constants.h"
#include "game/menus/GTHome.h"
#include "game/menus/GTPausePanel.h"
#include "game/menus/LevelContainer.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/PanelView.h"
#include "game/story/SceneTable.h"

namespace runner {

namespace {

// How often a level starts with a detour, out of 1.
constexpr double otherWordChance = 0.35;
constexpr double hintChance = 0.2;
constexpr double shuffleChance = 0.2;
// A soak: how often a detour comes in the middle of a word, and how often a bomb is used.
constexpr double midWordChance = 0.25;
constexpr double bombChance = 0.25;
// The opening story's third level teaches that another word blows up the letters the final
// word does not need; it is won by a second other word.
constexpr int blowUpTutorialLevel = 2;

std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

class Player {
public:
    Player(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks, std::ostream& out)
        : play_(runtime, settings, hooks), detours_(play_), settings_(settings), out_(out), tourDue_(shooting()) {}

    AutoplayReport run() {
        AutoplayReport& report = play_.report();
        while (report.failure.empty() && report.levelsWon(false) < settings_.levels) {
            if (play_.runtime().director().hasEnded()) {
                play_.fail("the game ended");
                break;
            }
            if (!playScreen()) break;
        }
        if (report.failure.empty() && current_) play_.fail("the last level was left unfinished");
        printSummary(out_, report, settings_.levels, settings_.soak, settings_.shotsDir, settings_.scenesDir);
        return report;
    }

private:
    bool shooting() const { return !settings_.shotsDir.empty(); }

    void shot(const std::string& name) {
        if (!shooting() || !shotNames_.insert(name).second) return;
        std::string file = name + ".png";
        if (save(screen(), settings_.shotsDir, file)) play_.report().screenshots.push_back(file);
    }

    // The screen as drawn now, at the screenshots' size.
    engine::Image screen() {
        engine::Director& director = play_.runtime().director();
        return engine::renderScene(director, settings_.shotSize.width > 0 ? settings_.shotSize : director.frameSize());
    }

    static bool save(const engine::Image& image, const std::string& dir, const std::string& file) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        return !image.empty() && engine::savePng(image, (std::filesystem::path(dir) / file).string());
    }

    // The level being played; none between levels.
    void setCurrent(std::optional<PlayedLevel> level) {
        current_ = std::move(level);
        play_.setLevelInPlay(current_ ? std::optional<int>(current_->levelIndex) : std::nullopt);
    }

    // --- what is on screen ---

    engine::Node* continueButton() {
        engine::NodeSelector selector;
        selector.className = "MenuItem";
        selector.image = folders::glyphtaleImagesPath + "Button/btn-continue.png";
        selector.shownOnly = true;
        return play_.headless().find(selector);
    }

    // The day-completed sign that ends a won level's scene.
    bool daySignShown() {
        engine::NodeSelector selector;
        selector.image = folders::glyphtaleImagesPath + "btn-complete.png";
        selector.shownOnly = true;
        return play_.headless().find(selector) != nullptr;
    }

    // The level is laid out, waits for taps, and has not been played by this run yet.
    bool levelReady(const PanelView& panel) const {
        if (played_ == panel && playedLevel_ == panel.levelIndex() && playedStep_ == panel.storyStep()) return false;
        if (panel.isWon() || panel.isJudging() || !panel.isRowShown()) return false;
        std::vector<Letter*> tiles = panel.tiles();
        return !tiles.empty() && std::none_of(tiles.begin(), tiles.end(), [](Letter* t) { return t->toggled; });
    }

    bool playScreen() {
        if (GTHome* home = GTHome::sharedManager(); home && home->isRunning() && onScreen(home->playButton.get()))
            return leaveHome(*home);
        const PanelView panel = PanelView::running();
        if (!panel.exists()) return play_.frame();
        if (onScreen(panel.storyContinueButton())) return turnStoryPage(panel);
        if (sceneDue(panel)) return filmScene(panel);
        if (engine::Node* button = continueButton()) return continueAfterWin(panel, button);
        if (levelReady(panel)) return playLevel(panel);
        return play_.frame();
    }

    // --- the screens ---

    // A level of normal play has just been won and its story scene starts: one to film.
    bool sceneDue(const PanelView& panel) const {
        return !settings_.scenesDir.empty() && panel.isWon() && !panel.playsOpeningStory() && !(filmed_ == panel) &&
               !sceneForLevel(panel.levelIndex()).loaders.empty();
    }

    // The scene as it plays, a moment every half second from the win until the day-completed
    // sign ends it, and a last one a second after the continue button has come: one sheet.
    bool filmScene(const PanelView& panel) {
        filmed_ = panel;
        const int levelIndex = panel.levelIndex();
        SceneSheet sheet;
        for (int frame = 1; !daySignShown(); ++frame) {
            if (!play_.frame()) return false;
            if (!panel.exists()) return true;
            if (frame % 30 == 0 && !daySignShown()) sheet.add(screen());
        }
        if (!play_.waitUntil("the continue button", [&] { return !panel.exists() || continueButton(); })) return false;
        if (!play_.frames(60)) return false;
        if (!panel.exists()) return true;
        sheet.add(screen());
        const std::string file = numbered("scene-%03d.png", levelIndex);
        if (save(sheet.compose(), settings_.scenesDir, file)) play_.report().sceneSheets.push_back(file);
        return true;
    }

    bool leaveHome(GTHome& home) {
        shot("home");
        engine::Weak<GTHome> screen(&home);
        if (settings_.soak && !detours_.atHome()) return false;
        if (!screen || !onScreen(screen->playButton.get())) return true;
        if (!play_.tap(home.playButton.get(), "the home screen's Play button")) return false;
        if (!play_.waitUntil("the home screen to go", [&] { return !screen || !screen->isRunning(); })) return false;
        play_.progress();
        return true;
    }

    bool turnStoryPage(const PanelView& panel) {
        int page = panel.storyStep() + 1;
        if (current_ && current_->story) {
            shot(numbered("story-page-%02d-won", page));
            finishLevel(panel);
        } else {
            shot(numbered("story-page-%02d", page));
        }
        int step = panel.storyStep();
        if (!play_.tap(panel.storyContinueButton(), "the tap-to-continue button")) return false;
        if (!play_.waitUntil("the next story page", [&] { return !panel.exists() || panel.storyStep() != step; }))
            return false;
        play_.progress();
        return true;
    }

    bool continueAfterWin(const PanelView& panel, engine::Node* button) {
        engine::Weak<engine::Node> handle(button);
        if (!play_.waitUntil("the interstitial to close", [&] { return !play_.adShowing(); })) return false;
        if (!handle) return true;
        if (current_) {
            shot(numbered("level-%03d-won", current_->levelIndex));
            finishLevel(panel);
        }
        if (!play_.tap(handle.get(), "the continue button")) return false;
        if (!play_.waitUntil("the next level", [&] { return !panel.isRunning(); })) return false;
        play_.progress();
        return true;
    }

    void finishLevel(const PanelView& panel) {
        PlayedLevel level = *current_;
        setCurrent(std::nullopt);
        level.won = true;
        level.coins = panel.coinsShown();
        play_.report().levels.push_back(level);
        printLevel(out_, level);
    }

    bool playLevel(const PanelView& panel) {
        auto gone = [&] { return !panel.isRunning(); };
        const int levelIndex = panel.levelIndex();
        const bool story = panel.playsOpeningStory();

        // The level's final word, as the level store holds it; the tiles must be able to spell it.
        const std::vector<std::string> finalWords = panel.finalWords(levelIndex);
        if (finalWords.empty()) return play_.fail("level " + std::to_string(levelIndex) + " has no final word");
        const std::string& finalWord = finalWords.front();
        if (!play_.waitTilesResting(panel)) return false;
        if (gone()) return true;
        if (!canForm(finalWord, panel.tilesAtHome()))
            return play_.fail("level " + std::to_string(levelIndex) + ": the tiles " + lettersOf(panel.tilesAtHome()) +
                              " cannot form " + finalWord);

        if (tourDue_ && onScreen(panel.pauseButton())) return tour(panel);

        played_ = panel;
        playedLevel_ = levelIndex;
        playedStep_ = panel.storyStep();
        PlayedLevel level;
        level.levelIndex = levelIndex;
        level.story = story;
        setCurrent(level);
        return playWords(panel, finalWord, *current_);
    }

    // The aids and detours a level starts with, then its words.
    bool playWords(const PanelView& panel, const std::string& finalWord, PlayedLevel& level) {
        auto gone = [&] { return !panel.isRunning(); };
        const bool story = level.story;
        if (panel.isBombTutorialOn()) {
            if (!play_.tap(panel.bombButton(), "the bomb button of the bomb tutorial")) return false;
            if (!play_.waitUntil("the bomb tutorial to end", [&] { return gone() || !panel.isBombTutorialOn(); }))
                return false;
            level.aids.push_back("bomb");
            if (!play_.waitTilesResting(panel)) return false;
            if (gone()) return true;
        } else if (!story) {
            if (settings_.soak) {
                if (!detours_.atLevelStart(panel, level)) return false;
                if (gone()) return true;
                if (play_.chance(bombChance) && !detours_.useBomb(panel, finalWord, level)) return false;
                if (gone()) return true;
            }
            if (play_.chance(shuffleChance) && onScreen(panel.shuffleButton())) {
                if (!play_.tap(panel.shuffleButton(), "the shuffle button") || !play_.waitTilesResting(panel))
                    return false;
                level.aids.push_back("shuffle");
            }
            if (play_.chance(hintChance) && onScreen(panel.hintButton())) {
                if (!useHint(panel, finalWord)) return false;
                level.aids.push_back("hint");
            }
            if (gone()) return true;
        }

        const bool blowUpTutorial =
            story && level.levelIndex == blowUpTutorialLevel && PanelView::isBlowUpTutorialDue();
        if (blowUpTutorial || (!story && play_.chance(otherWordChance))) {
            std::string other = pickOtherWord(panel, finalWord);
            if (other.empty() && blowUpTutorial)
                return play_.fail("the blow-up tutorial's level has no other word to form");
            if (!other.empty()) {
                if (!formWord(panel, other, false, level)) return false;
                if (settings_.soak && panel.exists() && !detours_.tapWhileJudging(panel, level)) return false;
                if (!play_.waitUntil("the other word's feedback", [&] {
                        return gone() || (!panel.isJudging() && panel.tilesAtHome().size() == panel.tiles().size());
                    }))
                    return false;
                if (gone()) return true;
                if (!play_.waitTilesResting(panel)) return false;
                if (gone()) return true;
                if (!canForm(finalWord, panel.tilesAtHome()))
                    return play_.fail("level " + std::to_string(level.levelIndex) + ": after " + other + " the tiles " +
                                      lettersOf(panel.tilesAtHome()) + " cannot form " + finalWord);
            }
        }
        if (!formWord(panel, finalWord, true, level)) return false;
        return !settings_.soak || !panel.exists() || detours_.tapWhileJudging(panel, level);
    }

    // Taps one tile per letter of `word`; with the how-to-play hand on screen, the tile it shows.
    bool formWord(const PanelView& panel, const std::string& word, bool isFinal, PlayedLevel& level) {
        std::string formed;
        // A soak may leave the word half formed for a while after this many letters.
        std::size_t pauseAfter = 0;
        if (settings_.soak && word.size() > 1 && play_.chance(midWordChance))
            pauseAfter = 1 + static_cast<std::size_t>(play_.random()() % (word.size() - 1));
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (!play_.waitUntil("the word's judging", [&] { return !panel.isJudging(); })) return false;
            if (!panel.exists()) return true;
            Letter* tile = chooseTile(panel, word[i]);
            if (!tile)
                return play_.fail("level " + std::to_string(level.levelIndex) + ": no tile " + word[i] + " for " +
                                  word);
            engine::Weak<Letter> picked(tile);
            const char letter = tile->letter;
            if (!play_.tap(tile, "a tile")) return false;
            if (!panel.exists()) return true;
            const bool last = i + 1 == word.size();
            const std::string where = "level " + std::to_string(level.levelIndex) + ": ";
            // The last letter judges the word at once, and a won word's tiles fly off.
            if ((!picked || !picked->toggled) && !(last && (!picked || panel.isJudging() || panel.isWon())))
                return play_.fail(where + "a tile " + letter + " did not move when tapped");
            if (!last && panel.tiles().size() - panel.tilesAtHome().size() != i + 1)
                return play_.fail(where + "tapping a tile " + letter + " moved another tile too");
            formed += letter;
            if (i + 1 == pauseAfter) {
                if (!detours_.insideWord(panel, level)) return false;
                if (!panel.exists()) return true;
                if (panel.tiles().size() - panel.tilesAtHome().size() != i + 1) {
                    std::string why = where;
                    why += "the half-formed word " + formed + " did not stay in the row after ";
                    return play_.fail(why += level.detours.back());
                }
            }
            if (isFinal && i + 1 == word.size() / 2 && shooting()) {
                // A second for the side buttons to slide in, as a player would see the level.
                if (!play_.frames(60)) return false;
                if (!panel.exists()) return true;
                shot(numbered("level-%03d-play", level.levelIndex));
            }
        }
        level.words.push_back(formed);
        return true;
    }

    static Letter* chooseTile(const PanelView& panel, char letter) {
        std::vector<Letter*> home = panel.tilesAtHome();
        if (engine::Node* hand = panel.tutorialHand(); onScreen(hand)) {
            // Only the tile the hand points at moves; the hand stands straight below it.
            float x = engine::HeadlessDriver::worldBounds(*hand).center().x;
            auto nearest = std::min_element(home.begin(), home.end(), [x](Letter* a, Letter* b) {
                return std::fabs(engine::HeadlessDriver::worldBounds(*a).center().x - x) <
                       std::fabs(engine::HeadlessDriver::worldBounds(*b).center().x - x);
            });
            return nearest == home.end() ? nullptr : *nearest;
        }
        for (Letter* tile : home)
            if (tile->letter == letter) return tile;
        return nullptr;
    }

    std::string pickOtherWord(const PanelView& panel, const std::string& finalWord) {
        const std::vector<std::string> others = panel.otherWords(panel.levelIndex());
        if (others.empty()) return {};
        std::vector<Letter*> home = panel.tilesAtHome();
        std::vector<std::string> candidates;
        for (const std::string& word : others)
            // A word is judged when it fills the last box, so only words of the row's length count.
            if (word.size() == panel.rowLength() && word != finalWord && canForm(word, home))
                candidates.push_back(word);
        if (candidates.empty()) return {};
        return candidates[static_cast<std::size_t>(play_.random()() % candidates.size())];
    }

    // The hint button shows a rewarded video when one is loaded, else spends a stored hint;
    // either way a revealed letter must be the final word's.
    bool useHint(const PanelView& panel, const std::string& finalWord) {
        const int before = panel.revealedCount();
        if (!play_.tap(panel.hintButton(), "the hint button")) return false;
        int waited = 0;
        if (!play_.waitAtMost(60 * 30, "the hint", [&] {
                ++waited;
                return !panel.exists() || panel.revealedCount() > before || (waited > 30 && !play_.adShowing());
            }))
            return false;
        if (!panel.exists()) return true;
        for (const auto& [box, shown] : panel.revealedLetters())
            if (box < finalWord.size() && shown != finalWord[box])
                out_ << "autoplay: level " << panel.levelIndex() << ": box " << box + 1 << " reveals " << shown
                     << " but the final word has " << finalWord[box] << "\n";
        return true;
    }

    // Once a run with screenshots: the pause panel, the level selection, back, and home.
    bool tour(const PanelView& panel) {
        tourDue_ = false;
        setCurrent(std::nullopt);
        GTPausePanel* pause = play_.openPausePanel(panel);
        if (!pause) return false;
        engine::Weak<GTPausePanel> pauseHandle(pause);
        if (!play_.frames(30)) return false;
        shot("pause");
        if (!pauseHandle || !play_.tap(pauseHandle->levelButton.get(), "the level button")) return false;
        LevelContainer* levels = nullptr;
        if (!play_.waitUntil("the level selection",
                             [&] { return (levels = play_.shownOfKind<LevelContainer>("LevelContainer")); }))
            return false;
        engine::Weak<LevelContainer> levelsHandle(levels);
        if (!play_.frames(30)) return false;
        shot("level-selection");
        if (!levelsHandle || !play_.tap(levelsHandle->crossButton.get(), "the level selection's close button"))
            return false;
        if (!play_.waitUntil("the level selection to close",
                             [&] { return !levelsHandle || !levelsHandle->isRunning(); }))
            return false;
        if (!pauseHandle || !play_.tap(pauseHandle->homeButton.get(), "the pause panel's home button")) return false;
        if (!play_.waitUntil("the home screen", [&] {
                GTHome* home = GTHome::sharedManager();
                return home && home->isRunning();
            }))
            return false;
        play_.progress();
        return true;
    }

    AutoplayDriver play_;
    SoakDetours detours_;
    const AutoplaySettings& settings_;
    std::ostream& out_;
    std::optional<PlayedLevel> current_;
    // The level last played, so that it is not played again while it stays on screen.
    PanelView played_;
    int playedLevel_ = -1;
    int playedStep_ = -1;
    bool tourDue_ = false;
    std::set<std::string> shotNames_;
    // The panel whose scene was filmed last (a panel plays one level).
    PanelView filmed_;
};

}  // namespace

AutoplayReport autoplay(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks,
                        std::ostream& out) {
    return Player(runtime, settings, hooks, out).run();
}

}  // namespace runner
