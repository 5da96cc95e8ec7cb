// SoftwareRenderer.cpp: SDL2's software renderer over an RGBA surface. SDL scales, tints and
// fades pictures many times slower than it copies them, so an upright drawing is copied from a
// prepared picture at its final pixel size and colour, kept for the next frames, and blended
// onto the frame here, several pixels at a time; turned and sheared drawings go through SDL's
// textured triangles over the picture uploaded once per revision.
#include "engine/render/SoftwareRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Larger frames are refused rather than allocated.
constexpr int maxSide = 16384;
// Vertices farther out than this are not handed to SDL, whose fixed-point arithmetic would
// overflow.
constexpr float maxCoordinate = 4'194'304.0f;
// Uploaded and prepared pixels kept beyond what the last frames used.
constexpr std::size_t maxCachedBytes = 256u << 20;
// Prepared pictures kept per picture (a fade or a pulse makes a new one every frame).
constexpr std::size_t maxPreparedPerPicture = 8;
// Axis terms this small count as none: such a drawing is upright.
constexpr float uprightTolerance = 1e-4f;

bool pixelsComplete(const Image& image) {
    return !image.empty() && image.pixels.size() >= static_cast<std::size_t>(image.width) * image.height * 4;
}

std::uint8_t luminance(const std::uint8_t* p) {
    return static_cast<std::uint8_t>((p[0] * 299u + p[1] * 587u + p[2] * 114u + 500u) / 1000u);
}

std::vector<std::uint8_t> greyPixels(const Image& image) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(image.width) * image.height * 4);
    for (std::size_t i = 0; i < grey.size(); i += 4) {
        const std::uint8_t* p = &image.pixels[i];
        grey[i] = grey[i + 1] = grey[i + 2] = luminance(p);
        grey[i + 3] = p[3];
    }
    return grey;
}

// `value` * `factor` / 255 for every value, rounded.
std::array<std::uint8_t, 256> scaleTable(std::uint8_t factor) {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>((v * factor + 127u) / 255u);
    return table;
}

// A drawing as SDL's copy needs it: whole pixels of the picture onto whole pixels of the frame.
struct Placement {
    SDL_Rect source;
    SDL_Rect target;
    bool mirrorX = false;
    bool mirrorY = false;
};

// What a prepared picture was made from and for.
struct PreparedKey {
    SDL_Rect source;
    int width = 0, height = 0;
    bool mirrorX = false, mirrorY = false;
    DrawProgram program = DrawProgram::Normal;
    Color3 tint;
    std::uint8_t opacity = 255;

    bool operator==(const PreparedKey& o) const {
        return source.x == o.source.x && source.y == o.source.y && source.w == o.source.w && source.h == o.source.h &&
               width == o.width && height == o.height && mirrorX == o.mirrorX && mirrorY == o.mirrorY &&
               program == o.program && tint == o.tint && opacity == o.opacity;
    }
};

// The source rectangle scaled to the key's size with the nearest pixel, mirrored, in the
// program's colours, tinted and faded, premultiplied as the frame is.
std::vector<std::uint8_t> preparePixels(const Image& image, const PreparedKey& key) {
    const int w = key.width, h = key.height;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i) {
        int step = static_cast<int>((2LL * i + 1) * key.source.w / (2LL * w));
        columns[static_cast<std::size_t>(i)] = key.source.x + (key.mirrorX ? key.source.w - 1 - step : step);
    }
    const auto red = scaleTable(key.tint.r), green = scaleTable(key.tint.g), blue = scaleTable(key.tint.b);
    const auto alpha = scaleTable(key.opacity);
    const bool grey = key.program == DrawProgram::GreyScale;
    std::uint8_t* to = out.data();
    for (int j = 0; j < h; ++j) {
        int step = static_cast<int>((2LL * j + 1) * key.source.h / (2LL * h));
        int row = key.source.y + (key.mirrorY ? key.source.h - 1 - step : step);
        const std::uint8_t* from = image.at(0, row);
        for (int column : columns) {
            const std::uint8_t* p = from + static_cast<std::size_t>(column) * 4;
            std::uint8_t r = p[0], g = p[1], b = p[2];
            if (grey) r = g = b = luminance(p);
            const std::uint8_t a = alpha[p[3]];
            const unsigned scale = a;
            to[0] = static_cast<std::uint8_t>((red[r] * scale + 127u) / 255u);
            to[1] = static_cast<std::uint8_t>((green[g] * scale + 127u) / 255u);
            to[2] = static_cast<std::uint8_t>((blue[b] * scale + 127u) / 255u);
            to[3] = a;
            to += 4;
        }
    }
    return out;
}

