// WindowPresenter.cpp: an SDL2 window over the offscreen software renderer. Each frame is
// drawn offscreen at the game's own pixel size, uploaded into a streaming texture and copied
// scaled into the window, so the game never sees the window's size.
#include "engine/render/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {

constexpr int touchId = 0;
constexpr Color4 countdownShade{0, 0, 0, 215};
constexpr Color4 barBack{255, 255, 255, 70};
constexpr Color4 barFill{255, 255, 255, 235};

int whole(float value) { return static_cast<int>(std::lround(value)); }

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

Label* makeLabel(const std::string& fontFile, float fontSize, float width) {
    Label* label = Label::create("", fontFile, fontSize, Size{width, 0}, HorizontalAlign::Center, VerticalAlign::Top);
    if (!label) return nullptr;
    label->retain();
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

void setText(Label& label, const std::string& text) {
    if (label.text() != text) label.setText(text);
}

}  // namespace

Rect fitInside(Size frame, Size area) {
    if (frame.width <= 0 || frame.height <= 0 || area.width <= 0 || area.height <= 0) return Rect{};
    float scale = std::min(area.width / frame.width, area.height / frame.height);
    Size size = frame * scale;
    return Rect{(area.width - size.width) * 0.5f, (area.height - size.height) * 0.5f, size.width, size.height};
}

Size windowSizeFor(Size frame, Size usable) {
    if (frame.width <= usable.width && frame.height <= usable.height) return frame;
    Rect fitted = fitInside(frame, usable);
    return Size{std::max(1.0f, std::floor(fitted.size.width)), std::max(1.0f, std::floor(fitted.size.height))};
}

Vec2 windowToFrame(Vec2 p, Rect shown, Size frame) {
    if (shown.size.width <= 0 || shown.size.height <= 0) return Vec2{};
    float x = (p.x - shown.minX()) * frame.width / shown.size.width;
    float yDown = (p.y - shown.minY()) * frame.height / shown.size.height;
    return Vec2{x, frame.height - yDown};
}

Vec2 frameToWindow(Vec2 p, Rect shown, Size frame) {
    if (frame.width <= 0 || frame.height <= 0) return Vec2{};
    return Vec2{shown.minX() + p.x * shown.size.width / frame.width,
                shown.minY() + (frame.height - p.y) * shown.size.height / frame.height};
}

struct WindowPresenter::State {
    Size frame;
    int width = 0, height = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 windowId = 0;
    std::unique_ptr<SoftwareRenderer> offscreen;
    Image shown;
    unsigned long framesShown = 0;
    bool vsync = false;
    bool minimised = false;
    bool closed = false;
    bool touching = false;
    Vec2 lastTouch;
    std::optional<Countdown> countdown;
    std::string fontFile;
    Label* title = nullptr;
    Label* seconds = nullptr;

    ~State() {
        if (title) title->release();
        if (seconds) seconds->release();
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        offscreen.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last part of SDL to close also frees what SDL keeps for the whole process.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    Rect frameInWindow() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return fitInside(frame, Size{static_cast<float>(w), static_cast<float>(h)});
    }

    bool ours(Uint32 id) const { return id == windowId || id == 0; }

    // A window point as a world point, kept inside the frame.
    Vec2 world(const Director& director, int x, int y) const {
        Vec2 p = windowToFrame(Vec2{static_cast<float>(x), static_cast<float>(y)}, frameInWindow(), frame);
        p.x = std::clamp(p.x, 0.0f, frame.width);
        p.y = std::clamp(p.y, 0.0f, frame.height);
        return director.frameToDesign(p);
    }

    void endTouch(EventDispatcher& events, TouchPhase phase, Vec2 at) {
        if (!touching) return;
        touching = false;
        events.postTouch(phase, touchId, at);
    }

    void toBackground(Director& director, EventDispatcher& events) {
        if (minimised) return;
        minimised = true;
        endTouch(events, TouchPhase::Cancelled, lastTouch);
        director.enterBackground();
    }

    void toForeground(Director& director) {
        if (!minimised) return;
        minimised = false;
        director.enterForeground();
    }

