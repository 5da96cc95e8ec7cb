// RenderTarget: a node that draws other nodes into an offscreen RGBA picture of its own size,
// shows that picture in the scene, and saves it as a PNG in the writable directory (the
// notification pictures are composed this way).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/services/Image.h"

namespace engine {

class SoftwareRenderer;

class RenderTarget : public Node {
public:
    // A transparent picture of `width` x `height` pixels; null when it cannot be made.
    static RenderTarget* create(int width, int height);
    bool init(int width, int height);
    ~RenderTarget() override;

    // Starts drawing into the picture, every pixel first set to `clearColor`.
    void begin(Color4 clearColor = Color4{0, 0, 0, 0});
    // Between `begin` and `end`: draws `node` and its subtree through the node's own
    // transform, in the picture's space (origin at its bottom-left pixel, y up).
    using Node::visit;
    void visit(Node* node);
    // Finishes drawing; `image()` holds the result from now on.
    void end();
    // `begin`, every node in order, `end`.
    using Node::draw;
    void draw(const std::vector<Node*>& nodes);

    // The picture, rows from the top.
    const Image& image() const { return image_; }

    // Writes the picture as a PNG with alpha to the writable directory + `relativeName`, then
    // calls `callback(ok, fullPath)` on the main thread at the start of the next frame. Names
    // that lead out of the writable directory are refused; a refused or failed save calls
    // back with false (and an empty path when no path was formed) and logs one line.
    void saveToFile(const std::string& relativeName, std::function<void(bool, const std::string&)> callback);

    // Shows the picture over the content size.
    void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) override;

private:
    std::unique_ptr<SoftwareRenderer> renderer_;
    Image image_;
    bool drawing_ = false;
};

// Whether a relative name stays inside the directory it is relative to.
bool staysInsideDirectory(const std::string& relativeName);

}  // namespace engine