using Lanes8 = std::uint8_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));

// Premultiplied `from` over premultiplied `to`, `pixels` pixels, four at a time: each channel
// becomes the source's plus the frame's times 1 - the source's alpha, divided by 255 rounded.
void blendRow(std::uint8_t* to, const std::uint8_t* from, int pixels) {
    const int bytes = pixels * 4;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Lanes8 source, frame, alpha;
        std::memcpy(&source, from + i, sizeof source);
        std::memcpy(&frame, to + i, sizeof frame);
        // Each pixel's alpha in all four of its channels.
        std::uint32_t words[4];
        std::memcpy(words, &source, sizeof words);
        for (std::uint32_t& word : words) word = (word >> 24) * 0x01010101u;
        std::memcpy(&alpha, words, sizeof alpha);
        // x / 255 == (x + 128 + (x + 128) / 256) / 256, rounded, for every product of two bytes.
        Lanes16 x = __builtin_convertvector(frame, Lanes16) * (255 - __builtin_convertvector(alpha, Lanes16)) + 128;
        x = (x + (x >> 8)) >> 8;
        const Lanes8 out = __builtin_convertvector(x, Lanes8) + source;
        std::memcpy(to + i, &out, sizeof out);
    }
    for (; i < bytes; i += 4) {
        const unsigned keep = 255u - from[i + 3];
        for (int c = 0; c < 4; ++c) {
            const unsigned x = to[i + c] * keep + 128u;
            to[i + c] = static_cast<std::uint8_t>(from[i + c] + ((x + (x >> 8)) >> 8));
        }
    }
}

// Each channel of `pixels` pixels: `source` (premultiplied) plus the channel times `keep`,
// divided by 255 rounding down as SDL's blended fill does, sixteen channels at a time.
void fillRow(std::uint8_t* row, int pixels, unsigned keep, const std::uint8_t source[4]) {
    Lanes8 add;
    for (int i = 0; i < 16; ++i) add[i] = source[i & 3];
    const auto factor = static_cast<std::uint16_t>(keep);
    const int bytes = pixels * 4;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        Lanes8 channels;
        std::memcpy(&channels, row + i, sizeof channels);
        // x / 255 == (x + 1 + x / 256) / 256 for every product of two bytes.
        Lanes16 x = __builtin_convertvector(channels, Lanes16) * factor;
        x = (x + 1 + (x >> 8)) >> 8;
        Lanes8 out = __builtin_convertvector(x, Lanes8) + add;
        std::memcpy(row + i, &out, sizeof out);
    }
    for (; i < bytes; ++i) {
        const unsigned x = row[i] * keep;
        row[i] = static_cast<std::uint8_t>(((x + 1 + (x >> 8)) >> 8) + source[i & 3]);
    }
}

}  // namespace

