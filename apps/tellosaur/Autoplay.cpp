// Autoplay.cpp: the player that taps its way through the opening story, the home screen and
// the levels, and the report of what it played.
#include "apps/tellosaur/Autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <set>

#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/app/Constants.h"
#include "game/menus/GTHome.h"
#include "game/menus/GTPausePanel.h"
#include "game/menus/LevelContainer.h"
#include "game/puzzle/GlyphtalePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/LetterBox.h"

namespace runner {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a level starts with a detour, out of 1.
constexpr double otherWordChance = 0.35;
constexpr double hintChance = 0.2;
constexpr double shuffleChance = 0.2;
// A soak: how often each detour is taken at a level's start, how often one comes in the middle
// of a word, and how often a bomb is used.
constexpr double detourChance = 0.4;
constexpr double midWordChance = 0.25;
constexpr double bombChance = 0.25;
// Frames a detour lingers at most (an open panel, the background).
constexpr int lingerFrames = 40;
// Frames a wait for something that may not come (tiles coming to rest, a hint that needs an
// ad) lasts at most before autoplay goes on.
constexpr int settleFrames = 180;
// The opening story's third level teaches that another word blows up the letters the final
// word does not need; it is won by a second other word.
constexpr int blowUpTutorialLevel = 2;

double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool onScreen(const engine::Node* node) { return node && node->isRunning() && node->isShown(); }

std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
    return text.empty() ? "-" : text;
}

std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

class Player {
public:
    Player(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks, std::ostream& out)
        : runtime_(runtime), settings_(settings), hooks_(hooks), out_(out), driver_(runtime), random_(settings.seed) {
        if (hooks_.afterFrame) driver_.setAfterFrame(hooks_.afterFrame);
        tourDue_ = shooting();
    }

    AutoplayReport run() {
        while (report_.failure.empty() && report_.levelsWon(false) < settings_.levels) {
            if (runtime_.director().hasEnded()) {
                fail("the game ended");
                break;
            }
            if (!playScreen()) break;
        }
        if (report_.failure.empty() && current_) fail("the last level was left unfinished");
        report_.meanFrameMs = report_.frames ? totalFrameMs_ / static_cast<double>(report_.frames) : 0;
        report_.worstFrameMs = worstFrameMs_;
        printSummary();
        return report_;
    }

private:
    // --- frames and waiting ---

    // One frame, timed; false once the level has gone too long without progress.
    bool frame() {
        return timedFrame([this] { driver_.frames(1); });
    }

    // `runFrame` runs exactly one frame.
    template <class RunFrame>
    bool timedFrame(RunFrame runFrame) {
        if (runtime_.director().hasEnded()) return fail("the game ended");
        if (++sinceProgress_ > settings_.framesPerLevel) return stuck();
        auto start = SteadyClock::now();
        runFrame();
        double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
        totalFrameMs_ += ms;
        worstFrameMs_ = std::max(worstFrameMs_, ms);
        ++report_.frames;
        return true;
    }

    bool frames(int count) {
        for (int i = 0; i < count; ++i)
            if (!frame()) return false;
        return true;
    }

    // Frames until `ready` holds; false when the level runs out of frames first.
    template <class Ready>
    bool waitUntil(const char* what, Ready ready) {
        waitingFor_ = what;
        while (!ready())
            if (!frame()) return false;
        waitingFor_.clear();
        return true;
    }

    // Like waitUntil, but after `limit` frames it goes on anyway.
    template <class Ready>
    bool waitAtMost(int limit, const char* what, Ready ready) {
        waitingFor_ = what;
        for (int i = 0; i < limit && !ready(); ++i)
            if (!frame()) return false;
        waitingFor_.clear();
        return true;
    }

    bool adShowing() const { return hooks_.adShowing && hooks_.adShowing(); }

    void progress() { sinceProgress_ = 0; }

    bool fail(const std::string& why) {
        if (report_.failure.empty()) report_.failure = why;
        return false;
    }

    bool stuck() {
        std::string where = current_ ? "level " + std::to_string(current_->levelIndex) : "the game";
        return fail(where + " not won after " + std::to_string(settings_.framesPerLevel) + " frames" +
                    (waitingFor_.empty() ? "" : " (waiting for " + waitingFor_ + ")"));
    }

