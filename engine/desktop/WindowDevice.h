// WindowDevice: what the window module gives the engine, one desktop window that shows a frame
// and reports its input as plain events. Only virtual calls cross it, so the module needs
// nothing of the engine and the engine nothing of SDL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PixelSize {
    int width = 0;
    int height = 0;
};

struct WindowEvent {
    enum class Kind { Press, Move, Release, BackKey, Minimised, Restored, FocusLost, Closed };
    Kind kind = Kind::Closed;
    // In window points (origin top-left, y down), for presses, moves and releases.
    int x = 0;
    int y = 0;
};

struct WindowRequest {
    PixelSize frame;
    std::string title;
    // The window's size for a usable area of the screen (the engine's rule, windowSizeFor).
    PixelSize (*sizeFor)(PixelSize frame, PixelSize usable) = nullptr;
};

// Main thread only, except `push` of a close.
class WindowDevice {
public:
    virtual ~WindowDevice() = default;

    // In window points.
    virtual PixelSize windowSize() const = 0;
    // The pixels the window draws into: more than its points on a high-density screen.
    virtual PixelSize outputSize() const = 0;
    virtual bool hasVsync() const = 0;
    // Appends what the player did since the last call: left-button presses, drags and
    // releases, the back keys (Escape, Backspace, AC Back), minimising, restoring, the focus
    // lost, closing.
    virtual void takeEvents(std::vector<WindowEvent>& events) = 0;
    // Shows RGBA pixels (`width` x `height`, rows from the top) scaled into `target` of the
    // output, on black.
    virtual void show(const std::uint8_t* pixels, int width, int height, int targetX, int targetY, int targetWidth,
                      int targetHeight) = 0;
    // Puts an event into the window's queue for the next `takeEvents`, as the player would give it.
    virtual void push(const WindowEvent& event) = 0;
};

// The module's factory: a window for the request, or null with `error` set (no display, no
// window, no renderer).
using OpenWindowDevice = WindowDevice*(const WindowRequest& request, std::string* error);
inline constexpr const char* openWindowDeviceName = "tello_open_window_device";

}  // namespace engine