struct SoftwareRenderer::State {
    // A stretch of one row of a prepared copy whose pixels are all opaque, all transparent,
    // or neither: copied, skipped or blended.
    struct Run {
        enum Kind : std::uint8_t { Opaque, Transparent, Mixed };
        int start = 0, length = 0;
        Kind kind = Mixed;
    };
    struct Prepared {
        PreparedKey key;
        std::vector<std::uint8_t> pixels;  // premultiplied, rows from the top
        std::vector<Run> runs;             // row by row, left to right
        std::vector<std::size_t> rowRuns;  // where each row's runs start, and the end
        unsigned long lastUsed = 0;
    };
    struct Upload {
        std::uint64_t revision = 0;
        SDL_Texture* colour = nullptr;
        SDL_Texture* grey = nullptr;
        std::vector<Prepared> prepared;
        std::size_t bytes = 0;
        unsigned long lastUsed = 0;
        bool opaque = false;
    };

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unordered_map<const Image*, Upload> uploads;
    std::size_t cachedBytes = 0;
    unsigned long frame = 0;
    // Effective clips in frame pixels (rows from the top), each the intersection with the one below.
    std::vector<SDL_Rect> clips;

    ~State() {
        for (auto& [image, upload] : uploads) destroy(upload);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    static std::size_t sizeOf(int width, int height) { return static_cast<std::size_t>(width) * height * 4; }

    void destroyPrepared(Upload& upload, std::size_t index) {
        Prepared& prepared = upload.prepared[index];
        std::size_t bytes = sizeOf(prepared.key.width, prepared.key.height);
        upload.bytes -= bytes;
        cachedBytes -= bytes;
        upload.prepared.erase(upload.prepared.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void destroy(Upload& upload) {
        while (!upload.prepared.empty()) destroyPrepared(upload, upload.prepared.size() - 1);
        if (upload.colour) SDL_DestroyTexture(upload.colour);
        if (upload.grey) SDL_DestroyTexture(upload.grey);
        upload.colour = upload.grey = nullptr;
        cachedBytes -= upload.bytes;
        upload.bytes = 0;
    }

    // A texture over the pixels; `opaque` tells whether every pixel is.
    SDL_Texture* makeTexture(int width, int height, const std::uint8_t* pixels, std::size_t& accountTo, bool& opaque) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!texture) {
            log("Picture cannot be uploaded: %s", SDL_GetError());
            return nullptr;
        }
        SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
        // An opaque picture is copied over what is below, much faster than blending it.
        opaque = true;
        const std::size_t size = sizeOf(width, height);
        for (std::size_t i = 3; i < size && opaque; i += 4) opaque = pixels[i] == 255;
        SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        accountTo += sizeOf(width, height);
        cachedBytes += sizeOf(width, height);
        return texture;
    }

    // The cache entry of a picture, emptied first when the picture changed since its upload.
    Upload& entry(const Image& image) {
        Upload& upload = uploads[&image];
        if (upload.revision != image.revision) {
            destroy(upload);
            upload.revision = image.revision;
        }
        upload.lastUsed = frame;
        return upload;
    }

    // The whole picture in a program, uploaded (or converted) once per revision; `opaque`
    // tells whether every pixel is.
    SDL_Texture* texture(const Image& image, DrawProgram program, bool& opaque) {
        Upload& upload = entry(image);
        SDL_Texture*& slot = program == DrawProgram::GreyScale ? upload.grey : upload.colour;
        if (!slot) {
            if (program == DrawProgram::GreyScale) {
                std::vector<std::uint8_t> grey = greyPixels(image);
                slot = makeTexture(image.width, image.height, grey.data(), upload.bytes, upload.opaque);
            } else {
                slot = makeTexture(image.width, image.height, image.pixels.data(), upload.bytes, upload.opaque);
            }
        }
        opaque = upload.opaque;
        return slot;
    }

    // A prepared copy, or null when this frame already used every copy the picture may keep
    // (particles of one picture in many sizes and colours), as making copies that do not last
    // costs more than drawing directly.
    const Prepared* prepared(const Image& image, const PreparedKey& key) {
        Upload& upload = entry(image);
        for (Prepared& p : upload.prepared) {
            if (p.key == key) {
                p.lastUsed = frame;
                return &p;
            }
        }
        if (upload.prepared.size() >= maxPreparedPerPicture) {
            auto oldest =
                std::min_element(upload.prepared.begin(), upload.prepared.end(),
                                 [](const Prepared& a, const Prepared& b) { return a.lastUsed < b.lastUsed; });
            if (oldest->lastUsed == frame) return nullptr;
            destroyPrepared(upload, static_cast<std::size_t>(oldest - upload.prepared.begin()));
        }
        Prepared copy{key, preparePixels(image, key), {}, {}, frame};
        findRuns(copy);
        const std::size_t bytes = copy.pixels.size();
        upload.bytes += bytes;
        cachedBytes += bytes;
        upload.prepared.push_back(std::move(copy));
        return &upload.prepared.back();
    }

    // Splits each row of the copy into its runs. Opaque and transparent stretches shorter than
    // `shortestRun` join the mixed ones around them (blending gives them the same pixels), so
    // a dithered picture does not come apart into a run per pixel.
    static void findRuns(Prepared& copy) {
        constexpr int shortestRun = 8;
        const int w = copy.key.width, h = copy.key.height;
        auto kindOf = [](std::uint8_t alpha) {
            return alpha == 255 ? Run::Opaque : alpha == 0 ? Run::Transparent : Run::Mixed;
        };
        copy.rowRuns.reserve(static_cast<std::size_t>(h) + 1);
        for (int y = 0; y < h; ++y) {
            const std::size_t first = copy.runs.size();
            copy.rowRuns.push_back(first);
            const std::uint8_t* alpha = copy.pixels.data() + static_cast<std::size_t>(y) * w * 4 + 3;
            int start = 0;
            while (start < w) {
                Run::Kind kind = kindOf(alpha[start * 4]);
                int end = start + 1;
                while (end < w && kindOf(alpha[end * 4]) == kind) ++end;
                if (end - start < shortestRun) kind = Run::Mixed;
                if (kind == Run::Mixed && copy.runs.size() > first && copy.runs.back().kind == Run::Mixed) {
                    copy.runs.back().length += end - start;
                } else {
                    copy.runs.push_back(Run{start, end - start, kind});
                }
                start = end;
            }
        }
        copy.rowRuns.push_back(copy.runs.size());
    }

    // Drops what was not drawn lately (its picture may be gone), then the least recently
    // drawn pictures while the cache is over its size.
    void trimCache() {
        auto stale = [&](unsigned long lastUsed) { return frame - lastUsed > keepUnusedFrames; };
        for (auto it = uploads.begin(); it != uploads.end();) {
            Upload& upload = it->second;
            for (std::size_t i = upload.prepared.size(); i-- > 0;)
                if (stale(upload.prepared[i].lastUsed)) destroyPrepared(upload, i);
            bool empty = !upload.colour && !upload.grey && upload.prepared.empty();
            if (stale(upload.lastUsed) || empty) {
                destroy(upload);
                it = uploads.erase(it);
            } else {
                ++it;
            }
        }
        while (cachedBytes > maxCachedBytes && !uploads.empty()) {
            auto oldest = std::min_element(uploads.begin(), uploads.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            });
            destroy(oldest->second);
            uploads.erase(oldest);
        }
    }

