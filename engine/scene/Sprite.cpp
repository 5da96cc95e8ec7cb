// Sprite.cpp: pictures and sheet frames.
#include "engine/scene/Sprite.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture.h"

namespace engine {

// Builds sprites from a whole picture or a sheet frame and draws them. Each way of giving a sprite
// its picture ends in setTexture or setFrame, which keep the texture, source rectangle, frame and
// content size in step for draw to read. A frame is held only while a sheet frame is shown, so its
// presence tells draw and imagePath which kind of picture this is.
Sprite* Sprite::create() { return createObject<Sprite>(); }
Sprite* Sprite::create(const std::string& picturePath) { return createObject<Sprite>(picturePath); }
Sprite* Sprite::createWithFrame(std::shared_ptr<SpriteFrame> frame) {
    auto* sprite = createObject<Sprite>();
    if (sprite) sprite->setFrame(std::move(frame));
    return sprite;
}
Sprite* Sprite::createWithFrameName(const std::string& frameName) {
    return createWithFrame(SpriteFrameCache::shared().frame(frameName));
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::init(const std::string& picturePath) {
    init();
    setPicture(picturePath);
    return true;
}

bool Sprite::initWithFrame(std::shared_ptr<SpriteFrame> frame) {
    init();
    setFrame(std::move(frame));
    return true;
}

bool Sprite::initWithTexture(std::shared_ptr<Texture> texture) {
    init();
    setTexture(std::move(texture));
    return true;
}

void Sprite::setPicture(const std::string& picturePath) {
    // An empty path is an empty sprite, on purpose.
    setTexture(picturePath.empty() ? nullptr : Runtime::current().textures().get(picturePath));
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    // Dropping the frame first matters: draw and imagePath would otherwise go on using the old
    // frame's offset and name with the new texture.
    frame_.reset();
    texture_ = std::move(texture);
    Size size = texture_ ? texture_->size() : Size{};
    source_ = Rect{0, 0, size.width, size.height};
    setContentSize(size);
    decodeTaken();
}

void Sprite::decodeTaken() {
    // Pictures made in memory (labels, render targets) have nothing to decode.
    if (texture_ && texture_->needsDecoding()) Runtime::current().textures().decodeForShowing(*texture_);
}

void Sprite::setFrame(std::shared_ptr<SpriteFrame> frame) {
    // A null frame, as an unknown frame name gives, empties the sprite and sets its size to zero.
    if (!frame) {
        setTexture(nullptr);
        return;
    }
    texture_ = frame->texture;
    source_ = frame->rect;
    frame_ = std::move(frame);
    decodeTaken();
    // Read through frame_, because the parameter was moved from above. The untrimmed size is used,
    // so frames trimmed differently still lay out alike.
    setContentSize(frame_->originalSize);
}

void Sprite::setProgram(DrawProgram program, const std::string& shaderName, const std::string&) {
    program_ = program;
    programName_ = shaderName;
}

std::string Sprite::imagePath() const {
    if (frame_) return frame_->name;
    return texture_ ? texture_->path() : std::string{};
}

Texture* Sprite::undecodedPicture() const { return texture_ && texture_->needsDecoding() ? texture_.get() : nullptr; }

void Sprite::draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) {
    if (!texture_ || !texture_->valid()) return;
    const Image& image = texture_->image();
    if (image.empty()) return;
    Size size = contentSize();
    Rect destination{0, 0, size.width, size.height};
    if (frame_) {
        // A trimmed frame sits inside its original rectangle, shifted by its offset.
        float x = (frame_->originalSize.width - source_.size.width) * 0.5f + frame_->offset.x;
        float y = (frame_->originalSize.height - source_.size.height) * 0.5f + frame_->offset.y;
        // With an original of 100x80, a trimmed rectangle of 60x40 and an offset of (5, -3), x is
        // 20 + 5 = 25 and y is 20 - 3 = 17.
        destination = Rect{x, y, source_.size.width, source_.size.height};
    }
    canvas.drawImage(image, source_, destination, world, color(), opacity, flippedX_, program());
}

Sprite* addCentredPicture(Node& frame, const std::string& picturePath) {
    Sprite* picture = Sprite::create(picturePath);
    const Size size = picture->contentSize();
    frame.setContentSize(size);
    frame.setAnchorPoint({0.5f, 0.5f});
    // The sprite's own anchor is its middle, so half the size makes it cover the frame exactly.
    picture->setPosition(size.width * 0.5f, size.height * 0.5f);
    frame.addChild(picture);
    return picture;
}

}  // namespace engine
