// AutoplayDriver: the hands and the clock that autoplay's player and a soak's detours share —
// timed frames, waits bounded by the guard against a level that makes no progress, taps on
// nodes once they have come to rest, the seeded chances — and the report they fill, with the
// failure that stops the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "apps/tellosaur/Autoplay.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"

class GTPausePanel;
class Letter;
class PanelView;

namespace runner {

// Frames a wait for something that may not come (tiles coming to rest, a hint that needs an ad)
// lasts at most before autoplay goes on.
inline constexpr int settleFrames = 180;

bool onScreen(const engine::Node* node);
// The tiles hold the letters of `word`.
bool canForm(const std::string& word, const std::vector<Letter*>& tiles);
std::string lettersOf(const std::vector<Letter*>& tiles);

class AutoplayDriver {
public:
    AutoplayDriver(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks);

    engine::Runtime& runtime() { return runtime_; }
    const AutoplaySettings& settings() const { return settings_; }
    engine::HeadlessDriver& headless() { return driver_; }
    AutoplayReport& report() { return report_; }

    // --- frames and waiting; each false once the run has stopped ---

    // One frame, timed.
    bool frame() {
        return timedFrame([this] { driver_.frames(1); });
    }

    // `runFrame` runs exactly one frame (a tap delivered, for example).
    template <class RunFrame>
    bool timedFrame(RunFrame runFrame) {
        if (runtime_.director().hasEnded()) return fail("the game ended");
        if (++sinceProgress_ > settings_.framesPerLevel) return stuck();
        const auto start = std::chrono::steady_clock::now();
        runFrame();
        report_.countFrame(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        return true;
    }

    bool frames(int count) {
        for (int i = 0; i < count; ++i)
            if (!frame()) return false;
        return true;
    }

    // Frames until `ready` holds.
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

    // Waits until the node has come to rest (menus slide in) and no ad covers the game, then
    // taps the centre of its box on screen.
    bool tap(engine::Node* node, const char* what);
    // Waits, a while at most, until no tile in play moves.
    bool waitTilesResting(const PanelView& panel);
    // Taps the panel's pause button and waits for the pause panel; null when the run stopped.
    GTPausePanel* openPausePanel(const PanelView& panel);

    // A full-screen ad covers the game.
    bool adShowing() const { return hooks_.adShowing && hooks_.adShowing(); }
    // A level won, a story page turned, a screen left: the guard starts again.
    void progress() { sinceProgress_ = 0; }
    // The level being played, named when it makes no progress.
    void setLevelInPlay(std::optional<int> level) { levelInPlay_ = level; }
    // Stops the run (the first reason given stays); false, for returning.
    bool fail(const std::string& why);

    // The first shown node of the class that is a `Kind`.
    template <class Kind>
    Kind* shownOfKind(const char* className) const {
        engine::NodeSelector selector;
        selector.className = className;
        selector.shownOnly = true;
        for (engine::Node* node : driver_.findAll(selector))
            if (auto* kind = dynamic_cast<Kind*>(node)) return kind;
        return nullptr;
    }

    // --- the seeded choices ---
    bool chance(double p) { return static_cast<double>(random_() >> 11) * 0x1.0p-53 < p; }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    std::mt19937_64& random() { return random_; }

private:
    bool stuck();

    engine::Runtime& runtime_;
    const AutoplaySettings& settings_;
    const AutoplayHooks& hooks_;
    engine::HeadlessDriver driver_;
    std::mt19937_64 random_;
    AutoplayReport report_;
    std::optional<int> levelInPlay_;
    int sinceProgress_ = 0;
    std::string waitingFor_;
};

}  // namespace runner
