// Texture: a picture file the nodes show, with its natural size read from the file, and the
// cache that loads each picture once. A missing or unreadable picture gives an empty texture
// and one log line, never a crash. Decoded pixels of pictures that nothing shows any more are
// kept only up to a budget, so that a long game does not end up holding every picture it ever
// drew.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/scene/BackgroundDecode.h"
#include "engine/services/Image.h"

namespace engine {

class Texture {
public:
    Texture(std::string path, std::string fullPath);
    // The path as the game named it (relative to the asset root).
    const std::string& path() const { return path_; }
    Size size() const { return size_; }
    bool valid() const { return size_.width > 0 && size_.height > 0; }
    // The pixels, decoded on first use (and again after releasePixels); a decoding started
    // ahead is taken over, waiting for it if it has not finished. A picture that cannot be
    // decoded gives one log line and no pixels (it is drawn as a missing one).
    const Image& image() const;
    // Starts decoding the picture file on a worker thread, so that its first use does not. A
    // texture dropped before its first use does not wait for that worker.
    void decodeAhead();
    // A picture file whose pixels are neither decoded nor being decoded ahead.
    bool needsDecoding() const { return !decoded_ && !ahead_ && valid() && !fullPath_.empty(); }
    // A decoding started ahead waits to be taken over by image().
    bool isDecodingAhead() const { return ahead_ != nullptr; }
    // A decoding started ahead is still under way on its worker.
    bool isDecodingAheadUnfinished() const { return ahead_ && !ahead_->finished(); }
    // Bytes held by the decoded pixels; 0 before the first use and after releasePixels.
    std::size_t decodedBytes() const { return image_.pixels.size(); }
    // Bytes a decoding started ahead holds or will hold until it is taken over; 0 without one.
    std::size_t aheadBytes() const {
        return ahead_ ? static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height) * 4 : 0;
    }
    // Frees the decoded pixels of a picture file and drops a decoding started ahead (without
    // waiting for it); pictures made in memory keep theirs.
    void releasePixels();
    // Grows with every image() call of any texture: larger is more recently used.
    std::uint64_t lastUse() const { return lastUse_; }

    // A texture over pixels made in memory (labels, render targets).
    static std::shared_ptr<Texture> fromImage(std::string name, Image image);

private:
    std::string path_;
    std::string fullPath_;
    Size size_;
    mutable bool decoded_ = false;
    mutable Image image_;
    mutable std::unique_ptr<BackgroundDecode> ahead_;
    mutable std::uint64_t lastUse_ = 0;
};

class TextureCache {
public:
    // The texture for a picture path (empty texture when missing).
    std::shared_ptr<Texture> get(const std::string& path);
    void clear() {
        wanted_.clear();
        toLookUp_.clear();
        textures_.clear();
    }

    // Pictures about to be shown whose files are found and whose sizes are read a few a frame
    // (lookUpSome, run by the director), so that the frame that first shows them, a busy one
    // such as a level opening, does no file work for them.
    void lookUpAhead(const std::vector<std::string>& paths);
    static constexpr std::size_t lookUpsPerFrame = 2;
    void lookUpSome();

    // Decoded pixels kept in all; past it trim() frees those of the least recently used
    // pictures that only the cache holds. The budget is a few full screens of pixels, so that
    // the pictures of the screens last left come back without decoding.
    static constexpr std::size_t screensKept = 4;
    static std::size_t budgetFor(Size frame) {
        return screensKept * static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4;
    }
    void setBudget(std::size_t bytes) { budget_ = bytes; }
    // Run once a frame by the director.
    void trim();
    std::size_t decodedBytes() const;

    // Decodes a picture that is about to be shown (the next story page, the pictures of a
    // level's scene) on a worker thread, and keeps its pixels from trimming until it is shown
    // (the last `maxWanted` asked for). Only a runtime that draws turns this on: a headless one
    // decodes only what it screenshots, and pictures decoded ahead would sit unused; there the
    // picture is only looked up ahead (lookUpAhead).
    void setDecodingAhead(bool on) { decodingAhead_ = on; }
    bool decodingAhead() const { return decodingAhead_; }
    void prefetch(const std::string& path);
    // Pictures of at least this many pixels are worth a worker of their own.
    static constexpr float largePixels = 256 * 256;
    static bool isLarge(const Texture& texture) { return texture.size().width * texture.size().height >= largePixels; }
    // A sprite has just taken `texture`: a large picture not yet decoded starts decoding on a
    // worker now (when decoding ahead), beside the rest of the frame's work, not when it is
    // first drawn (where a runtime that does not decode ahead decodes them, side by side). A first screen built behind
    // a long set-up (the opening story behind the level list) is then decoded by the time it is drawn.
    void decodeForShowing(Texture& texture) const {
        if (decodingAhead_ && texture.needsDecoding() && isLarge(texture)) texture.decodeAhead();
    }
    // Pictures asked for ahead so far are held no more: trimmed like any other once unshown
    // (a new level asks for its own, and the last one's scene has played or never will).
    void releaseAskedAhead() { wanted_.clear(); }
    static constexpr std::size_t maxWanted = 16;
    // Pictures whose decoding ahead is still under way.
    std::size_t decodingAheadUnfinished() const;

private:
    // A picture asked for ahead, and its last use when it was.
    struct Wanted {
        std::shared_ptr<Texture> texture;
        std::uint64_t askedAt = 0;
    };

    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::vector<Wanted> wanted_;
    std::deque<std::string> toLookUp_;
    std::size_t budget_ = budgetFor(Size{720, 1280});
    bool decodingAhead_ = false;
};

}  // namespace engine