    bool clippedOut() const { return !clips.empty() && (clips.back().w <= 0 || clips.back().h <= 0); }

    // Where a drawing of whole pixels may change the frame: inside the frame and the clip.
    bool drawable(SDL_Rect target, SDL_Rect& area) const {
        const SDL_Rect bounds = clips.empty() ? SDL_Rect{0, 0, surface->w, surface->h} : clips.back();
        return SDL_IntersectRect(&target, &bounds, &area) == SDL_TRUE;
    }

    std::uint8_t* row(int y, int x) const {
        return static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch + x * 4;
    }

    // A translucent colour over whole pixels of the frame: what SDL's blended fill computes, to
    // the same values, several times faster (a full-screen dimming backdrop otherwise costs a
    // quarter of the frame budget).
    void blendFill(SDL_Rect target, Color4 color) {
        SDL_Rect area{};
        if (!drawable(target, area)) return;
        // Drawings queued so far land first.
        SDL_RenderFlush(renderer);
        const unsigned a = color.a;
        const std::uint8_t source[4] = {static_cast<std::uint8_t>(color.r * a / 255u),
                                        static_cast<std::uint8_t>(color.g * a / 255u),
                                        static_cast<std::uint8_t>(color.b * a / 255u), color.a};
        for (int y = area.y; y < area.y + area.h; ++y) fillRow(row(y, area.x), area.w, 255 - a, source);
    }

