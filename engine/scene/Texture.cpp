// Texture.cpp: picture loading through the file system.
#include "engine/scene/Texture.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileSystem.h"

namespace engine {

namespace {
// Main thread only, like the textures themselves.
std::uint64_t useClock = 0;

// Runs on a worker for decodeAhead: it touches nothing but the file.
std::optional<Image> decodeFile(const std::string& full) {
    // Loads PNG pictures in two stages and shares them by path. Creating a texture reads only the
    // file's start for its size; the pixels are decoded at the first image() call, or earlier on a
    // worker through decodeAhead. The cache hands out one texture per path, spreads lookups over
    // frames, and its trim drops the pixels of pictures nobody else holds, which a later image()
    // decodes again. Use times from a shared counter decide which go first.
    auto bytes = readWholeFile(full);
    return bytes ? decodePng(*bytes) : std::nullopt;
}
}  // namespace

Texture::Texture(std::string path, std::string fullPath) : path_(std::move(path)), fullPath_(std::move(fullPath)) {
    if (fullPath_.empty()) return;
    // A PNG stores its width and height near the start, so layout can have the size without paying
    // for a decode.
    const std::optional<Bytes> header = readFileStart(fullPath_, 32);
    if (auto size = header ? readPngSize(*header) : std::nullopt) {
        size_ = *size;
    } else {
        log("Image is not a PNG: %s", path_.c_str());
    }
}

const Image& Texture::image() const {
    lastUse_ = ++useClock;
    if (!decoded_) {
        // Set before trying, so a picture that fails to decode is not read and logged again on
        // every draw.
        decoded_ = true;
        if (valid() && !fullPath_.empty()) {
            std::string failure;
            std::optional<Image> decoded;
            if (ahead_) {
                decoded = ahead_->take(failure);
                ahead_.reset();
            } else {
                try {
                    decoded = decodeFile(fullPath_);
                } catch (const std::exception& error) {
                    failure = error.what();
                }
            }
            // The pixels must match the size read from the header, because callers have already
            // laid out and cut source rectangles by it. On a mismatch the image stays as it was.
            if (decoded && decoded->width == static_cast<int>(size_.width) &&
                decoded->height == static_cast<int>(size_.height)) {
                image_ = std::move(*decoded);
            } else if (failure.empty()) {
                log("Image cannot be decoded: %s", path_.c_str());
            } else {
                log("Image cannot be decoded: %s (%s)", path_.c_str(), failure.c_str());
            }
        }
    }
    return image_;
}

void Texture::decodeAhead() {
    if (decoded_ || ahead_ || !valid() || fullPath_.empty()) return;
    // Without a thread to be had the picture is decoded when first shown, as without this.
    ahead_ = BackgroundDecode::start([full = fullPath_] { return decodeFile(full); });
}

void Texture::releasePixels() {
    // A picture made in memory has no file to be decoded from again, so its pixels are kept.
    if (fullPath_.empty()) return;
    image_ = Image{};
    decoded_ = false;
    ahead_.reset();
}

std::shared_ptr<Texture> Texture::fromImage(std::string name, Image image) {
    // The empty full path makes the constructor skip the file, so size, pixels and the decoded
    // mark are filled in here.
    auto texture = std::make_shared<Texture>(std::move(name), std::string{});
    texture->size_ = Size{static_cast<float>(image.width), static_cast<float>(image.height)};
    texture->image_ = std::move(image);
    texture->decoded_ = true;
    return texture;
}

std::shared_ptr<Texture> TextureCache::get(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    std::string full;
    if (FileSystem* files = Runtime::current().files()) {
        full = files->fullPath(path);
    } else if (std::ifstream(path).good()) {
        full = path;
    }
    if (full.empty()) log("Image not found: %s", path.c_str());
    auto texture = std::make_shared<Texture>(path, full);
    // A path that was not found is stored too: later calls get the same empty texture, without
    // another search or log line. Callers therefore always receive a texture, not null.
    textures_[path] = texture;
    return texture;
}

void TextureCache::lookUpAhead(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (!textures_.count(path)) toLookUp_.push_back(path);
}

void TextureCache::lookUpSome() {
    for (std::size_t done = 0; done < lookUpsPerFrame && !toLookUp_.empty();) {
        const std::string path = std::move(toLookUp_.front());
        toLookUp_.pop_front();
        // Pictures loaded since they were queued cost nothing and do not count towards the frame's
        // allowance.
        if (textures_.count(path)) continue;
        get(path);
        ++done;
    }
}

void TextureCache::prefetch(const std::string& path) {
    if (!decodingAhead_) {
        lookUpAhead({path});
        return;
    }
    std::shared_ptr<Texture> texture = get(path);
    texture->decodeAhead();
    // Held here until it is shown, so that trimming leaves its pixels alone meanwhile.
    if (wanted_.size() >= maxWanted) wanted_.erase(wanted_.begin());
    // The extra reference lifts the use count above one, which is what trim checks. The use time
    // is noted after the move; once it differs, the picture has been shown.
    wanted_.push_back(Wanted{std::move(texture), 0});
    wanted_.back().askedAt = wanted_.back().texture->lastUse();
}

std::size_t TextureCache::decodingAheadUnfinished() const {
    return static_cast<std::size_t>(std::count_if(textures_.begin(), textures_.end(), [](const auto& entry) {
        return entry.second->isDecodingAheadUnfinished();
    }));
}

std::size_t TextureCache::decodedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [path, texture] : textures_) bytes += texture->decodedBytes();
    return bytes;
}

void TextureCache::trim() {
    // Pictures asked for ahead that have been shown since are held no more.
    wanted_.erase(std::remove_if(wanted_.begin(), wanted_.end(),
                                 [](const Wanted& w) { return w.texture->lastUse() != w.askedAt; }),
                  wanted_.end());
    // A picture decoded ahead and never shown counts too, or its pixels would pile up unseen.
    auto held = [](const Texture& texture) { return texture.decodedBytes() + texture.aheadBytes(); };
    std::size_t bytes = 0;
    for (const auto& [path, texture] : textures_) bytes += held(*texture);
    if (bytes <= budget_) return;
    std::vector<Texture*> unheld;
    // A use count of one means only this map holds the texture. Those still held elsewhere are
    // passed over, so the total can stay above the budget.
    for (const auto& [path, texture] : textures_)
        if (texture.use_count() == 1 && held(*texture) > 0) unheld.push_back(texture.get());
    std::sort(unheld.begin(), unheld.end(),
              [](const Texture* a, const Texture* b) { return a->lastUse() < b->lastUse(); });
    // Least recently used go first. With a budget of 100 and unheld pictures of 60, 50 and 30,
    // oldest first, releasing the 60 leaves 80 and the loop stops. The textures stay in the map
    // with their sizes.
    for (Texture* texture : unheld) {
        if (bytes <= budget_) break;
        bytes -= held(*texture);
        texture->releasePixels();
    }
}

}  // namespace engine
