// WindowPresenter.cpp: the window module's window over the offscreen software renderer. Each
// frame is drawn offscreen at the game's own pixel size and shown scaled in the window, so the
// game never sees the window's size; the window's events become touches, keys and lifecycle.
#include "engine/render/WindowPresenter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/desktop/WindowDevice.h"
#include "engine/desktop/WindowModule.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {

// The mouse is the only finger, so each touch posted from here carries this one id, and
// `State::touching` keeps at most one such touch open at a time.
constexpr int touchId = 0;
constexpr Color4 countdownShade{0, 0, 0, 215};
constexpr Color4 barBack{255, 255, 255, 70};
constexpr Color4 barFill{255, 255, 255, 235};

// Rounds to the nearest integer, with halves going away from zero: 2.5 gives 3 and -2.5 gives -3.
int whole(float value) { return static_cast<int>(std::lround(value)); }

// The label is retained for the caller, which must release it; `~State` and `setCountdownFont` do
// so. On null the caller's pointer stays null, so the next countdown frame tries again.
Label* makeLabel(const std::string& fontFile, float fontSize, float width) {
    Label* label = Label::create("", fontFile, fontSize, Size{width, 0}, HorizontalAlign::Center, VerticalAlign::Top);
    if (!label) return nullptr;
    label->retain();
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

// Called for each countdown frame, while the text changes about once a second, so an unchanged
// text is left alone.
void setText(Label& label, const std::string& text) {
    if (label.text() != text) label.setText(text);
}

}  // namespace

// The smaller of the two ratios is the scale at which both sides fit. A 720x1280 frame in a
// 1000x640 area gets min(1.39, 0.5) = 0.5, so it is 360x640 at x = 320, y = 0. A side of zero or
// less on either size gives an empty rectangle.
Rect fitInside(Size frame, Size area) {
    if (frame.width <= 0 || frame.height <= 0 || area.width <= 0 || area.height <= 0) return Rect{};
    float scale = std::min(area.width / frame.width, area.height / frame.height);
    Size size = frame * scale;
    return Rect{(area.width - size.width) * 0.5f, (area.height - size.height) * 0.5f, size.width, size.height};
}

Size windowSizeFor(Size frame, Size usable) {
    if (frame.width <= usable.width && frame.height <= usable.height) return frame;
    Rect fitted = fitInside(frame, usable);
    // Rounding down keeps the window within the usable area, and the floor of 1 keeps a very thin
    // frame from losing a side. 720x1280 in 1920x1000 scales to 562.5x1000 and becomes 562x1000.
    return Size{std::max(1.0f, std::floor(fitted.size.width)), std::max(1.0f, std::floor(fitted.size.height))};
}

// Takes off the bar's offset, scales, then flips y. With a 720x1280 frame shown as 360x640 at
// (320, 0), window point (500, 160) gives x = 180 * 2 = 360 and yDown = 320, so y = 960. The
// result is not clamped: a point on the bars lands outside the frame.
Vec2 windowToFrame(Vec2 p, Rect shown, Size frame) {
    if (shown.size.width <= 0 || shown.size.height <= 0) return Vec2{};
    float x = (p.x - shown.minX()) * frame.width / shown.size.width;
    float yDown = (p.y - shown.minY()) * frame.height / shown.size.height;
    return Vec2{x, frame.height - yDown};
}

// The inverse of `windowToFrame`: in the same layout (360, 960) goes back to (500, 160).
Vec2 frameToWindow(Vec2 p, Rect shown, Size frame) {
    if (frame.width <= 0 || frame.height <= 0) return Vec2{};
    return Vec2{shown.minX() + p.x * shown.size.width / frame.width,
                shown.minY() + (frame.height - p.y) * shown.size.height / frame.height};
}