    // A prepared copy onto the whole pixels of `target`, its own size.
    void blit(const Prepared& copy, SDL_Rect target) {
        SDL_Rect area{};
        if (!drawable(target, area)) return;
        SDL_RenderFlush(renderer);
        // The copy's columns that land inside the area.
        const int left = area.x - target.x, right = left + area.w;
        for (int y = 0; y < area.h; ++y) {
            const auto line = static_cast<std::size_t>(y + area.y - target.y);
            const std::uint8_t* from = copy.pixels.data() + line * static_cast<std::size_t>(copy.key.width) * 4;
            std::uint8_t* to = row(area.y + y, target.x);
            for (std::size_t r = copy.rowRuns[line]; r < copy.rowRuns[line + 1]; ++r) {
                const Run& run = copy.runs[r];
                const int start = std::max(run.start, left), end = std::min(run.start + run.length, right);
                if (start >= end || run.kind == Run::Transparent) continue;
                const auto offset = static_cast<std::size_t>(start) * 4;
                if (run.kind == Run::Opaque) {
                    std::memcpy(to + offset, from + offset, static_cast<std::size_t>(end - start) * 4);
                } else {
                    blendRow(to + offset, from + offset, end - start);
                }
            }
        }
    }

    void applyClip() {
        if (clips.empty()) {
            SDL_RenderSetClipRect(renderer, nullptr);
        } else if (!clippedOut()) {
            SDL_RenderSetClipRect(renderer, &clips.back());
        }
    }
};

SoftwareRenderer::SoftwareRenderer(int width, int height) : state_(std::make_unique<State>()) {
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        log("Renderer cannot be made for %d x %d pixels", width, height);
        return;
    }
    // No subsystem: the software renderer needs neither video nor a display.
    SDL_Init(0);
    state_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (state_->surface) state_->renderer = SDL_CreateSoftwareRenderer(state_->surface);
    if (!state_->renderer) {
        log("Renderer cannot be made: %s", SDL_GetError());
        return;
    }
    SDL_SetRenderDrawBlendMode(state_->renderer, SDL_BLENDMODE_BLEND);
    width_ = width;
    height_ = height;
}

SoftwareRenderer::~SoftwareRenderer() = default;

bool SoftwareRenderer::valid() const { return state_->renderer != nullptr; }

void SoftwareRenderer::beginFrame(Color4 clearColor) {
    if (!valid()) return;
    state_->clips.clear();
    state_->applyClip();
    // The frame holds premultiplied colour: blending onto it then composes translucent
    // drawings correctly even where the frame itself is translucent.
    auto premultiply = [&](std::uint8_t c) { return static_cast<std::uint8_t>((c * clearColor.a + 127) / 255); };
    SDL_SetRenderDrawColor(state_->renderer, premultiply(clearColor.r), premultiply(clearColor.g),
                           premultiply(clearColor.b), clearColor.a);
    SDL_RenderClear(state_->renderer);
}

void SoftwareRenderer::endFrame() {
    if (!valid()) return;
    SDL_RenderFlush(state_->renderer);
    ++state_->frame;
    state_->trimCache();
}

Image SoftwareRenderer::readPixels() {
    Image image;
    if (!valid()) return image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<std::size_t>(width_) * height_ * 4);
    if (SDL_RenderReadPixels(state_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), width_ * 4) != 0) {
        log("Frame cannot be read: %s", SDL_GetError());
        return image;
    }
    // Back to straight colour, as pictures and PNG files hold it.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        unsigned alpha = image.pixels[i + 3];
        if (alpha == 255) continue;
        for (std::size_t k = i; k < i + 3; ++k)
            image.pixels[k] =
                alpha == 0 ? 0
                           : static_cast<std::uint8_t>(std::min(255u, (image.pixels[k] * 255u + alpha / 2) / alpha));
    }
    return image;
}

