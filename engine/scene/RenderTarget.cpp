// RenderTarget.cpp: offscreen drawing of nodes and saving the picture.
#include "engine/scene/RenderTarget.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"

namespace engine {

// Draws nodes offscreen with a software renderer and keeps the result as an image to show or save.
// Drawing runs from `begin` through visits to `end`, which copies the pixels into `image_`; until
// then, showing and saving use the previous picture. The name check guards saves: it walks the
// parts of a name, adding one to the depth for a plain part and taking one off for "..", and
// refuses a depth below zero. So a/../b passes, while a/../../b and a/.. do not.
bool staysInsideDirectory(const std::string& relativeName) {
    if (relativeName.empty() || relativeName.front() == '/') return false;
    int depth = 0;
    std::size_t start = 0;
    while (start <= relativeName.size()) {
        std::size_t slash = relativeName.find('/', start);
        if (slash == std::string::npos) slash = relativeName.size();
        std::string part = relativeName.substr(start, slash - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = slash + 1;
    }
    // A name that ends where it started names the directory itself, not a file in it.
    return depth > 0;
}

RenderTarget* RenderTarget::create(int width, int height) { return createObject<RenderTarget>(width, height); }

bool RenderTarget::init(int width, int height) {
    renderer_ = std::make_unique<SoftwareRenderer>(width, height);
    if (!renderer_->valid()) return false;
    // An empty frame is drawn and read back at once, so the picture is transparent and ready to
    // show or save before the first `begin`.
    renderer_->beginFrame(Color4{0, 0, 0, 0});
    renderer_->endFrame();
    image_ = renderer_->readPixels();
    setContentSize(Size{static_cast<float>(width), static_cast<float>(height)});
    return true;
}

RenderTarget::~RenderTarget() = default;

void RenderTarget::begin(Color4 clearColor) {
    renderer_->beginFrame(clearColor);
    drawing_ = true;
}

void RenderTarget::visit(Node* node) {
    if (!drawing_ || !node) return;
    // Identity and 255 leave out the parents' transform and opacity, so a node is drawn as if it
    // were a root.
    node->visit(*renderer_, Transform::identity(), 255);
}

void RenderTarget::end() {
    if (!drawing_) return;
    drawing_ = false;
    renderer_->endFrame();
    image_ = renderer_->readPixels();
}

void RenderTarget::draw(const std::vector<Node*>& nodes) {
    begin();
    for (Node* node : nodes) visit(node);
    end();
}

void RenderTarget::saveToFile(const std::string& relativeName, std::function<void(bool, const std::string&)> callback) {
    Runtime& runtime = Runtime::current();
    FileSystem* files = runtime.files();
    std::string fullPath;
    bool ok = false;
    if (!files) {
        log("Render target not saved, there is no writable directory: %s", relativeName.c_str());
    } else if (!staysInsideDirectory(relativeName)) {
        log("Render target not saved, the name is not a file inside the writable directory: %s", relativeName.c_str());
    } else {
        fullPath = files->writablePath() + relativeName;
        Bytes png = encodePng(image_);
        // A failed encoding gives no bytes and stops here, before any file is written.
        ok = !png.empty() && files->writeAtomically(fullPath, png);
        if (!ok) log("Render target not saved: %s", fullPath.c_str());
    }
    if (!callback) return;
    // The task owns the callback and the path and does not hold this node, so it can run after the
    // node is gone.
    runtime.mainQueue().post(
        [callback = std::move(callback), ok, fullPath = std::move(fullPath)] { callback(ok, fullPath); });
}

void RenderTarget::draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {
    if (image_.empty()) return;
    const auto w = static_cast<float>(image_.width), h = static_cast<float>(image_.height);
    Size size = contentSize();
    canvas.drawImage(image_, Rect{0, 0, w, h}, Rect{0, 0, size.width, size.height}, world, color(), opacity, false,
                     DrawProgram::Normal);
}

}  // namespace engine
