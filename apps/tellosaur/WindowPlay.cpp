// WindowPlay.cpp: the real-time frame loop of the desktop window and the script player on it.
#include "apps/tellosaur/WindowPlay.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/render/Screenshot.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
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
    WindowScript(engine::Runtime& runtime, engine::WindowPresenter& window, const std::vector<Command>& commands,
                 const WindowPlayHooks& hooks)
        : runtime_(runtime), window_(window), commands_(commands), hooks_(hooks), finder_(runtime) {}

    // Runs the commands due at `now`; false when one failed.
    bool step(double now) {
        engine::Director& director = runtime_.director();
        while (next_ < commands_.size() && framesLeft_ == 0 && now >= waitUntil_) {
            const Command& c = commands_[next_++];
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
                    engine::Node* node = finder_.find(c.text);
                    if (!node) return fail(c, "no shown node matches " + c.text);
                    tap(engine::HeadlessDriver::worldBounds(*node).center());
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
                    std::error_code error;
                    std::filesystem::path parent = std::filesystem::path(c.text).parent_path();
                    if (!parent.empty()) std::filesystem::create_directories(parent, error);
                    const engine::Image& frame = window_.shownFrame();
                    if (frame.empty() || !engine::savePng(frame, c.text)) return fail(c, "cannot write " + c.text);
                    break;
                }
                default:
                    if (!hooks_.runOther || !hooks_.runOther(c)) return false;
                    break;
            }
        }
        return true;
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

    bool fail(const Command& c, const std::string& why) {
        std::cerr << "tellosaur: script line " << c.line << ": " << why << "\n";
        return false;
    }

    engine::Runtime& runtime_;
    engine::WindowPresenter& window_;
    const std::vector<Command>& commands_;
    const WindowPlayHooks& hooks_;
    engine::HeadlessDriver finder_;
    std::size_t next_ = 0;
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
                 const std::vector<Command>& commands, const WindowPlayHooks& hooks) {
    engine::Director& director = runtime.director();
    const engine::Clock& clock = runtime.clock();
    WindowScript script(runtime, window, commands, hooks);
    double last = clock.now();
    while (!director.hasEnded()) {
        const double start = clock.now();
        if (!script.step(start)) return 2;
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
