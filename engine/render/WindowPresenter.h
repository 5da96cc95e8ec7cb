// WindowPresenter: the desktop window a person plays in — the offscreen frame shown scaled to fit
// the screen, the mouse as the finger, Escape and Backspace as the back key, minimising as going
// to the background, and a countdown laid over the game while a simulated ad plays.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/services/Image.h"

namespace engine {

class Director;
class EventDispatcher;

// The largest rectangle of the frame's shape inside `area`, centred in it.
Rect fitInside(Size frame, Size area);
// The window's first size: the frame's own when it fits in the usable area, else the frame
// scaled down until it fits; whole pixels.
Size windowSizeFor(Size frame, Size usable);
// Window points (origin top-left, y down) and frame points (pixels, origin bottom-left, y up),
// with the frame drawn at `shown` in the window.
Vec2 windowToFrame(Vec2 windowPoint, Rect shown, Size frame);
Vec2 frameToWindow(Vec2 framePoint, Rect shown, Size frame);

// What covers the game while something plays outside it, such as an ad.
struct Countdown {
    std::string title;
    double secondsLeft = 0;
    double seconds = 0;  // the whole length, for the progress bar
};

// Main thread only, except `pushClose`. One window at a time.
class WindowPresenter {
public:
    // Opens the display and a window for a frame of `frameSize` pixels, through the window
    // module; null, with `error` set, when there is no display or the module cannot be loaded.
    static std::unique_ptr<WindowPresenter> open(Size frameSize, const std::string& title,
                                                 std::string* error = nullptr);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    Size frameSize() const;
    // In window coordinates.
    Size windowSize() const;
    Rect frameInWindow() const;
    bool hasVsync() const;
    bool isMinimised() const;
    bool isClosed() const;

    // Takes the window's events: a left-button press, drag and release inside the frame become
    // touch 0 at world points; Escape and Backspace the back key; minimising and restoring the
    // director's lifecycle reports. False once the window has been closed.
    bool pumpEvents(Director& director, EventDispatcher& events);
    // Draws the running scene, and the countdown over it, and shows the frame (not while
    // minimised).
    void present(Director& director);
    // Absent: nothing covers the game.
    void setCountdown(std::optional<Countdown> countdown);
    // The countdown's texts are drawn in this font; without one only its bar shows.
    void setCountdownFont(const std::string& fontFile);
    // The last frame shown, at the frame's own size, as the player saw it.
    const Image& shownFrame() const;
    unsigned long framesShown() const;

    // Input as a player gives it, put into the window's event queue for the next `pumpEvents`
    // (scripts and tests). World points go through the director's view and the window scaling.
    void pushPress(const Director& director, Vec2 world);
    void pushMove(const Director& director, Vec2 world);
    void pushRelease(const Director& director, Vec2 world);
    void pushBackKey();
    void pushMinimise();
    void pushRestore();
    // The player closing the window; may be called from any thread.
    void pushClose();

private:
    struct State;
    explicit WindowPresenter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine
