// SpriteFrameCache.cpp: sheet loading.
#include "engine/scene/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Texture.h"
#include "engine/services/PropertyList.h"

namespace engine {

namespace {
// Reads sprite sheets into a map of frames by name and parses the number texts they use. Loading a
// sheet takes one texture from the runtime's texture cache and shares it among the sheet's frames;
// lookups afterwards touch only the map.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            char* end = nullptr;
            numbers.push_back(std::strtof(p, &end));
            // When strtof consumes nothing, as on a lone minus sign, stepping one character on
            // keeps the loop from standing still.
            if (end == p)
                ++p;
            else
                p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}
}  // namespace

Vec2 parsePointText(const std::string& text) {
    auto n = numbersIn(text);
    return n.size() >= 2 ? Vec2{n[0], n[1]} : Vec2{};
}

Rect parseRectText(const std::string& text) {
    // Braces and commas only separate, so "{{2,3},{40,50}}" gives 2, 3, 40, 50: x, y, width,
    // height. Fewer than four numbers give a default rectangle.
    auto n = numbersIn(text);
    return n.size() >= 4 ? Rect{n[0], n[1], n[2], n[3]} : Rect{};
}

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addFramesFromFile(const std::string& plistPath) {
    auto sheet = readPropertyList(plistPath);
    if (!sheet || !sheet->isMap()) {
        log("Sprite sheet cannot be read: %s", plistPath.c_str());
        return false;
    }
    std::string folder;
    auto slash = plistPath.rfind('/');
    if (slash != std::string::npos) folder = plistPath.substr(0, slash + 1);
    std::string textureName = (*sheet)["metadata"]["textureFileName"].asString();
    if (textureName.empty()) {
        // Without a name in the metadata, the list's own name is used: "ui/icons.plist" gives
        // folder "ui/" and picture "icons.png".
        textureName = plistPath.substr(folder.size());
        auto dot = textureName.rfind('.');
        textureName = (dot == std::string::npos ? textureName : textureName.substr(0, dot)) + ".png";
    }
    auto texture = Runtime::current().textures().get(folder + textureName);
    for (const auto& [name, info] : (*sheet)["frames"].asMap()) {
        auto frame = std::make_shared<SpriteFrame>();
        frame->name = name;
        frame->texture = texture;
        frame->rect = parseRectText(info["frame"].asString());
        frame->offset = parsePointText(info["offset"].asString());
        Vec2 source = parsePointText(info["sourceSize"].asString());
        // A missing or zero source size means the frame counts as untrimmed.
        frame->originalSize = source.x > 0 ? Size{source.x, source.y} : frame->rect.size;
        // A later sheet replaces a frame of the same name; sprites already holding the earlier one
        // keep it.
        frames_[name] = frame;
    }
    return true;
}

std::shared_ptr<SpriteFrame> SpriteFrameCache::frame(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        log("Sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    return it->second;
}

}  // namespace engine
