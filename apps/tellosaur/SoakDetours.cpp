// SoakDetours.cpp: each detour of a restless player and the check that follows it.
#include "apps/tellosaur/SoakDetours.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Menu.h"
#include "game/ads/QuitPromoPanel.h"
#include "game/app/Constants.h"
#include "game/menus/GTPausePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/PanelView.h"

namespace runner {

namespace {

// How often each detour is taken where it may be, out of 1.
constexpr double detourChance = 0.4;
// Frames a detour lingers at most (an open panel, the background).
constexpr int lingerFrames = 40;

std::string levelNamed(const PlayedLevel& level) { return "level " + std::to_string(level.levelIndex) + ": "; }

}  // namespace

const char* SoakDetours::nameOf(Detour detour) {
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

// The run's report keeps a total for each name, while the level keeps a list in which a repeated
// detour appears again. `level` is null on the home screen.
void SoakDetours::count(const std::string& name, PlayedLevel* level) {
    ++play_.report().detours[name];
    if (level) level->detours.push_back(name);
}

// True means the run goes on, even if the detour found nothing to do; false means it has stopped,
// and the callers pass that up at once. The tile and pause detours need a panel, so without one
// they return true untried.
bool SoakDetours::take(Detour detour, const PanelView* panel, PlayedLevel* level) {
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

bool SoakDetours::atHome() {
    for (Detour detour : {Detour::quitPanel, Detour::background}) {
        // Each detour has its own draw, so one visit may take both, one or neither.
        if (!play_.chance(detourChance)) continue;
        if (!take(detour, nullptr, nullptr)) return false;
        count(nameOf(detour), nullptr);
    }
    return true;
}

bool SoakDetours::atLevelStart(const PanelView& panel, PlayedLevel& level) {
    std::vector<Detour> order{Detour::strayTaps, Detour::tileInAndOut, Detour::pause, Detour::quitPanel,
                              Detour::background};
    // Shuffled with the driver's generator, so the order belongs to the run's own random sequence.
    std::shuffle(order.begin(), order.end(), play_.random());
    for (Detour detour : order) {
        if (!play_.chance(detourChance)) continue;
        if (!take(detour, &panel, &level)) return false;
        // The panel can go away during a detour without the run having stopped. Its tiles can then
        // no longer be checked, and the remaining detours are dropped.
        if (!panel.exists()) return true;
        count(nameOf(detour), &level);
        // With 9 tiles, 8 at home is a failure. Checking after each detour lets the message name
        // the one that caused it.
        if (panel.tilesAtHome().size() != panel.tiles().size())
            return play_.fail(levelNamed(level) + "a tile left its place after " + nameOf(detour));
    }
    return true;
}

bool SoakDetours::insideWord(const PanelView& panel, PlayedLevel& level) {
    // tileInAndOut cannot be among these: it ends by requiring every tile at home, which fails
    // while a word is half formed. No chance is drawn here, so each call takes a detour.
    const Detour detour = std::array{Detour::pause, Detour::quitPanel, Detour::background}[play_.below(3)];
    if (!take(detour, &panel, &level)) return false;
    count(std::string(nameOf(detour)) + "-in-word", &level);
    return true;
}

bool SoakDetours::tapWhileJudging(const PanelView& panel, PlayedLevel& level) {
    if (!play_.chance(detourChance) || !(panel.isJudging() || panel.isWon())) return true;
    std::vector<Letter*> home = panel.tilesAtHome();
    if (home.empty()) return true;
    // Held weakly because the tile may be destroyed in the tapped frame; a dead handle leaves
    // nothing to check.
    engine::Weak<Letter> picked(home[play_.below(home.size())]);
    if (!play_.timedFrame([&] { play_.headless().tap(*picked.get()); })) return false;
    count("judging-tap", &level);
    if (picked && picked->toggled) return play_.fail(levelNamed(level) + "a tile moved while a word was judged");
    return true;
}

bool SoakDetours::useBomb(const PanelView& panel, const std::string& finalWord, PlayedLevel& level) {
    if (!onScreen(panel.bombButton()) || PanelView::isBombUsed()) return true;
    // Must be read before the tap, since the wait below looks for fewer tiles than this.
    const std::size_t before = panel.tiles().size();
    if (!play_.tap(panel.bombButton(), "the bomb button") || !play_.waitTilesResting(panel)) return false;
    if (!panel.exists()) return true;
    // The last condition holds at once when the tap used no bomb, as when coins are short, so a
    // refusal does not wait for tiles that will never go.
    if (!play_.waitAtMost(settleFrames, "the bombed tiles to go",
                          [&] { return !panel.exists() || panel.tiles().size() < before || !PanelView::isBombUsed(); }))
        return false;
    if (!panel.exists() || !PanelView::isBombUsed()) return true;
    level.aids.push_back("bomb");
    // The remaining tiles must still spell the final word, or the level could not be finished.
    if (!canForm(finalWord, panel.tilesAtHome()))
        return play_.fail(levelNamed(level) + "the bomb left " + lettersOf(panel.tilesAtHome()) +
                          ", which cannot form " + finalWord);
    return true;
}

// Taps where no button or tile is; nothing may move.
bool SoakDetours::strayTaps(const PanelView& panel) {
    // The areas to keep clear of are gathered once, before the first tap, and cover every shown
    // menu item and every tile. They stay right between taps only because nothing is meant to
    // move.
    std::vector<engine::Rect> taken;
    engine::NodeSelector buttons;
    buttons.className = "MenuItem";
    buttons.shownOnly = true;
    for (engine::Node* button : play_.headless().findAll(buttons))
        taken.push_back(engine::HeadlessDriver::worldBounds(*button));
    for (Letter* tile : panel.tiles()) taken.push_back(engine::HeadlessDriver::worldBounds(*tile));
    const engine::Director& director = play_.runtime().director();
    const engine::Vec2 origin = director.visibleOrigin();
    const engine::Size size = director.visibleSize();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int taps = 1 + static_cast<int>(play_.below(3));
    for (int i = 0; i < taps && panel.exists(); ++i) {
        // A crowded screen may offer no free point, so after 20 tries this tap is left out instead
        // of searching forever.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Scales a draw from 0 to 1 onto the visible area: with origin 0 and width 720, a draw
            // of 0.25 gives x = 180.
            const engine::Vec2 point{origin.x + unit(play_.random()) * size.width,
                                     origin.y + unit(play_.random()) * size.height};
            if (std::any_of(taken.begin(), taken.end(), [&](const engine::Rect& r) { return r.contains(point); }))
                continue;
            if (!play_.timedFrame([&] { play_.headless().tap(point); })) return false;
            break;
        }
    }
    return true;
}

// Some tiles into the row (never all: that would judge a word), then the first of them tapped
// again, which sends it and every tile after it home.
bool SoakDetours::tileInAndOut(const PanelView& panel, PlayedLevel& level) {
    // A row of one letter would be full after a single tile, leaving no partial word to take back.
    if (panel.rowLength() < 2) return true;
    // For a row of 5, below(4) gives 0 to 3, so 1 to 4 tiles go in and at least one place stays
    // free.
    const std::size_t tiles = 1 + play_.below(panel.rowLength() - 1);
    engine::Weak<Letter> first;
    for (std::size_t i = 0; i < tiles; ++i) {
        // Read again each round, because a tile already in the row must not be picked: tapping it
        // would send it back.
        std::vector<Letter*> home = panel.tilesAtHome();
        if (home.empty()) break;
        Letter* tile = home[play_.below(home.size())];
        engine::Weak<Letter> picked(tile);
        if (!play_.tap(tile, "a tile")) return false;
        // Tested before the tile itself, since tiles that vanish along with the panel would
        // otherwise be reported as a failed move.
        if (!panel.exists()) return true;
        if (!picked || !picked->toggled)
            return play_.fail(levelNamed(level) + "a tile did not move into the row when tapped");
        if (!first) first = picked;
    }
    if (!first) return true;
    if (!play_.tap(first.get(), "the first tile in the row")) return false;
    if (!panel.exists()) return true;
    if (panel.tilesAtHome().size() != panel.tiles().size())
        return play_.fail(levelNamed(level) + "tapping the row's first tile back left tiles in the row");
    return true;
}

bool SoakDetours::pauseAndResume(const PanelView& panel) {
    if (!onScreen(panel.pauseButton())) return true;
    GTPausePanel* pause = play_.openPausePanel(panel);
    if (!pause) return false;
    // The panel may be destroyed while frames pass, so it is reached through a weak handle from
    // here on.
    engine::Weak<GTPausePanel> handle(pause);
    if (!play_.frames(1 + static_cast<int>(play_.below(lingerFrames)))) return false;
    if (!handle) return play_.fail("the pause panel closed by itself");
    // An even draw between the two buttons, since either one has to close the panel.
    engine::MenuItem* button = play_.chance(0.5) ? handle->playButton.get() : handle->closeButton.get();
    if (!play_.tap(button, "the pause panel's play or close button")) return false;
    return play_.waitUntil("the pause panel to close", [&] { return !handle || !handle->isRunning(); });
}

// The back key opens the quit panel; the back key again or its No button closes it.
bool SoakDetours::openAndCloseQuitPanel() {
    // The back key is sent only once no ad is showing, as it is meant to reach the game and open
    // the quit panel.
    if (!play_.waitUntil("the ad to close", [&] { return !play_.adShowing(); })) return false;
    play_.headless().keyReleased(engine::keys::back);
    // The shared panel existing is not enough; it must also be running before the detour goes on.
    if (!play_.waitUntil("the quit panel", [] {
            QuitPromoPanel* open = QuitPromoPanel::sharedManager();
            return open && open->isRunning();
        }))
        return false;
    engine::Weak<QuitPromoPanel> handle(QuitPromoPanel::sharedManager());
    if (!play_.frames(1 + static_cast<int>(play_.below(lingerFrames)))) return false;
    if (!handle) return play_.fail("the quit panel closed by itself");
    if (play_.chance(0.5)) {
        play_.headless().keyReleased(engine::keys::back);
    } else {
        engine::NodeSelector no;
        no.className = "MenuItem";
        // The picture and the tag must both match, and only shown items count, so other menu items
        // on screen are not taken for No.
        no.image = folders::quitPanelPath + "yes-no-btn.png";
        no.tag = QuitPromoPanel::noTag;
        no.shownOnly = true;
        if (!play_.tap(play_.headless().find(no), "the quit panel's No button")) return false;
    }
    // Closed means either destroyed or merely no longer running, so a panel object that outlives
    // its closing also passes.
    return play_.waitUntil("the quit panel to close", [&] { return !handle || !handle->isRunning(); });
}

// Frames pass with the game in the background: the clock runs, the game must not.
bool SoakDetours::visitBackground() {
    engine::Director& director = play_.runtime().director();
    director.enterBackground();
    // Tested before any frame passes: the loop has to stop within the call itself.
    if (director.isFrameLoopRunning()) return play_.fail("the frame loop kept running in the background");
    // The result is kept and not returned yet, so the game comes back to the foreground even when
    // the run stopped meanwhile.
    const bool ok = play_.frames(1 + static_cast<int>(play_.below(lingerFrames)));
    director.enterForeground();
    // Skipped when the frames failed, so that the earlier failure is the one that stands.
    if (ok && !director.isFrameLoopRunning()) return play_.fail("the frame loop did not start again in the foreground");
    return ok;
}

}  // namespace runner
