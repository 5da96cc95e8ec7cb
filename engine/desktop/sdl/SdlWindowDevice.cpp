// SdlWindowDevice.cpp: the desktop window through SDL2, a streaming texture of the frame's own
// size copied scaled into the window, and SDL's events told as the engine's window events.
#include <SDL.h>

#include <memory>
#include <type_traits>

#include "engine/desktop/WindowDevice.h"

namespace engine {
namespace {

// Shows finished frames in one resizable window and turns SDL's event queue into the engine's
// window events. The factory at the end opens the video subsystem, refuses drivers that show
// nothing, and hands over a device only once its open() has made window, renderer and texture in
// that order. After that each frame is uploaded to the texture and drawn scaled, while
// takeEvents() drains the queue. Events given to push() enter that same queue, so they are
// translated by the same code as real input.
bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK; }

class SdlWindowDevice final : public WindowDevice {
public:
    ~SdlWindowDevice() override {
        // Torn down in the reverse order of making. Each part is tested because open() may have
        // failed halfway.
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last part of SDL to close also frees what SDL keeps for the whole process.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    // False, with `error` set, when a part cannot be made; the video subsystem is open on entry
    // and closed again by the destructor.
    bool open(const WindowRequest& request, std::string* error) {
        auto fail = [&] {
            if (error) *error = SDL_GetError();
            return false;
        };
        const PixelSize frame = request.frame;
        SDL_Rect usable{};
        // A display that reports no usable area falls back to its full bounds, and failing that to
        // the frame's own size, so sizeFor() still gets an area to fit.
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
            if (SDL_GetDisplayBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, frame.width, frame.height};
        }
        PixelSize size = request.sizeFor(frame, PixelSize{usable.w, usable.h});
        window_ = SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                   size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return fail();
        // The usable area holds the window's decorations too, where the window manager says how
        // large they are.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
            // With 1920 x 1040 usable and a title bar of 30, the frame is fitted again into 1920 x
            // 1010. Borders can be measured only once the window exists, hence the second fitting.
            PixelSize inner = request.sizeFor(frame, PixelSize{usable.w - left - right, usable.h - top - bottom});
            if (inner.width != size.width || inner.height != size.height)
                SDL_SetWindowSize(window_, inner.width, inner.height);
        }
        windowId_ = SDL_GetWindowID(window_);

        // SDL reads this hint when a texture is created, so it must be set before the one below;
        // later it would not change that texture's scaling.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        // Tried from best to plainest: a renderer with vsync, then whatever renderer SDL picks,
        // then the software one.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return fail();
        SDL_RendererInfo info{};
        // Read back from the renderer made, since the later attempts do not ask for vsync. It
        // stays false when the renderer cannot tell.
        if (SDL_GetRendererInfo(renderer_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                     frame.height);
        if (!texture_) return fail();
        // The window is black until the first show(), instead of holding undefined content.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return true;
    }

    PixelSize windowSize() const override {
        PixelSize size;
        SDL_GetWindowSize(window_, &size.width, &size.height);
        return size;
    }

    // In pixels, while windowSize() and the mouse positions are in window units. On a high-density
    // display an 800 x 600 window may have a 1600 x 1200 output, where a click at (400, 300) lies
    // at output pixel (800, 600).
    PixelSize outputSize() const override {
        PixelSize size;
        SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
        return size;
    }

    bool hasVsync() const override { return vsync_; }

