// SpriteFrameCache: the frames of sprite sheets, loaded from a sheet's property list
// ("frames": name → {"frame", "offset", "sourceSize"}; "metadata": {"textureFileName"}).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/scene/Sprite.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads every frame of the sheet; the picture is the sheet's own file name next to the
    // property list. False (with a log line) when the list cannot be read.
    bool addFramesFromFile(const std::string& plistPath);
    // The frame of that name; null, with a log line, when no sheet loaded holds it.
    std::shared_ptr<SpriteFrame> frame(const std::string& name) const;
    // Whether a loaded sheet holds the frame (nothing is logged).
    bool hasFrame(const std::string& name) const { return frames_.count(name) > 0; }
    void clear() { frames_.clear(); }

private:
    std::map<std::string, std::shared_ptr<SpriteFrame>> frames_;
};

// Parses "{x,y}" and "{{x,y},{w,h}}" as sheets write them.
Vec2 parsePointText(const std::string& text);
Rect parseRectText(const std::string& text);

}  // namespace engine