struct WindowPresenter::State {
    Size frame;
    int width = 0, height = 0;
    std::unique_ptr<WindowDevice> device;
    std::vector<WindowEvent> events;
    std::unique_ptr<SoftwareRenderer> offscreen;
    // Holds the last pixels read back by `present`, and is empty until the first one.
    Image shown;
    unsigned long framesShown = 0;
    bool minimised = false;
    bool closed = false;
    bool touching = false;
    // World point of the latest press or drag; a cancelled touch ends here, since its cause brings
    // no pointer position.
    Vec2 lastTouch;
    std::optional<Countdown> countdown;
    std::string fontFile;
    // Both labels are created on the first countdown frame that has a font, and each non-null
    // pointer owns one reference.
    Label* title = nullptr;
    Label* seconds = nullptr;

    ~State() {
        if (title) title->release();
        if (seconds) seconds->release();
    }

    Size windowSize() const {
        PixelSize size = device->windowSize();
        return Size{static_cast<float>(size.width), static_cast<float>(size.height)};
    }

    // Worked out anew from the device's current size on each call, so pointer mapping follows a
    // resized window.
    Rect frameInWindow() const { return fitInside(frame, windowSize()); }

    // A window point as a world point, kept inside the frame.
    Vec2 world(const Director& director, int x, int y) const {
        Vec2 p = windowToFrame(Vec2{static_cast<float>(x), static_cast<float>(y)}, frameInWindow(), frame);
        // A drag may leave the frame while the button is held, so the touch slides along the
        // frame's edge instead of going beyond it.
        p.x = std::clamp(p.x, 0.0f, frame.width);
        p.y = std::clamp(p.y, 0.0f, frame.height);
        return director.frameToDesign(p);
    }

    // Ends the touch at most once: after a cancel, the button's later release finds `touching`
    // false and posts nothing.
    void endTouch(EventDispatcher& dispatcher, TouchPhase phase, Vec2 at) {
        if (!touching) return;
        touching = false;
        dispatcher.postTouch(phase, touchId, at);
    }

    void toBackground(Director& director, EventDispatcher& dispatcher) {
        if (minimised) return;
        minimised = true;
        // The open touch is cancelled before the director is told, so the game is not left in the
        // background with a finger down.
        endTouch(dispatcher, TouchPhase::Cancelled, lastTouch);
        director.enterBackground();
    }

    // Does nothing unless minimised, so each `enterForeground` from here answers an earlier
    // `enterBackground`.
    void toForeground(Director& director) {
        if (!minimised) return;
        minimised = false;
        director.enterForeground();
    }

    void take(const WindowEvent& e, Director& director, EventDispatcher& dispatcher) {
        switch (e.kind) {
            case WindowEvent::Kind::Closed:
                // Only marks the window closed; `pumpEvents` reports it after the rest of the
                // batch has been handled.
                closed = true;
                break;
            case WindowEvent::Kind::Minimised:
                toBackground(director, dispatcher);
                break;
            case WindowEvent::Kind::Restored:
                toForeground(director);
                break;
            // A release outside a window that lost the focus may never arrive.
            case WindowEvent::Kind::FocusLost:
                endTouch(dispatcher, TouchPhase::Cancelled, lastTouch);
                break;
            case WindowEvent::Kind::Press:
                // A press on the bars beside the frame touches nothing.
                if (touching || !frameInWindow().contains(Vec2{static_cast<float>(e.x), static_cast<float>(e.y)}))
                    break;
                touching = true;
                lastTouch = world(director, e.x, e.y);
                dispatcher.postTouch(TouchPhase::Began, touchId, lastTouch);
                break;
            case WindowEvent::Kind::Move:
                if (!touching) break;
                lastTouch = world(director, e.x, e.y);
                dispatcher.postTouch(TouchPhase::Moved, touchId, lastTouch);
                break;
            case WindowEvent::Kind::Release:
                endTouch(dispatcher, TouchPhase::Ended, world(director, e.x, e.y));
                break;
            case WindowEvent::Kind::BackKey:
                dispatcher.postKeyReleased(keys::back);
                break;
        }
    }

