// WindowPlay: the runner's window mode — the game at 60 frames a second on the wall clock, the
// desktop host's callbacks after every frame, its ads counted down over the game, and a script
// played in real time through the window's own input.
#pragma once

#include <functional>
#include <optional>

#include "apps/tellosaur/Script.h"
#include "engine/render/WindowPresenter.h"

namespace engine {
class Runtime;
}

namespace host {
class DesktopHost;
}

namespace runner {

// The cover of the ad the host is showing; absent when none is.
std::optional<engine::Countdown> adCountdown(const host::DesktopHost& host);

struct WindowPlayHooks {
    // Script commands that do not touch time, input or the window (host, dump, settings, echo):
    // 0, or the exit code that ends the run.
    std::function<int(const Command&)> runOther;
    // Runs after every frame shown.
    std::function<void(engine::WindowPresenter&)> afterFrame;
};

// Plays until the window is closed or the director ends. Script taps, presses, keys and
// lifecycle commands go into the window's event queue as a player's input would; `wait`
// waits in real time. Exit codes as the runner's: 0, 1 when a command could not write its
// file, 2 when one failed.
int playInWindow(engine::Runtime& runtime, engine::WindowPresenter& window, host::DesktopHost& host,
                 ScriptReader& script, const WindowPlayHooks& hooks);

}  // namespace runner
