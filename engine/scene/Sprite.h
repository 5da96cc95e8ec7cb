// Sprite: a picture — a whole picture file, or one frame of a sprite sheet. Its content size
// is the picture's natural size in pixels. A missing picture gives an empty sprite.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Canvas.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;

// One picture inside a sprite sheet.
struct SpriteFrame {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;          // in the sheet, pixels from the top-left
    Size originalSize;  // the picture before the sheet trimmed it
    Vec2 offset;        // of the trimmed rectangle's centre from the original's centre
};

class Sprite : public Node {
public:
    // An empty sprite, showing nothing.
    static Sprite* create();
    static Sprite* create(const std::string& picturePath);
    static Sprite* createWithFrame(std::shared_ptr<SpriteFrame> frame);
    // A sprite of a frame from the engine's frame cache; empty when the name is unknown.
    static Sprite* createWithFrameName(const std::string& frameName);
    bool init() override;
    bool init(const std::string& picturePath);
    bool initWithFrame(std::shared_ptr<SpriteFrame> frame);
    bool initWithTexture(std::shared_ptr<Texture> texture);

    // Shows another picture; the content size becomes its natural size.
    void setPicture(const std::string& picturePath);
    void setTexture(std::shared_ptr<Texture> texture);
    void setFrame(std::shared_ptr<SpriteFrame> frame);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::shared_ptr<SpriteFrame>& frame() const { return frame_; }

    bool isFlippedX() const { return flippedX_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }

    // The drawing program, with the name and source of the shader that asked for it (the
    // renderer draws the program itself; the name is the caller's, for what reads it back).
    void setProgram(DrawProgram program, const std::string& shaderName = {}, const std::string& fragmentSource = {});
    const std::string& programName() const { return programName_; }
    DrawProgram program() const { return program_; }

    std::string imagePath() const override;
    Texture* undecodedPicture() const override;
    void draw(Canvas& canvas, const Transform& world, std::uint8_t opacity) override;

private:
    // The picture just taken starts decoding now where that is worth it (TextureCache::decodeForShowing).
    void decodeTaken();
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<SpriteFrame> frame_;
    Rect source_;
    bool flippedX_ = false;
    std::string programName_;
    DrawProgram program_ = DrawProgram::Normal;
};

// The picture at `picturePath` added at the middle of `frame`, which takes the picture's size
// and is placed by its centre: a tile, box or panel that is one picture with more laid over it.
Sprite* addCentredPicture(Node& frame, const std::string& picturePath);

}  // namespace engine
