// SoftwareRenderer: a canvas over an offscreen RGBA frame, drawn on the CPU with no window or
// display, for headless runs, screenshots and render targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/render/Canvas.h"
#include "engine/services/Image.h"

namespace engine {

// Each frame is drawn between `beginFrame` and `endFrame`: the drawings are carried out at
// `endFrame` (those hidden under a later opaque drawing are dropped), so the pictures drawn must
// live until then; the cache of prepared pictures is trimmed there too, so a renderer attached
// to the director needs both around every frame.
class SoftwareRenderer : public Canvas {
public:
    // A frame of `width` x `height` pixels; `valid()` is false when it could not be made.
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer() override;
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    bool valid() const;

    // The threads that carry out a frame's drawings, each a band of its rows, the calling one
    // included: a few for a frame of full-screen size, 1 (the calling thread alone) for a
    // small one. The pixels are the same whatever the number.
    void setDrawingThreads(int threads);
    int drawingThreads() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // Starts a frame: no clip, every pixel set to `clearColor`.
    void beginFrame(Color4 clearColor);
    // Carries out the frame's drawings and forgets pictures that were not drawn for a while.
    void endFrame();
    // The frame as it stands, rows from the top, with straight (not premultiplied) colour, so
    // translucent parts of a frame cleared to transparency read back as they were drawn.
    Image readPixels();

    void drawImage(const Image& image, Rect source, Rect destination, const Transform& world, Color3 tint,
                   std::uint8_t opacity, bool flipX, DrawProgram program) override;
    void fillRect(Rect rect, const Transform& world, Color4 color) override;
    void pushClip(Rect worldRect) override;
    void popClip() override;

    // Pictures with copies prepared at their drawn sizes and colours, kept for the next frames,
    // and the bytes of pixels those copies hold.
    std::size_t cachedTextureCount() const;
    std::size_t cachedBytes() const;
    // Drawings the last frame carried out: those hidden under a later opaque one are not (the
    // clear counts as one).
    std::size_t drawingsLastFrame() const;
    // A picture not drawn for this many frames is dropped from the cache.
    static constexpr unsigned long keepUnusedFrames = 60;

private:
    struct State;
    std::unique_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