    void windowEvent(const SDL_WindowEvent& e, Director& director, EventDispatcher& events) {
        if (e.windowID != windowId) return;
        switch (e.event) {
            case SDL_WINDOWEVENT_CLOSE:
                closed = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                toBackground(director, events);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                toForeground(director);
                break;
            // A release outside a window that lost the focus may never arrive.
            case SDL_WINDOWEVENT_FOCUS_LOST:
                endTouch(events, TouchPhase::Cancelled, lastTouch);
                break;
            default:
                break;
        }
    }

    void drawCountdown() {
        const Countdown& c = *countdown;
        const float w = frame.width, h = frame.height;
        const Transform pixels = Transform::identity();
        offscreen->fillRect(Rect{0, 0, w, h}, pixels, countdownShade);
        double left = std::max(0.0, c.secondsLeft);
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
            title->visit(*offscreen, pixels, 255);
        }
        if (seconds) {
            setText(*seconds, std::to_string(static_cast<long>(std::ceil(left))));
            seconds->setPosition(w * 0.5f, h * 0.52f);
            seconds->visit(*offscreen, pixels, 255);
        }
    }

    void push(SDL_Event& event) { SDL_PushEvent(&event); }

    void pushMouse(const Director& director, Uint32 type, Vec2 world) {
        const Vec2 origin = director.visibleOrigin();
        const float scale = director.contentScale();
        Vec2 framePoint{(world.x - origin.x) * scale, (world.y - origin.y) * scale};
        Vec2 p = frameToWindow(framePoint, frameInWindow(), frame);
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = windowId;
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = whole(p.x);
            event.motion.y = whole(p.y);
        } else {
            event.button.windowID = windowId;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = whole(p.x);
            event.button.y = whole(p.y);
        }
        push(event);
    }

    void pushWindowEvent(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = static_cast<Uint8>(what);
        push(event);
    }
};

std::unique_ptr<WindowPresenter> WindowPresenter::open(Size frameSize, const std::string& title, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<WindowPresenter>();
    };
    const int width = whole(frameSize.width), height = whole(frameSize.height);
    if (width <= 0 || height <= 0) return fail("the frame has no pixels");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    // Without a display SDL may fall back to a driver that shows nothing: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("no display (video driver ") + (driver ? driver : "none") + ")");
    }
    // From here the state's clean-up also closes the video subsystem again.
    auto state = std::make_unique<State>();
    state->frame = Size{static_cast<float>(width), static_cast<float>(height)};
    state->width = width;
    state->height = height;

    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        if (SDL_GetDisplayBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, width, height};
    }
    Size area{static_cast<float>(usable.w), static_cast<float>(usable.h)};
    Size size = windowSizeFor(state->frame, area);
    state->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, whole(size.width),
                                     whole(size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->window) return fail(SDL_GetError());
    // The usable area holds the window's decorations too, where the window manager says how large they are.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(state->window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
        Size inner = windowSizeFor(state->frame, Size{area.width - static_cast<float>(left + right),
                                                      area.height - static_cast<float>(top + bottom)});
        if (!(inner == size)) SDL_SetWindowSize(state->window, whole(inner.width), whole(inner.height));
    }
    state->windowId = SDL_GetWindowID(state->window);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!state->renderer) state->renderer = SDL_CreateRenderer(state->window, -1, 0);
    if (!state->renderer) state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
    if (!state->renderer) return fail(SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(state->renderer, &info) == 0) state->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    state->texture =
        SDL_CreateTexture(state->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!state->texture) return fail(SDL_GetError());
    state->offscreen = std::make_unique<SoftwareRenderer>(width, height);
    if (!state->offscreen->valid()) return fail("the offscreen frame cannot be made");

    SDL_SetRenderDrawColor(state->renderer, 0, 0, 0, 255);
    SDL_RenderClear(state->renderer);
    SDL_RenderPresent(state->renderer);
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(std::move(state)));
}

WindowPresenter::WindowPresenter(std::unique_ptr<State> state) : state_(std::move(state)) {}
WindowPresenter::~WindowPresenter() = default;

Size WindowPresenter::frameSize() const { return state_->frame; }

Size WindowPresenter::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(state_->window, &w, &h);
    return Size{static_cast<float>(w), static_cast<float>(h)};
}

