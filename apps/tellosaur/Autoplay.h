// Autoplay: plays the game by itself on a headless runtime the way a player would — it finds
// the nodes on screen and taps their centres through the real touch path, and learns how a level
// stands from the puzzle panel's view — and reports each level it wins, with the frame times of
// the whole run. A soak adds a restless player's detours (SoakDetours).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "apps/tellosaur/AutoplayReport.h"
#include "engine/core/Geometry.h"

namespace engine {
class Runtime;
}

namespace runner {

struct AutoplaySettings {
    // Levels of normal play to win; the opening story, when it is due, is played through first.
    int levels = 1;
    // Seeds the choices made on a level: another word first, a hint, a shuffle.
    std::uint64_t seed = 1;
    // Where a screenshot of every screen passed through is saved; empty: none. With it the run
    // also visits the pause panel, the level selection and the home screen once.
    std::string shotsDir;
    // Zero: the frame size.
    engine::Size shotSize{0, 0};
    // Where each story scene played is saved as a sheet of its moments ("scene-NNN.png", at
    // the screenshots' size); empty: none.
    std::string scenesDir;
    // A restless player besides the play (a soak): stray taps on empty screen, tiles tapped into
    // the row and back out, taps while a word is judged, bombs, the pause panel opened and
    // closed, the back key's quit panel opened and closed, the game sent to the background and
    // back, some of them in the middle of a word.
    bool soak = false;
    // Frames without progress (a level won, a story page turned, a screen left) after which the
    // level counts as not won and the run stops.
    int framesPerLevel = 60 * 120;
};

struct AutoplayHooks {
    // Runs after every frame (the desktop host delivers its callbacks there).
    std::function<void()> afterFrame;
    // A full-screen ad covers the game; nothing is tapped until it has gone.
    std::function<bool()> adShowing;
};

// Plays the running game until `settings.levels` levels of normal play are won or one is not;
// writes one line a level and a summary to `out`.
AutoplayReport autoplay(engine::Runtime& runtime, const AutoplaySettings& settings, const AutoplayHooks& hooks,
                        std::ostream& out);

}  // namespace runner