    // Must run between `beginFrame` and `endFrame`, after the scene, so that it lies on top. It
    // works in frame pixels with an identity transform, so the layout depends on the frame's size
    // and not on the director's view.
    void drawCountdown() {
        const Countdown& c = *countdown;
        const float w = frame.width, h = frame.height;
        const Transform pixels = Transform::identity();
        offscreen->fillRect(Rect{0, 0, w, h}, pixels, countdownShade);
        double left = std::max(0.0, c.secondsLeft);
        // The total is never less than what is left, so the filled share stays within 0 to 1. With
        // 3 of 5 seconds left the bar is 0.6 full; with a length of 0 and 3 left it is full; with
        // both at 0 it is empty.
        double total = std::max(c.seconds, left);
        Rect bar{w * 0.2f, h * 0.42f, w * 0.6f, std::max(4.0f, h / 90)};
        offscreen->fillRect(bar, pixels, barBack);
        bar.size.width *= total > 0 ? static_cast<float>(left / total) : 0.0f;
        offscreen->fillRect(bar, pixels, barFill);
        if (fontFile.empty()) return;
        if (!title) title = makeLabel(fontFile, h / 28, w * 0.9f);
        if (!seconds) seconds = makeLabel(fontFile, h / 8, w * 0.9f);
        if (title) {
            setText(*title, c.title);
            title->setPosition(w * 0.5f, h * 0.62f);
            // The drawing is carried out only at `endFrame`, and the label kept in `State`
            // outlives it.
            title->visit(*offscreen, pixels, 255);
        }
        if (seconds) {
            // Rounding up shows 3 for 2.1 seconds left, and 0 only when no time remains.
            setText(*seconds, std::to_string(static_cast<long>(std::ceil(left))));
            seconds->setPosition(w * 0.5f, h * 0.52f);
            seconds->visit(*offscreen, pixels, 255);
        }
    }

    // Runs the pointer mapping backwards: world to frame pixels by the director's origin and
    // scale, then to window points. The point is not clamped, so a press outside the frame is
    // ignored as a real one would be. Rounding to whole window points means the touch may come
    // back slightly off the given position.
    void pushPointer(const Director& director, WindowEvent::Kind kind, Vec2 world) {
        const Vec2 origin = director.visibleOrigin();
        const float scale = director.contentScale();
        Vec2 framePoint{(world.x - origin.x) * scale, (world.y - origin.y) * scale};
        Vec2 p = frameToWindow(framePoint, frameInWindow(), frame);
        device->push(WindowEvent{kind, whole(p.x), whole(p.y)});
    }
};

// Each failure returns null after filling `error` if one was given; whatever was already made is
// freed by its owner.
std::unique_ptr<WindowPresenter> WindowPresenter::open(Size frameSize, const std::string& title, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<WindowPresenter>();
    };
    const int width = whole(frameSize.width), height = whole(frameSize.height);
    if (width <= 0 || height <= 0) return fail("the frame has no pixels");
    std::string problem;
    // The factory's result is untyped here, so the name asked for and the `OpenWindowDevice` type
    // must belong together.
    auto openDevice = reinterpret_cast<OpenWindowDevice*>(windowModuleFactory(openWindowDeviceName, &problem));
    if (!openDevice) return fail(problem);
    WindowRequest request;
    request.frame = PixelSize{width, height};
    request.title = title;
    // Lets the device choose the window's size once it knows the usable area; it captures nothing,
    // so it depends on no local of this function.
    request.sizeFor = [](PixelSize frame, PixelSize usable) {
        Size size = windowSizeFor(Size{static_cast<float>(frame.width), static_cast<float>(frame.height)},
                                  Size{static_cast<float>(usable.width), static_cast<float>(usable.height)});
        return PixelSize{whole(size.width), whole(size.height)};
    };
    auto state = std::make_unique<State>();
    state->device.reset(openDevice(request, &problem));
    if (!state->device) return fail(problem);
    // The rounded size is stored, not the requested one, so that the scaling agrees with the
    // pixels of the offscreen frame.
    state->frame = Size{static_cast<float>(width), static_cast<float>(height)};
    state->width = width;
    state->height = height;
    state->offscreen = std::make_unique<SoftwareRenderer>(width, height);
    if (!state->offscreen->valid()) return fail("the offscreen frame cannot be made");
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(std::move(state)));
}