namespace {

// Four corners of a node-space rectangle, counter-clockwise from the bottom-left, placed in
// frame pixels (rows from the top). False when a corner is not drawable.
bool placeCorners(const Transform& world, Rect rect, int frameHeight, SDL_Vertex* out) {
    const Vec2 corners[4] = {
        {rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.maxX(), rect.maxY()}, {rect.minX(), rect.maxY()}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(corners[i]);
        float y = static_cast<float>(frameHeight) - p.y;
        if (!(std::fabs(p.x) <= maxCoordinate && std::fabs(y) <= maxCoordinate)) return false;
        out[i].position = SDL_FPoint{p.x, y};
    }
    return true;
}

constexpr int quadIndices[6] = {0, 1, 2, 0, 2, 3};

bool isUpright(const Transform& world) {
    return std::fabs(world.b) <= uprightTolerance && std::fabs(world.c) <= uprightTolerance;
}

// The whole frame pixels an upright drawing of `destination` covers (pixel edges nearest to
// its edges), or false when it covers none or lies too far out.
bool placeUpright(const Transform& world, Rect destination, int frameHeight, SDL_Rect& out) {
    Vec2 a = world.apply(Vec2{destination.minX(), destination.minY()});
    Vec2 b = world.apply(Vec2{destination.maxX(), destination.maxY()});
    float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    float top = static_cast<float>(frameHeight) - std::max(a.y, b.y);
    float bottom = static_cast<float>(frameHeight) - std::min(a.y, b.y);
    if (!(std::fabs(left) <= maxCoordinate && std::fabs(right) <= maxCoordinate && std::fabs(top) <= maxCoordinate &&
          std::fabs(bottom) <= maxCoordinate))
        return false;
    int x0 = static_cast<int>(std::lround(left)), x1 = static_cast<int>(std::lround(right));
    int y0 = static_cast<int>(std::lround(top)), y1 = static_cast<int>(std::lround(bottom));
    out = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    return out.w > 0 && out.h > 0;
}

bool isWhole(float v) { return v == std::floor(v); }

}  // namespace

