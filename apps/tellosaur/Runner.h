// Runner: sets the engine and the game up as the options say — files, settings, audio, the
// desktop host, the deployment settings — starts the game and plays a script against it.
#pragma once

#include <functional>

#include "apps/tellosaur/Options.h"
#include "apps/tellosaur/Script.h"

namespace engine {
class WindowPresenter;
}

namespace runner {

// Exit codes: 0 the run ended well; 1 set-up failed or a script command could not write its
// file; 2 the script or a command failed; 3 autoplay did not win a level. A script given with
// autoplay runs after it.
int run(const Options& options);
// Without --headless the game plays in a window; `afterWindowFrame` runs after every frame shown
// (tests give input through the window there).
int run(const Options& options, const std::function<void(engine::WindowPresenter&)>& afterWindowFrame);

}  // namespace runner