WindowPresenter::WindowPresenter(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying `state_` needs the complete `State`.
WindowPresenter::~WindowPresenter() = default;

Size WindowPresenter::frameSize() const { return state_->frame; }
Size WindowPresenter::windowSize() const { return state_->windowSize(); }
Rect WindowPresenter::frameInWindow() const { return state_->frameInWindow(); }
bool WindowPresenter::hasVsync() const { return state_->device->hasVsync(); }
bool WindowPresenter::isMinimised() const { return state_->minimised; }
bool WindowPresenter::isClosed() const { return state_->closed; }
const Image& WindowPresenter::shownFrame() const { return state_->shown; }
unsigned long WindowPresenter::framesShown() const { return state_->framesShown; }

bool WindowPresenter::pumpEvents(Director& director, EventDispatcher& events) {
    State& s = *state_;
    // The vector is reused from call to call, so old events must go first or they would be handled
    // again.
    s.events.clear();
    s.device->takeEvents(s.events);
    for (const WindowEvent& e : s.events) s.take(e, director, events);
    return !s.closed;
}

void WindowPresenter::present(Director& director) {
    State& s = *state_;
    if (s.minimised || s.closed) return;
    // Cleared to opaque black, so parts the scene leaves undrawn show as black.
    s.offscreen->beginFrame(Color4{0, 0, 0, 255});
    director.drawScene(*s.offscreen);
    if (s.countdown) s.drawCountdown();
    s.offscreen->endFrame();
    // Read only after `endFrame`, which is when the drawings reach the pixels. An empty result is
    // neither shown nor counted.
    s.shown = s.offscreen->readPixels();
    if (s.shown.empty()) return;
    // The window's output may have more pixels than the window has points (high density).
    PixelSize output = s.device->outputSize();
    // Fitted to output pixels here, while pointer events use window points. A 360x640 window with
    // a 720x1280 output shows a 720x1280 frame pixel for pixel.
    Rect place = fitInside(s.frame, Size{static_cast<float>(output.width), static_cast<float>(output.height)});
    s.device->show(s.shown.pixels.data(), s.width, s.height, whole(place.minX()), whole(place.minY()),
                   whole(place.size.width), whole(place.size.height));
    ++s.framesShown;
}

void WindowPresenter::setCountdown(std::optional<Countdown> countdown) { state_->countdown = std::move(countdown); }

// A label keeps the font it was made with, so a new font drops both and the next countdown frame
// makes them again. Setting the same font keeps them.
void WindowPresenter::setCountdownFont(const std::string& fontFile) {
    State& s = *state_;
    if (fontFile == s.fontFile) return;
    s.fontFile = fontFile;
    for (Label** label : {&s.title, &s.seconds}) {
        if (*label) (*label)->release();
        *label = nullptr;
    }
}

// The pushed event waits in the device's queue and takes the same path through `take` as a real
// one, so nothing reaches the game before the next `pumpEvents`.
void WindowPresenter::pushPress(const Director& director, Vec2 world) {
    state_->pushPointer(director, WindowEvent::Kind::Press, world);
}
void WindowPresenter::pushMove(const Director& director, Vec2 world) {
    state_->pushPointer(director, WindowEvent::Kind::Move, world);
}
void WindowPresenter::pushRelease(const Director& director, Vec2 world) {
    state_->pushPointer(director, WindowEvent::Kind::Release, world);
}

void WindowPresenter::pushBackKey() { state_->device->push(WindowEvent{WindowEvent::Kind::BackKey}); }
void WindowPresenter::pushMinimise() { state_->device->push(WindowEvent{WindowEvent::Kind::Minimised}); }
void WindowPresenter::pushRestore() { state_->device->push(WindowEvent{WindowEvent::Kind::Restored}); }
// Touches only the device's queue; `closed` itself is set later, by the thread that calls
// `pumpEvents`.
void WindowPresenter::pushClose() { state_->device->push(WindowEvent{WindowEvent::Kind::Closed}); }

}  // namespace engine
