// AutoplayDriver.cpp: taps on nodes at rest, the wait for tiles at rest, the pause panel, and
// the failures that stop a run.
#include "apps/tellosaur/AutoplayDriver.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/menus/GTPausePanel.h"
#include "game/puzzle/Letter.h"
#include "game/puzzle/PanelView.h"

namespace runner {

// Null counts as not on screen, so callers can pass the result of a lookup or of an expired weak
// handle without checking it first.
bool onScreen(const engine::Node* node) { return node && node->isRunning() && node->isShown(); }

// Each letter of the word uses up one tile, so repeated letters need as many tiles: "EGG" against
// E, G, T takes G from 1 to 0 and then to -1, which fails. A letter no tile has starts at 0 and
// fails at once; an empty word always passes.
bool canForm(const std::string& word, const std::vector<Letter*>& tiles) {
    std::map<char, int> count;
    for (const Letter* tile : tiles) ++count[tile->letter];
    for (char c : word)
        if (--count[c] < 0) return false;
    return true;
}

std::string lettersOf(const std::vector<Letter*>& tiles) {
    std::string text;
    for (const Letter* tile : tiles) text += tile->letter;
    return text;
}

AutoplayDriver::AutoplayDriver(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks)
    : runtime_(runtime), settings_(settings), hooks_(hooks), driver_(runtime), random_(settings.seed) {
    if (hooks_.afterFrame) driver_.setAfterFrame(hooks_.afterFrame);
}

bool AutoplayDriver::tap(engine::Node* node, const char* what) {
    engine::Weak<engine::Node> handle(node);
    // NaN equals nothing, itself included, so the first look never counts as resting and at least
    // one frame passes before two positions can match.
    engine::Vec2 last{NAN, NAN};
    // False here means the run has stopped. Running out of settleFrames still gives true, so a
    // node that never rests is tapped where it is.
    if (!waitAtMost(settleFrames, what, [&] {
            if (!handle || adShowing()) return false;
            engine::Vec2 now = engine::HeadlessDriver::worldBounds(*handle.get()).center();
            bool resting = now.x == last.x && now.y == last.y;
            last = now;
            return resting;
        }))
        return false;
    // The node may have been destroyed or hidden during the wait, so it is checked again through
    // the weak handle before it is used.
    if (!onScreen(handle.get())) return fail(std::string("no ") + what + " on screen to tap");
    // The driver's tap runs the frame that delivers the touch.
    return timedFrame([&] { driver_.tap(*handle.get()); });
}

// True also when the panel has gone or the time is up, so callers must check the panel again
// before they use its tiles.
bool AutoplayDriver::waitTilesResting(const PanelView& panel) {
    return waitAtMost(settleFrames, "the tiles to come to rest", [&] {
        if (!panel.exists()) return true;
        std::vector<Letter*> tiles = panel.tiles();
        return std::none_of(tiles.begin(), tiles.end(), [](Letter* t) { return t->actionCount() > 0; });
    });
}

GTPausePanel* AutoplayDriver::openPausePanel(const PanelView& panel) {
    if (!tap(panel.pauseButton(), "the pause button")) return nullptr;
    GTPausePanel* pause = nullptr;
    // The condition assigns the panel it finds to `pause`, and a null result keeps the wait going.
    if (!waitUntil("the pause panel", [&] { return (pause = shownOfKind<GTPausePanel>("GTPausePanel")); }))
        return nullptr;
    return pause;
}

bool AutoplayDriver::fail(const std::string& why) {
    if (report_.failure.empty()) report_.failure = why;
    return false;
}

// A wait clears waitingFor_ only when it ends normally, so a guard that trips inside one can still
// name it: "level 12 not won after 7200 frames (waiting for the next level)".
bool AutoplayDriver::stuck() {
    std::string where = levelInPlay_ ? "level " + std::to_string(*levelInPlay_) : "the game";
    return fail(where + " not won after " + std::to_string(settings_.framesPerLevel) + " frames" +
                (waitingFor_.empty() ? "" : " (waiting for " + waitingFor_ + ")"));
}

}  // namespace runner
