// WindowPlay.cpp: the real-time frame loop of the desktop window and the script player on it.
#include "apps/tellosaur/WindowPlay.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "apps/tellosaur/RunnerFiles.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/services/Image.h"
#include "host/desktop/DesktopHost.h"

namespace runner {

namespace {

// A frame that took longer (a stall, the window being dragged) moves the game on by this much
// only, so nothing jumps.
constexpr double longestStep = 0.25;

const char* adTitle(host::AdKind kind) {
    switch (kind) {
        case host::AdKind::AdmobRewarded:
            return "AdMob rewarded video";
        case host::AdKind::AdmobInterstitial:
            return "AdMob interstitial";
        case host::AdKind::FbRewarded:
            return "Audience Network rewarded video";
        case host::AdKind::FbInterstitial:
            return "Audience Network interstitial";
    }
    return "Ad";
}

// Runs the script's commands as their time comes, one batch before every frame.
class WindowScript {
public:
    WindowScript(engine::Runtime& runtime, engine::WindowPresenter& window, ScriptReader& script,
                 const WindowPlayHooks& hooks)
        : runtime_(runtime), window_(window), script_(script), hooks_(hooks), finder_(runtime) {}

    // Runs the commands due at `now`: 0, or the exit code of the one that failed.
    int step(double now) {
        engine::Director& director = runtime_.director();
        while (framesLeft_ == 0 && now >= waitUntil_) {
            const std::optional<Command> command = script_.next();
            if (!command) break;
            const Command& c = *command;
            switch (c.kind) {
                case Command::Kind::Wait:
                    waitUntil_ = now + c.seconds;
                    break;
                case Command::Kind::Frames:
                    framesLeft_ = c.count;
                    break;
                case Command::Kind::Tap:
                    tap({c.x, c.y});
                    break;
                case Command::Kind::Press:
                    input([&] { window_.pushPress(director, {c.x, c.y}); });
                    break;
                case Command::Kind::Move:
                    input([&] { window_.pushMove(director, {c.x, c.y}); });
                    break;
                case Command::Kind::Release:
                    input([&] { window_.pushRelease(director, {c.x, c.y}); });
                    break;
                case Command::Kind::TapNode: {
                    std::optional<engine::Vec2> point = finder_.findAimPoint(c.text);
                    if (!point) return fail(c, 2, "no node on screen matches " + c.text);
                    tap(*point);
                    break;
                }
                case Command::Kind::KeyBack:
                    input([&] { window_.pushBackKey(); });
                    break;
                case Command::Kind::Background:
                    window_.pushMinimise();
                    break;
                case Command::Kind::Foreground:
                    window_.pushRestore();
                    break;
                case Command::Kind::Screenshot: {
                    // What the player sees: the last frame shown, countdown and all.
                    const std::vector<std::uint8_t> png = engine::encodePng(window_.shownFrame());
                    if (png.empty()) return fail(c, 2, "no frame shown yet to save");
                    std::string why;
                    if (!writeOutputFile(c.text, std::string(png.begin(), png.end()), why))
                        return fail(c, 1, "cannot write " + c.text + ": " + why);
                    break;
                }
                default:
                    if (!hooks_.runOther) return 2;
                    if (int code = hooks_.runOther(c)) return code;
                    break;
            }
        }
        return 0;
    }

    void frameDone() {
        if (framesLeft_ > 0) --framesLeft_;
    }

private:
    // Input goes into the window's queue, is taken before the coming frame and acted on in it;
    // the next command waits for that frame.
    template <class Push>
    void input(Push push) {
        push();
        framesLeft_ = 1;
    }

    void tap(engine::Vec2 world) {
        engine::Director& director = runtime_.director();
        window_.pushPress(director, world);
        window_.pushRelease(director, world);
        framesLeft_ = 1;
    }

    int fail(const Command& c, int code, const std::string& why) {
        std::cerr << "tellosaur: script line " << c.line << ": " << why << "\n";
        return code;
    }

    engine::Runtime& runtime_;
    engine::WindowPresenter& window_;
    ScriptReader& script_;
    const WindowPlayHooks& hooks_;
    engine::HeadlessDriver finder_;
    int framesLeft_ = 0;
    double waitUntil_ = 0;
};

}  // namespace

std::optional<engine::Countdown> adCountdown(const host::DesktopHost& host) {
    std::optional<host::DesktopHost::AdShow> show = host.adOnShow();
    if (!show) return std::nullopt;
    return engine::Countdown{adTitle(show->kind), show->secondsLeft, show->watch};
}

int playInWindow(engine::Runtime& runtime, engine::WindowPresenter& window, host::DesktopHost& host,
                 ScriptReader& commands, const WindowPlayHooks& hooks) {
    engine::Director& director = runtime.director();
    const engine::Clock& clock = runtime.clock();
    WindowScript script(runtime, window, commands, hooks);
    double last = clock.now();
    while (!director.hasEnded()) {
        const double start = clock.now();
        if (int code = script.step(start)) return code;
        if (!window.pumpEvents(director, runtime.events()) || director.hasEnded()) break;
        const double now = clock.now();
        director.frame(std::clamp(now - last, 0.0, longestStep));
        last = now;
        host.tick();
        if (director.hasEnded()) break;
        window.setCountdown(adCountdown(host));
        window.present(director);
        if (hooks.afterFrame) hooks.afterFrame(window);
        script.frameDone();
        // Vsync may already have held the frame this long; otherwise wait out the rest of it.
        const double rest = start + director.frameInterval() - clock.now();
        if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
    return 0;
}

}  // namespace runner