void SoftwareRenderer::drawImage(const Image& image, Rect source, Rect destination, const Transform& world, Color3 tint,
                                 std::uint8_t opacity, bool flipX, DrawProgram program) {
    if (!valid() || opacity == 0 || state_->clippedOut() || !pixelsComplete(image)) return;
    if (source.size.width <= 0 || source.size.height <= 0) return;
    const auto w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    Rect inside = source.intersection(Rect{0, 0, w, h});
    if (inside.size.width <= 0 || inside.size.height <= 0) return;

    // Whatever of the source lies outside the picture is cut from the destination as well.
    float x0 = destination.minX(), x1 = destination.maxX(), y0 = destination.minY(), y1 = destination.maxY();
    float cutLeft = (inside.minX() - source.minX()) / source.size.width;
    float cutRight = (source.maxX() - inside.maxX()) / source.size.width;
    if (flipX) std::swap(cutLeft, cutRight);
    float cutTop = (inside.minY() - source.minY()) / source.size.height;
    float cutBottom = (source.maxY() - inside.maxY()) / source.size.height;
    x0 += cutLeft * destination.size.width;
    x1 -= cutRight * destination.size.width;
    y1 -= cutTop * destination.size.height;
    y0 += cutBottom * destination.size.height;
    const Rect shown{x0, y0, x1 - x0, y1 - y0};
    if (shown.size.width <= 0 || shown.size.height <= 0) return;

    SDL_Rect target{};
    const bool wholeSource =
        isWhole(inside.minX()) && isWhole(inside.minY()) && isWhole(inside.maxX()) && isWhole(inside.maxY());
    if (wholeSource && isUpright(world)) {
        if (!placeUpright(world, shown, height_, target)) return;
        // Not worth preparing when far larger than the frame; drawn as triangles below.
        const bool modest = static_cast<double>(target.w) * target.h <= 4.0 * width_ * height_;
        if (modest) {
            const SDL_Rect from{static_cast<int>(inside.minX()), static_cast<int>(inside.minY()),
                                static_cast<int>(inside.size.width), static_cast<int>(inside.size.height)};
            // The picture's top row shows at the top unless the world turns it upside down.
            const bool mirrorX = flipX != (world.a < 0);
            const bool mirrorY = world.d < 0;
            if (const State::Prepared* copy = state_->prepared(
                    image, PreparedKey{from, target.w, target.h, mirrorX, mirrorY, program, tint, opacity})) {
                state_->blit(*copy, target);
                return;
            }
            // No copy to be had: drawn as triangles below.
        }
    }

    SDL_Vertex vertices[4];
    if (!placeCorners(world, shown, height_, vertices)) return;
    bool opaque = false;
    SDL_Texture* texture = state_->texture(image, program, opaque);
    if (!texture) return;
    // A faded drawing blends even when the picture is opaque.
    SDL_SetTextureBlendMode(texture, opaque && opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Pictures have rows from the top: the top of the source meets the top of the destination.
    float u0 = inside.minX() / w, u1 = inside.maxX() / w;
    const float vTop = inside.minY() / h, vBottom = inside.maxY() / h;
    if (flipX) std::swap(u0, u1);
    const SDL_FPoint texCoords[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    const SDL_Color colour{tint.r, tint.g, tint.b, opacity};
    for (int i = 0; i < 4; ++i) {
        vertices[i].color = colour;
        vertices[i].tex_coord = texCoords[i];
    }
    SDL_RenderGeometry(state_->renderer, texture, vertices, 4, quadIndices, 6);
}

void SoftwareRenderer::fillRect(Rect rect, const Transform& world, Color4 color) {
    if (!valid() || color.a == 0 || state_->clippedOut()) return;
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    // Opaque fills replace what is below, which is much cheaper than blending.
    SDL_SetRenderDrawBlendMode(state_->renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(state_->renderer, color.r, color.g, color.b, color.a);
    if (isUpright(world)) {
        SDL_Rect target{};
        if (!placeUpright(world, rect, height_, target)) return;
        if (color.a == 255) {
            SDL_RenderFillRect(state_->renderer, &target);
        } else {
            state_->blendFill(target, color);
        }
        return;
    }
    SDL_Vertex vertices[4];
    if (!placeCorners(world, rect, height_, vertices)) return;
    for (SDL_Vertex& vertex : vertices) {
        vertex.color = SDL_Color{color.r, color.g, color.b, color.a};
        vertex.tex_coord = SDL_FPoint{0, 0};
    }
    SDL_RenderGeometry(state_->renderer, nullptr, vertices, 4, quadIndices, 6);
}

void SoftwareRenderer::pushClip(Rect worldRect) {
    if (!valid()) return;
    // Pixel edges nearest to the rectangle's, rows counted from the top.
    auto edge = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -maxCoordinate, maxCoordinate))); };
    int left = edge(worldRect.minX()), right = edge(worldRect.maxX());
    int top = height_ - edge(worldRect.maxY()), bottom = height_ - edge(worldRect.minY());
    SDL_Rect wanted{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    const SDL_Rect outer = state_->clips.empty() ? SDL_Rect{0, 0, width_, height_} : state_->clips.back();
    SDL_Rect clip{};
    if (!SDL_IntersectRect(&wanted, &outer, &clip)) clip = SDL_Rect{0, 0, 0, 0};
    state_->clips.push_back(clip);
    state_->applyClip();
}

void SoftwareRenderer::popClip() {
    if (!valid() || state_->clips.empty()) return;
    state_->clips.pop_back();
    state_->applyClip();
}

std::size_t SoftwareRenderer::cachedTextureCount() const { return state_->uploads.size(); }
std::size_t SoftwareRenderer::cachedBytes() const { return state_->cachedBytes; }

}  // namespace engine