    // --- taps and screenshots ---

    // Waits until the node has come to rest (menus slide in) and no ad covers the game, then
    // taps the centre of its box on screen.
    bool tap(engine::Node* node, const char* what) {
        engine::Weak<engine::Node> handle(node);
        engine::Vec2 last{NAN, NAN};
        if (!waitAtMost(settleFrames, what, [&] {
                if (!handle || adShowing()) return false;
                engine::Vec2 now = engine::HeadlessDriver::worldBounds(*handle.get()).center();
                bool resting = now.x == last.x && now.y == last.y;
                last = now;
                return resting;
            }))
            return false;
        if (!onScreen(handle.get())) return fail(std::string("no ") + what + " on screen to tap");
        // The driver's tap runs the frame that delivers the touch.
        return timedFrame([&] { driver_.tap(*handle.get()); });
    }

    bool shooting() const { return !settings_.shotsDir.empty(); }

    void shot(const std::string& name) {
        if (!shooting() || !shotNames_.insert(name).second) return;
        std::error_code error;
        std::filesystem::create_directories(settings_.shotsDir, error);
        engine::Director& director = runtime_.director();
        engine::Size size = settings_.shotSize.width > 0 ? settings_.shotSize : director.frameSize();
        engine::Image image = engine::renderScene(director, size);
        std::string file = name + ".png";
        if (!image.empty() && engine::savePng(image, (std::filesystem::path(settings_.shotsDir) / file).string()))
            report_.screenshots.push_back(file);
    }

    // --- what is on screen ---

    static GlyphtalePanel* puzzle() {
        GlyphtalePanel* panel = GlyphtalePanel::sharedManager();
        return panel && panel->isRunning() ? panel : nullptr;
    }

    template <class Kind>
    Kind* shownOfKind(const char* className) const {
        engine::NodeSelector selector;
        selector.className = className;
        selector.shownOnly = true;
        for (engine::Node* node : driver_.findAll(selector))
            if (auto* kind = dynamic_cast<Kind*>(node)) return kind;
        return nullptr;
    }

    engine::Node* continueButton() const {
        engine::NodeSelector selector;
        selector.className = "MenuItem";
        selector.image = folders::glyphtaleImagesPath + "Button/btn-continue.png";
        selector.shownOnly = true;
        return driver_.find(selector);
    }

    static std::vector<Letter*> tilesInPlay(const GlyphtalePanel& panel) {
        std::vector<Letter*> tiles;
        for (const auto& handle : panel.letters)
            if (Letter* tile = handle.get(); onScreen(tile)) tiles.push_back(tile);
        return tiles;
    }