    // Empties SDL's queue and appends to `events` without clearing it, so what the caller left
    // there stays in front.
    void takeEvents(std::vector<WindowEvent>& events) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    // When the last window is closed SDL may send its close event and then
                    // SDL_QUIT, so one closing can give two Closed events.
                    events.push_back({WindowEvent::Kind::Closed});
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.windowID == windowId_) windowEvent(e.window.event, events);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button != SDL_BUTTON_LEFT || !ours(e.button.windowID)) break;
                    events.push_back(
                        {e.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Kind::Press : WindowEvent::Kind::Release,
                         e.button.x, e.button.y});
                    break;
                case SDL_MOUSEMOTION:
                    if (ours(e.motion.windowID)) events.push_back({WindowEvent::Kind::Move, e.motion.x, e.motion.y});
                    break;
                // Told on release, so a held key, which repeats only its key-down, gives a single
                // BackKey.
                case SDL_KEYUP:
                    if (ours(e.key.windowID) && isBackKey(e.key.keysym.sym))
                        events.push_back({WindowEvent::Kind::BackKey});
                    break;
                default:
                    break;
            }
        }
    }

    void show(const std::uint8_t* pixels, int width, int height, int targetX, int targetY, int targetWidth,
              int targetHeight) override {
        // The null rectangle replaces the whole texture, so `pixels` must cover the frame size
        // given to open(). Rows follow each other without padding, four bytes a pixel: 320 wide
        // makes a pitch of 1280.
        SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Clearing paints the bars the target leaves free, and is needed every time because the
        // back buffer's content is undefined after a present.
        SDL_RenderClear(renderer_);
        SDL_Rect target{targetX, targetY, targetWidth, targetHeight};
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }

    // Only queues the event; it is told at the next takeEvents(). The window's id is filled in so
    // that the checks there let it through.
    void push(const WindowEvent& what) override {
        switch (what.kind) {
            case WindowEvent::Kind::Press:
            case WindowEvent::Kind::Release: {
                SDL_Event event{};
                event.type = what.kind == WindowEvent::Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                event.button.windowID = windowId_;
                event.button.button = SDL_BUTTON_LEFT;
                event.button.state = event.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                event.button.clicks = 1;
                event.button.x = what.x;
                event.button.y = what.y;
                SDL_PushEvent(&event);
                break;
            }
            case WindowEvent::Kind::Move: {
                SDL_Event event{};
                event.type = SDL_MOUSEMOTION;
                event.motion.windowID = windowId_;
                event.motion.state = SDL_BUTTON_LMASK;
                event.motion.x = what.x;
                event.motion.y = what.y;
                SDL_PushEvent(&event);
                break;
            }
            case WindowEvent::Kind::BackKey:
                // Both halves are queued as a real key press would be, yet takeEvents() answers
                // only the release, so one BackKey pushed comes out as one.
                for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                    SDL_Event event{};
                    event.type = type;
                    event.key.windowID = windowId_;
                    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                    event.key.keysym.sym = SDLK_ESCAPE;
                    SDL_PushEvent(&event);
                }
                break;
            case WindowEvent::Kind::Minimised:
                pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
                break;
            case WindowEvent::Kind::Restored:
                pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
                break;
            case WindowEvent::Kind::FocusLost:
                pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
                break;
            case WindowEvent::Kind::Closed:
                pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
                break;
        }
    }

private:
    // Window ids start at 1; SDL puts 0 in input events that it ties to no window, and those are
    // taken as meant for this one.
    bool ours(Uint32 id) const { return id == windowId_ || id == 0; }

    static void windowEvent(Uint8 event, std::vector<WindowEvent>& events) {
        switch (event) {
            case SDL_WINDOWEVENT_CLOSE:
                events.push_back({WindowEvent::Kind::Closed});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                events.push_back({WindowEvent::Kind::Minimised});
                break;
            // Being maximised or shown also means the window can be seen again, so all three end a
            // Minimised state.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                events.push_back({WindowEvent::Kind::Restored});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                events.push_back({WindowEvent::Kind::FocusLost});
                break;
            default:
                break;
        }
    }

    void pushWindowEvent(SDL_WindowEventID what) const {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId_;
        event.window.event = static_cast<Uint8>(what);
        SDL_PushEvent(&event);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 windowId_ = 0;
    bool vsync_ = false;
};

}  // namespace
}  // namespace engine

extern "C" __attribute__((visibility("default"))) engine::WindowDevice* tello_open_window_device(
    const engine::WindowRequest& request, std::string* error) {
    auto fail = [&](const std::string& why) -> engine::WindowDevice* {
        if (error) *error = why;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
    // Without a display SDL may fall back to a driver that shows nothing: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The subsystem did open here, so it is closed again by hand: no device exists yet whose
    // destructor would do it.
    if (!driver || std::string(driver) == "offscreen" || std::string(driver) == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail(std::string("no display (video driver ") + (driver ? driver : "none") + ")");
    }
    // From here the device's destructor also closes the video subsystem again.
    auto device = std::make_unique<engine::SdlWindowDevice>();
    // On failure open() has already written `error`, and the unique_ptr destroys the half-made
    // device on return.
    if (!device->open(request, error)) return nullptr;
    return device.release();
}
static_assert(std::is_same_v<decltype(tello_open_window_device), engine::OpenWindowDevice>);