Rect WindowPresenter::frameInWindow() const { return state_->frameInWindow(); }
bool WindowPresenter::hasVsync() const { return state_->vsync; }
bool WindowPresenter::isMinimised() const { return state_->minimised; }
bool WindowPresenter::isClosed() const { return state_->closed; }
const Image& WindowPresenter::shownFrame() const { return state_->shown; }
unsigned long WindowPresenter::framesShown() const { return state_->framesShown; }

bool WindowPresenter::pumpEvents(Director& director, EventDispatcher& events) {
    State& s = *state_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                s.closed = true;
                break;
            case SDL_WINDOWEVENT:
                s.windowEvent(e.window, director, events);
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (e.button.button != SDL_BUTTON_LEFT || !s.ours(e.button.windowID) || s.touching) break;
                // A press on the bars beside the frame touches nothing.
                Rect shown = s.frameInWindow();
                if (!shown.contains(Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)})) break;
                s.touching = true;
                s.lastTouch = s.world(director, e.button.x, e.button.y);
                events.postTouch(TouchPhase::Began, touchId, s.lastTouch);
                break;
            }
            case SDL_MOUSEMOTION:
                if (!s.touching || !s.ours(e.motion.windowID)) break;
                s.lastTouch = s.world(director, e.motion.x, e.motion.y);
                events.postTouch(TouchPhase::Moved, touchId, s.lastTouch);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !s.ours(e.button.windowID)) break;
                s.endTouch(events, TouchPhase::Ended, s.world(director, e.button.x, e.button.y));
                break;
            case SDL_KEYUP:
                if (s.ours(e.key.windowID) && isBackKey(e.key.keysym.sym)) events.postKeyReleased(keys::back);
                break;
            default:
                break;
        }
    }
    return !s.closed;
}

void WindowPresenter::present(Director& director) {
    State& s = *state_;
    if (s.minimised || s.closed) return;
    s.offscreen->beginFrame(Color4{0, 0, 0, 255});
    director.drawScene(*s.offscreen);
    if (s.countdown) s.drawCountdown();
    s.offscreen->endFrame();
    s.shown = s.offscreen->readPixels();
    if (s.shown.empty()) return;
    SDL_UpdateTexture(s.texture, nullptr, s.shown.pixels.data(), s.width * 4);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    // The renderer's output may have more pixels than the window has points (high density).
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    Rect place = fitInside(s.frame, Size{static_cast<float>(w), static_cast<float>(h)});
    SDL_Rect target{whole(place.minX()), whole(place.minY()), whole(place.size.width), whole(place.size.height)};
    SDL_RenderCopy(s.renderer, s.texture, nullptr, &target);
    SDL_RenderPresent(s.renderer);
    ++s.framesShown;
}

void WindowPresenter::setCountdown(std::optional<Countdown> countdown) { state_->countdown = std::move(countdown); }

void WindowPresenter::setCountdownFont(const std::string& fontFile) {
    State& s = *state_;
    if (fontFile == s.fontFile) return;
    s.fontFile = fontFile;
    for (Label** label : {&s.title, &s.seconds}) {
        if (*label) (*label)->release();
        *label = nullptr;
    }
}

void WindowPresenter::pushPress(const Director& director, Vec2 world) {
    state_->pushMouse(director, SDL_MOUSEBUTTONDOWN, world);
}
void WindowPresenter::pushMove(const Director& director, Vec2 world) {
    state_->pushMouse(director, SDL_MOUSEMOTION, world);
}
void WindowPresenter::pushRelease(const Director& director, Vec2 world) {
    state_->pushMouse(director, SDL_MOUSEBUTTONUP, world);
}

void WindowPresenter::pushBackKey() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = state_->windowId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        event.key.keysym.sym = SDLK_ESCAPE;
        state_->push(event);
    }
}

void WindowPresenter::pushMinimise() { state_->pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); }
void WindowPresenter::pushRestore() { state_->pushWindowEvent(SDL_WINDOWEVENT_RESTORED); }
void WindowPresenter::pushClose() { state_->pushWindowEvent(SDL_WINDOWEVENT_CLOSE); }

}  // namespace engine
