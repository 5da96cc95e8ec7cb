// Texture: a picture file the nodes show, with its natural size read from the file, and the
// cache that loads each picture once. A missing or unreadable picture gives an empty texture
// and one log line, never a crash.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/services/Image.h"

namespace engine {

class Texture {
public:
    Texture(std::string path, std::string fullPath);
    // The path as the game named it (relative to the asset root).
    const std::string& path() const { return path_; }
    Size size() const { return size_; }
    bool valid() const { return size_.width > 0 && size_.height > 0; }
    // The pixels, decoded on first use.
    const Image& image() const;

    // A texture over pixels made in memory (labels, render targets).
    static std::shared_ptr<Texture> fromImage(std::string name, Image image);

private:
    std::string path_;
    std::string fullPath_;
    Size size_;
    mutable bool decoded_ = false;
    mutable Image image_;
};

class TextureCache {
public:
    // The texture for a picture path (empty texture when missing).
    std::shared_ptr<Texture> get(const std::string& path);
    void clear() { textures_.clear(); }

private:
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