    static std::vector<Letter*> tilesAtHome(const GlyphtalePanel& panel) {
        std::vector<Letter*> tiles = tilesInPlay(panel);
        tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [](Letter* t) { return t->toggled; }), tiles.end());
        return tiles;
    }

    static bool canForm(const std::string& word, const std::vector<Letter*>& tiles) {
        std::map<char, int> count;
        for (const Letter* tile : tiles) ++count[tile->letter];
        for (char c : word)
            if (--count[c] < 0) return false;
        return true;
    }

    static std::string lettersOf(const std::vector<Letter*>& tiles) {
        std::string text;
        for (const Letter* tile : tiles) text += tile->letter;
        return text;
    }

    // The level is laid out, waits for taps, and has not been played by this run yet.
    bool levelReady(const GlyphtalePanel& panel) const {
        if (played_.get() == &panel && playedLevel_ == panel.levelIndex && playedStep_ == panel.storyStep) return false;
        if (panel.levelWon || panel.wordPending || panel.boxes.empty()) return false;
        for (const auto& box : panel.boxes)
            if (!onScreen(box.get())) return false;
        std::vector<Letter*> tiles = tilesInPlay(panel);
        return !tiles.empty() && std::none_of(tiles.begin(), tiles.end(), [](Letter* t) { return t->toggled; });
    }

    bool playScreen() {
        if (GTHome* home = GTHome::sharedManager(); home && home->isRunning() && onScreen(home->playButton.get()))
            return leaveHome(*home);
        GlyphtalePanel* panel = puzzle();
        if (!panel) return frame();
        if (onScreen(panel->impressionButton.get())) return turnStoryPage(*panel);
        if (engine::Node* button = continueButton()) return continueAfterWin(*panel, button);
        if (levelReady(*panel)) return playLevel(*panel);
        return frame();
    }

    // --- the screens ---

    bool leaveHome(GTHome& home) {
        shot("home");
        engine::Weak<GTHome> screen(&home);
        if (settings_.soak && !detoursAtHome()) return false;
        if (!screen || !onScreen(screen->playButton.get())) return true;
        if (!tap(home.playButton.get(), "the home screen's Play button")) return false;
        if (!waitUntil("the home screen to go", [&] { return !screen || !screen->isRunning(); })) return false;
        progress();
        return true;
    }

    bool turnStoryPage(GlyphtalePanel& panel) {
        int page = panel.storyStep + 1;
        if (current_ && current_->story) {
            shot(numbered("story-page-%02d-won", page));
            finishLevel(panel);
        } else {
            shot(numbered("story-page-%02d", page));
        }
        engine::Weak<GlyphtalePanel> handle(&panel);
        int step = panel.storyStep;
        if (!tap(panel.impressionButton.get(), "the tap-to-continue button")) return false;
        if (!waitUntil("the next story page", [&] { return !handle || handle->storyStep != step; })) return false;
        progress();
        return true;
    }

    bool continueAfterWin(GlyphtalePanel& panel, engine::Node* button) {
        engine::Weak<engine::Node> handle(button);
        if (!waitUntil("the interstitial to close", [&] { return !adShowing(); })) return false;
        if (!handle) return true;
        if (current_) {
            shot(numbered("level-%03d-won", current_->levelIndex));
            finishLevel(panel);
        }
        engine::Weak<GlyphtalePanel> old(&panel);
        if (!tap(handle.get(), "the continue button")) return false;
        if (!waitUntil("the next level", [&] { return !old || !old->isRunning(); })) return false;
        progress();
        return true;
    }

    void finishLevel(const GlyphtalePanel& panel) {
        PlayedLevel level = *current_;
        current_.reset();
        level.won = true;
        level.coins = GlyphtalePanel::getCoin();
        if (engine::Label* label = panel.coinLabel.get()) {
            const std::string text = label->text();
            char* end = nullptr;
            long shown = std::strtol(text.c_str(), &end, 10);
            if (!text.empty() && *end == '\0') level.coins = static_cast<int>(shown);
        }
        report_.levels.push_back(level);
        printLevel(level);
    }

    bool playLevel(GlyphtalePanel& panel) {
        engine::Weak<GlyphtalePanel> handle(&panel);
        auto gone = [&] { return !handle || !handle->isRunning(); };
        const int levelIndex = panel.levelIndex;
        const bool story = static_cast<bool>(panel.impressionMenu);

        // The level's final word, as the panel holds it; the tiles must be able to spell it.
        const auto index = static_cast<std::size_t>(levelIndex);
        if (index >= panel.finalWordLists.size() || panel.finalWordLists[index].empty())
            return fail("level " + std::to_string(levelIndex) + " has no final word");
        const std::string finalWord = panel.finalWordLists[index].front();
        if (!waitTilesResting(panel)) return false;
        if (gone()) return true;
        if (!canForm(finalWord, tilesAtHome(panel)))
            return fail("level " + std::to_string(levelIndex) + ": the tiles " + lettersOf(tilesAtHome(panel)) +
                        " cannot form " + finalWord);

        if (tourDue_ && onScreen(panel.pauseButton.get())) return tour(panel);

        played_ = &panel;
        playedLevel_ = levelIndex;
        playedStep_ = panel.storyStep;
        current_ = PlayedLevel{};
        PlayedLevel& level = *current_;
        level.levelIndex = levelIndex;
        level.story = story;

        if (panel.isBombTutorialRunning()) {
            if (!tap(panel.bombButton.get(), "the bomb button of the bomb tutorial")) return false;
            if (!waitUntil("the bomb tutorial to end", [&] { return gone() || !handle->isBombTutorialRunning(); }))
                return false;
            level.aids.push_back("bomb");
            if (!waitTilesResting(panel)) return false;
            if (gone()) return true;
        } else if (!story) {
            if (settings_.soak) {
                if (!detoursAtLevelStart(panel, level)) return false;
                if (gone()) return true;
                if (chance(bombChance) && !useBomb(panel, finalWord, level)) return false;
                if (gone()) return true;
            }
            if (chance(shuffleChance) && onScreen(panel.shuffleButton.get())) {
                if (!tap(panel.shuffleButton.get(), "the shuffle button") || !waitTilesResting(panel)) return false;
                level.aids.push_back("shuffle");
            }
            if (chance(hintChance) && onScreen(panel.hintButton.get())) {
                if (!useHint(panel, finalWord)) return false;
                level.aids.push_back("hint");
            }
            if (gone()) return true;
        }

        const bool blowUpTutorial =
            story && levelIndex == blowUpTutorialLevel && GlyphtalePanel::willBlowUnusefulLetter();
        if (blowUpTutorial || (!story && chance(otherWordChance))) {
            std::string other = pickOtherWord(panel, finalWord);
            if (other.empty() && blowUpTutorial) return fail("the blow-up tutorial's level has no other word to form");
            if (!other.empty()) {
                if (!formWord(panel, other, false, level)) return false;
                if (settings_.soak && handle && !tapDuringJudging(panel, level)) return false;
                if (!waitUntil("the other word's feedback", [&] {
                        return gone() || (!handle->wordPending &&
                                          tilesAtHome(*handle.get()).size() == tilesInPlay(*handle.get()).size());
                    }))
                    return false;
                if (gone()) return true;
                if (!waitTilesResting(panel)) return false;
                if (gone()) return true;
                if (!canForm(finalWord, tilesAtHome(panel)))
                    return fail("level " + std::to_string(levelIndex) + ": after " + other + " the tiles " +
                                lettersOf(tilesAtHome(panel)) + " cannot form " + finalWord);
            }
        }
        if (!formWord(panel, finalWord, true, level)) return false;
        return !settings_.soak || !handle || tapDuringJudging(panel, level);
    }

    // Taps one tile per letter of `word`; with the how-to-play hand on screen, the tile it shows.
    bool formWord(GlyphtalePanel& panel, const std::string& word, bool isFinal, PlayedLevel& level) {
        engine::Weak<GlyphtalePanel> handle(&panel);
        std::string formed;
        // A soak may leave the word half formed for a while after this many letters.
        std::size_t pauseAfter = 0;
        if (settings_.soak && word.size() > 1 && chance(midWordChance))
            pauseAfter = 1 + static_cast<std::size_t>(random_() % (word.size() - 1));
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (!waitUntil("the word's judging", [&] { return !handle || !handle->wordPending; })) return false;
            if (!handle) return true;
            Letter* tile = chooseTile(panel, word[i]);
            if (!tile)
                return fail("level " + std::to_string(level.levelIndex) + ": no tile " + word[i] + " for " + word);
            engine::Weak<Letter> picked(tile);
            const char letter = tile->letter;
            if (!tap(tile, "a tile")) return false;
            if (!handle) return true;
            const bool last = i + 1 == word.size();
            const std::string where = "level " + std::to_string(level.levelIndex) + ": ";
            // The last letter judges the word at once, and a won word's tiles fly off.
            if ((!picked || !picked->toggled) && !(last && (!picked || handle->wordPending || handle->levelWon)))
                return fail(where + "a tile " + letter + " did not move when tapped");
            if (!last && tilesInPlay(*handle.get()).size() - tilesAtHome(*handle.get()).size() != i + 1)
                return fail(where + "tapping a tile " + letter + " moved another tile too");
            formed += letter;
            if (i + 1 == pauseAfter) {
                if (!detourInsideWord(panel, level)) return false;
                if (!handle) return true;
                if (tilesInPlay(*handle.get()).size() - tilesAtHome(*handle.get()).size() != i + 1) {
                    std::string why = where;
                    why += "the half-formed word " + formed + " did not stay in the row after ";
                    return fail(why += level.detours.back());
                }
            }
            if (isFinal && i + 1 == word.size() / 2 && shooting()) {
                // A second for the side buttons to slide in, as a player would see the level.
                if (!frames(60)) return false;
                if (!handle) return true;
                shot(numbered("level-%03d-play", level.levelIndex));
            }
        }
        level.words.push_back(formed);
        return true;
    }

    Letter* chooseTile(GlyphtalePanel& panel, char letter) {
        std::vector<Letter*> home = tilesAtHome(panel);
        if (engine::Sprite* hand = panel.tutorialHand.get(); onScreen(hand)) {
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

    std::string pickOtherWord(const GlyphtalePanel& panel, const std::string& finalWord) {
        const auto index = static_cast<std::size_t>(panel.levelIndex);
        if (index >= panel.otherWordLists.size()) return {};
        std::vector<Letter*> home = tilesAtHome(panel);
        std::vector<std::string> candidates;
        for (const std::string& word : panel.otherWordLists[index])
            // A word is judged when it fills the last box, so only words of the row's length count.
            if (word.size() == panel.boxes.size() && word != finalWord && canForm(word, home))
                candidates.push_back(word);
        if (candidates.empty()) return {};
        return candidates[static_cast<std::size_t>(random_() % candidates.size())];
    }

    // The hint button shows a rewarded video when one is loaded, else spends a stored hint;
    // either way a revealed letter must be the final word's.
    bool useHint(GlyphtalePanel& panel, const std::string& finalWord) {
        engine::Weak<GlyphtalePanel> handle(&panel);
        const int before = panel.revealedCount;
        if (!tap(panel.hintButton.get(), "the hint button")) return false;
        int waited = 0;
        if (!waitAtMost(60 * 30, "the hint", [&] {
                ++waited;
                return !handle || handle->revealedCount > before || (waited > 30 && !adShowing());
            }))
            return false;
        if (!handle) return true;
        for (std::size_t i = 0; i < handle->boxes.size() && i < finalWord.size(); ++i) {
            LetterBox* box = handle->boxes[i].get();
            if (!box) continue;
            for (engine::Node* child : box->children()) {
                auto* shown = dynamic_cast<Letter*>(child);
                if (shown && shown->letter != finalWord[i])
                    out_ << "autoplay: level " << handle->levelIndex << ": box " << i + 1 << " reveals "
                         << shown->letter << " but the final word has " << finalWord[i] << "\n";
            }
        }
        return true;
    }

    bool waitTilesResting(GlyphtalePanel& panel) {
        engine::Weak<GlyphtalePanel> handle(&panel);
        return waitAtMost(settleFrames, "the tiles to come to rest", [&] {
            if (!handle) return true;
            std::vector<Letter*> tiles = tilesInPlay(*handle.get());
            return std::none_of(tiles.begin(), tiles.end(), [](Letter* t) { return t->actionCount() > 0; });
        });
    }

    // Taps the pause button and waits for the panel; null when the run stopped.
    GTPausePanel* openPausePanel(GlyphtalePanel& panel) {
        if (!tap(panel.pauseButton.get(), "the pause button")) return nullptr;
        GTPausePanel* pause = nullptr;
        if (!waitUntil("the pause panel", [&] { return (pause = shownOfKind<GTPausePanel>("GTPausePanel")); }))
            return nullptr;
        return pause;
    }

    // Once a run with screenshots: the pause panel, the level selection, back, and home.
    bool tour(GlyphtalePanel& panel) {
        tourDue_ = false;
        current_.reset();
        GTPausePanel* pause = openPausePanel(panel);
        if (!pause) return false;
        engine::Weak<GTPausePanel> pauseHandle(pause);
        if (!frames(30)) return false;
        shot("pause");
        if (!pauseHandle || !tap(pauseHandle->levelButton.get(), "the level button")) return false;
        LevelContainer* levels = nullptr;
        if (!waitUntil("the level selection", [&] { return (levels = shownOfKind<LevelContainer>("LevelContainer")); }))
            return false;
        engine::Weak<LevelContainer> levelsHandle(levels);
        if (!frames(30)) return false;
        shot("level-selection");
        if (!levelsHandle || !tap(levelsHandle->crossButton.get(), "the level selection's close button")) return false;
        if (!waitUntil("the level selection to close", [&] { return !levelsHandle || !levelsHandle->isRunning(); }))
            return false;
        if (!pauseHandle || !tap(pauseHandle->homeButton.get(), "the pause panel's home button")) return false;
        if (!waitUntil("the home screen", [&] {
                GTHome* home = GTHome::sharedManager();
                return home && home->isRunning();
            }))
            return false;
        progress();
        return true;
    }

    // --- a soak's detours ---

    enum class Detour { strayTaps, tileInAndOut, pause, quitPanel, background };

    static const char* nameOf(Detour detour) {
        switch (detour) {
            case Detour::strayTaps:
                return "stray-taps";
            case Detour::tileInAndOut:
                return "tile-in-out";
            case Detour::pause:
                return "pause";
            case Detour::quitPanel:
                return "quit-panel";
            case Detour::background:
                return "background";
        }
        return "?";
    }

    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    void count(const std::string& name, PlayedLevel* level) {
        ++report_.detours[name];
        if (level) level->detours.push_back(name);
    }

    // One detour; the home screen (no panel) takes only the quit panel and the background.
    bool take(Detour detour, GlyphtalePanel* panel, PlayedLevel* level) {
        switch (detour) {
            case Detour::strayTaps:
                return !panel || strayTaps(*panel);
            case Detour::tileInAndOut:
                return !panel || !level || tileInAndOut(*panel, *level);
            case Detour::pause:
                return !panel || pauseAndResume(*panel);
            case Detour::quitPanel:
                return openAndCloseQuitPanel();
            case Detour::background:
                return visitBackground();
        }
        return true;
    }

    bool detoursAtHome() {
        for (Detour detour : {Detour::quitPanel, Detour::background}) {
            if (!chance(detourChance)) continue;
            if (!take(detour, nullptr, nullptr)) return false;
            count(nameOf(detour), nullptr);
        }
        return true;
    }

    // Each detour with its chance, in a random order; the level stays as it was.
    bool detoursAtLevelStart(GlyphtalePanel& panel, PlayedLevel& level) {
        engine::Weak<GlyphtalePanel> handle(&panel);
        std::vector<Detour> order{Detour::strayTaps, Detour::tileInAndOut, Detour::pause, Detour::quitPanel,
                                  Detour::background};
        std::shuffle(order.begin(), order.end(), random_);
        for (Detour detour : order) {
            if (!chance(detourChance)) continue;
            if (!take(detour, &panel, &level)) return false;
            if (!handle) return true;
            count(nameOf(detour), &level);
            if (tilesAtHome(panel).size() != tilesInPlay(panel).size())
                return fail("level " + std::to_string(level.levelIndex) + ": a tile left its place after " +
                            nameOf(detour));
        }
        return true;
    }

    // With some letters in the row: the pause panel, the quit panel or the background.
    bool detourInsideWord(GlyphtalePanel& panel, PlayedLevel& level) {
        const Detour detour = std::array{Detour::pause, Detour::quitPanel, Detour::background}[below(3)];
        if (!take(detour, &panel, &level)) return false;
        count(std::string(nameOf(detour)) + "-in-word", &level);
        return true;
    }

    // Taps where no button or tile is; nothing may move.
    bool strayTaps(GlyphtalePanel& panel) {
        std::vector<engine::Rect> taken;
        engine::NodeSelector buttons;
        buttons.className = "MenuItem";
        buttons.shownOnly = true;
        for (engine::Node* button : driver_.findAll(buttons))
            taken.push_back(engine::HeadlessDriver::worldBounds(*button));
        for (Letter* tile : tilesInPlay(panel)) taken.push_back(engine::HeadlessDriver::worldBounds(*tile));
        const engine::Director& director = runtime_.director();
        const engine::Vec2 origin = director.visibleOrigin();
        const engine::Size size = director.visibleSize();
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        engine::Weak<GlyphtalePanel> handle(&panel);
        const int taps = 1 + static_cast<int>(below(3));
        for (int i = 0; i < taps && handle; ++i) {
            for (int attempt = 0; attempt < 20; ++attempt) {
                const engine::Vec2 point{origin.x + unit(random_) * size.width, origin.y + unit(random_) * size.height};
                if (std::any_of(taken.begin(), taken.end(), [&](const engine::Rect& r) { return r.contains(point); }))
                    continue;
                if (!timedFrame([&] { driver_.tap(point); })) return false;
                break;
            }
        }
        return true;
    }

    // Some tiles into the row (never all: that would judge a word), then the first of them
    // tapped again, which sends it and every tile after it home.
    bool tileInAndOut(GlyphtalePanel& panel, PlayedLevel& level) {
        if (panel.boxes.size() < 2) return true;
        engine::Weak<GlyphtalePanel> handle(&panel);
        const std::string where = "level " + std::to_string(level.levelIndex) + ": ";
        const std::size_t tiles = 1 + below(panel.boxes.size() - 1);
        engine::Weak<Letter> first;
        for (std::size_t i = 0; i < tiles; ++i) {
            std::vector<Letter*> home = tilesAtHome(*handle.get());
            if (home.empty()) break;
            Letter* tile = home[below(home.size())];
            engine::Weak<Letter> picked(tile);
            if (!tap(tile, "a tile")) return false;
            if (!handle) return true;
            if (!picked || !picked->toggled) return fail(where + "a tile did not move into the row when tapped");
            if (!first) first = picked;
        }
        if (!first) return true;
        if (!tap(first.get(), "the first tile in the row")) return false;
        if (!handle) return true;
        if (tilesAtHome(*handle.get()).size() != tilesInPlay(*handle.get()).size())
            return fail(where + "tapping the row's first tile back left tiles in the row");
        return true;
    }

    // Right after a word's last letter, while it is judged: a tile at home tapped must stay.
    bool tapDuringJudging(GlyphtalePanel& panel, PlayedLevel& level) {
        if (!chance(detourChance) || !(panel.wordPending || panel.levelWon)) return true;
        std::vector<Letter*> home = tilesAtHome(panel);
        if (home.empty()) return true;
        engine::Weak<Letter> picked(home[below(home.size())]);
        if (!timedFrame([&] { driver_.tap(*picked.get()); })) return false;
        count("judging-tap", &level);
        if (picked && picked->toggled)
            return fail("level " + std::to_string(level.levelIndex) + ": a tile moved while a word was judged");
        return true;
    }

    // A bomb (free, bought with coins, or refused for want of them); it must leave the final
    // word's letters.
    bool useBomb(GlyphtalePanel& panel, const std::string& finalWord, PlayedLevel& level) {
        if (!onScreen(panel.bombButton.get()) || GlyphtalePanel::isBombUsed()) return true;
        engine::Weak<GlyphtalePanel> handle(&panel);
        const std::size_t before = tilesInPlay(panel).size();
        if (!tap(panel.bombButton.get(), "the bomb button") || !waitTilesResting(panel)) return false;
        if (!handle) return true;
        if (!waitAtMost(settleFrames, "the bombed tiles to go",
                        [&] { return !handle || tilesInPlay(*handle.get()).size() < before || !handle->isBombUsed(); }))
            return false;
        if (!handle || !GlyphtalePanel::isBombUsed()) return true;
        level.aids.push_back("bomb");
        if (!canForm(finalWord, tilesAtHome(*handle.get())))
            return fail("level " + std::to_string(level.levelIndex) + ": the bomb left " +
                        lettersOf(tilesAtHome(*handle.get())) + ", which cannot form " + finalWord);
        return true;
    }

    bool pauseAndResume(GlyphtalePanel& panel) {
        if (!onScreen(panel.pauseButton.get())) return true;
        GTPausePanel* pause = openPausePanel(panel);
        if (!pause) return false;
        engine::Weak<GTPausePanel> handle(pause);
        if (!frames(1 + static_cast<int>(below(lingerFrames)))) return false;
        if (!handle) return fail("the pause panel closed by itself");
        engine::MenuItem* button = chance(0.5) ? handle->playButton.get() : handle->closeButton.get();
        if (!tap(button, "the pause panel's play or close button")) return false;
        return waitUntil("the pause panel to close", [&] { return !handle || !handle->isRunning(); });
    }

    // The back key opens the quit panel; the back key again or its No button closes it.
    bool openAndCloseQuitPanel() {
        if (!waitUntil("the ad to close", [&] { return !adShowing(); })) return false;
        driver_.keyReleased(engine::keys::back);
        if (!waitUntil("the quit panel", [] {
                QuitPromoPanel* open = QuitPromoPanel::sharedManager();
                return open && open->isRunning();
            }))
            return false;
        engine::Weak<QuitPromoPanel> handle(QuitPromoPanel::sharedManager());
        if (!frames(1 + static_cast<int>(below(lingerFrames)))) return false;
        if (!handle) return fail("the quit panel closed by itself");
        if (chance(0.5)) {
            driver_.keyReleased(engine::keys::back);
        } else {
            engine::NodeSelector no;
            no.className = "MenuItem";
            no.image = folders::quitPanelPath + "yes-no-btn.png";
            no.tag = QuitPromoPanel::noTag;
            no.shownOnly = true;
            if (!tap(driver_.find(no), "the quit panel's No button")) return false;
        }
        return waitUntil("the quit panel to close", [&] { return !handle || !handle->isRunning(); });
    }

    // Frames pass with the game in the background: the clock runs, the game must not.
    bool visitBackground() {
        engine::Director& director = runtime_.director();
        director.enterBackground();
        if (director.isFrameLoopRunning()) return fail("the frame loop kept running in the background");
        const bool ok = frames(1 + static_cast<int>(below(lingerFrames)));
        director.enterForeground();
        if (ok && !director.isFrameLoopRunning()) return fail("the frame loop did not start again in the foreground");
        return ok;
    }

    bool chance(double p) { return static_cast<double>(random_() >> 11) * 0x1.0p-53 < p; }

    // --- the report ---

    void printLevel(const PlayedLevel& level) {
        out_ << "autoplay: level " << level.levelIndex << (level.story ? " (opening story)" : "") << " won, words "
             << joined(level.words, " ");
        if (!level.aids.empty()) out_ << ", " << joined(level.aids, " ");
        if (!level.detours.empty()) out_ << ", detours " << joined(level.detours, " ");
        char rss[32];
        std::snprintf(rss, sizeof rss, "%.1f", megabytes(residentKilobytes()));
        out_ << ", coins " << level.coins << ", rss " << rss << " MB" << std::endl;
    }

    void printSummary() {
        if (!report_.failure.empty()) out_ << "autoplay: " << report_.failure << std::endl;
        char line[256];
        std::snprintf(line, sizeof line,
                      "autoplay: %d of %d levels won (and %d in the opening story); %ld frames, mean %.3f ms, "
                      "worst %.3f ms; rss %.1f MB",
                      report_.levelsWon(false), settings_.levels, report_.levelsWon(true), report_.frames,
                      report_.frames ? totalFrameMs_ / static_cast<double>(report_.frames) : 0.0, worstFrameMs_,
                      megabytes(residentKilobytes()));
        out_ << line << std::endl;
        if (settings_.soak) {
            out_ << "autoplay: detours";
            const char* separator = " ";
            for (const auto& [name, times] : report_.detours) {
                out_ << separator << name << " " << times;
                separator = ", ";
            }
            out_ << (report_.detours.empty() ? " none" : "") << std::endl;
        }
        if (!report_.screenshots.empty())
            out_ << "autoplay: " << report_.screenshots.size() << " screenshots in " << settings_.shotsDir << std::endl;
    }

    engine::Runtime& runtime_;
    const AutoplaySettings& settings_;
    const AutoplayHooks& hooks_;
    std::ostream& out_;
    engine::HeadlessDriver driver_;
    std::mt19937_64 random_;
    AutoplayReport report_;
    std::optional<PlayedLevel> current_;
    engine::Weak<GlyphtalePanel> played_;
    int playedLevel_ = -1;
    int playedStep_ = -1;
    bool tourDue_ = false;
    std::set<std::string> shotNames_;
    int sinceProgress_ = 0;
    std::string waitingFor_;
    double totalFrameMs_ = 0;
    double worstFrameMs_ = 0;
};

}  // namespace

int AutoplayReport::levelsWon(bool story) const {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(),
                                          [story](const PlayedLevel& l) { return l.won && l.story == story; }));
}

AutoplayReport autoplay(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks,
                        std::ostream& out) {
    return Player(runtime, settings, hooks, out).run();
}

}  // namespace runner
