// Screenshot.cpp: offscreen drawing of the scene and PNG files.
#include "engine/render/Screenshot.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Director.h"

namespace engine {

namespace {

// Passes drawing on with an extra transform in front, to shoot a frame at another size.
class ScaledCanvas : public Canvas {
public:
    ScaledCanvas(Canvas& target, Transform scale) : target_(target), scale_(scale) {}

    void drawImage(const Image& image, Rect source, Rect destination, const Transform& world, Color3 tint,
                   std::uint8_t opacity, bool flipX, DrawProgram program) override {
        // The scale multiplies from the left, so a point goes through the node's own transform
        // first and the enlargement last, moving positions and sizes alike.
        target_.drawImage(image, source, destination, scale_ * world, tint, opacity, flipX, program);
    }
    void fillRect(Rect rect, const Transform& world, Color4 color) override {
        target_.fillRect(rect, scale_ * world, color);
    }
    // A clip comes without a transform, already in world coordinates, so the rectangle itself is
    // scaled to keep matching the drawings.
    void pushClip(Rect worldRect) override { target_.pushClip(scale_.apply(worldRect)); }
    void popClip() override { target_.popClip(); }

private:
    Canvas& target_;
    Transform scale_;
};

}  // namespace

Image renderScene(Director& director, Size frameSize) {
    // Sizes are rounded to whole pixels, 719.6 becoming 720; a side that is zero, negative or
    // above 16384 leaves the renderer invalid.
    SoftwareRenderer renderer(static_cast<int>(std::lround(frameSize.width)),
                              static_cast<int>(std::lround(frameSize.height)));
    if (!renderer.valid()) return {};
    renderer.beginFrame(Color4{0, 0, 0, 255});
    Size own = director.frameSize();
    // Compared with the rounded size actually made. A director without a positive size also goes
    // unscaled, which keeps the divisions below from dividing by zero.
    if (own == Size{static_cast<float>(renderer.width()), static_cast<float>(renderer.height())} || own.width <= 0 ||
        own.height <= 0) {
        director.drawScene(renderer);
    } else {
        // Each axis has its own factor: 960 x 640 into 1920 x 960 gives 2 and 1.5, stretching the
        // picture.
        ScaledCanvas scaled(renderer, Transform::scaling(static_cast<float>(renderer.width()) / own.width,
                                                         static_cast<float>(renderer.height()) / own.height));
        director.drawScene(scaled);
    }
    // Drawings were only collected so far, with pointers to their pictures, which must live until
    // this call carries them out.
    renderer.endFrame();
    return renderer.readPixels();
}

bool savePng(const Image& image, const std::string& path) {
    std::vector<std::uint8_t> png = encodePng(image);
    if (png.empty()) {
        log("Picture cannot be encoded: %s", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        log("Picture cannot be written: %s", path.c_str());
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes buffered bytes, so a full disk may show only now; the stream is therefore
    // tested afterwards.
    out.close();
    if (out) return true;
    // A torn file is worse than none.
    std::remove(path.c_str());
    log("Picture cannot be written: %s", path.c_str());
    return false;
}

}  // namespace engine
