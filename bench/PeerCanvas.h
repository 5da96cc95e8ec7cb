// PeerCanvas: SDL2's own software renderer (SDL_CreateSoftwareRenderer over an RGBA surface)
// behind the engine's canvas, used the plain way SDL offers: each picture uploaded once as a
// texture (a grey copy for the grey program), tinted and faded by its colour and alpha mods and
// copied with SDL_RenderCopyF (SDL_RenderCopyExF turned about its centre or flipped); fills with SDL's fills, clips
// with its clip rectangle. The yardstick the drawing benchmarks hold our renderer against.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Canvas.h"
#include "engine/services/Image.h"

namespace gamebench {

// Draws straight into a memory surface, so no window is needed. A frame runs from beginFrame,
// through image and fill calls between matching pushClip and popClip calls, to endFrame. Engine
// coordinates have y going up and SDL's rows go down, so each drawing and clip call flips y with
// height_. Textures are made on first use, kept in uploads_ across frames and freed with the
// canvas.
class PeerCanvas : public engine::Canvas {
public:
    PeerCanvas(int width, int height) : height_(height) {
        // Zero starts no SDL subsystem; a software renderer over a surface needs none.
        SDL_Init(0);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        // Each step depends on the one before, so a failure anywhere leaves renderer_ null, which
        // valid() reports.
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        // This mode governs the fills, so a colour with alpha below 255 mixes with what is beneath
        // it. Textures carry their own mode, set in upload().
        if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ~PeerCanvas() override {
        // Textures belong to the renderer and the renderer draws into the surface, so they are
        // released in that order: textures, renderer, surface.
        for (auto& [image, upload] : uploads_)
            for (SDL_Texture* texture : {upload.colour, upload.grey})
                if (texture) SDL_DestroyTexture(texture);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    // The canvas owns raw SDL handles; a copy would destroy them a second time.
    PeerCanvas(const PeerCanvas&) = delete;
    PeerCanvas& operator=(const PeerCanvas&) = delete;

    bool valid() const { return renderer_ != nullptr; }

    void beginFrame(engine::Color4 clear) {
        // Empties the stack along with SDL's clip, so a push left open in one frame cannot narrow
        // the next.
        clips_.clear();
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
    }
    // SDL queues its drawings; they land here.
    void endFrame() { SDL_RenderFlush(renderer_); }

    void drawImage(const engine::Image& image, engine::Rect source, engine::Rect destination,
                   const engine::Transform& world, engine::Color3 tint, std::uint8_t opacity, bool flipX,
                   engine::DrawProgram program) override {
        if (image.empty() || opacity == 0) return;
        SDL_Texture* texture = upload(image, program == engine::DrawProgram::GreyScale);
        if (!texture) return;
        // Both mods stay on the cached texture between draws, so they are set every time;
        // otherwise a picture would keep the tint and opacity of its previous use.
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, opacity);
        // The destination's centre through the world, its sides scaled by the world's axes,
        // turned by the world's angle (SDL turns clockwise on a screen whose rows go down).
        const engine::Vec2 centre = world.apply(destination.center());
        // The lengths of the transformed axes give the scale whatever the turn: a quarter turn at
        // double size has a = 0 and b = 2, and still yields 2.
        const float scaleX = std::hypot(world.a, world.b), scaleY = std::hypot(world.c, world.d);
        const float w = destination.size.width * scaleX, h = destination.size.height * scaleY;
        // SDL wants the top left corner. With height_ 1280, a centre at y 300 and h 100, the top
        // is 1280 - 300 - 50 = 930.
        const SDL_FRect target{centre.x - w * 0.5f, static_cast<float>(height_) - centre.y - h * 0.5f, w, h};
        const double angle = -std::atan2(world.b, world.a) * 180.0 / 3.14159265358979;
        const SDL_Rect from{static_cast<int>(source.minX()), static_cast<int>(source.minY()),
                            static_cast<int>(source.size.width), static_cast<int>(source.size.height)};
        // Upright, unflipped pictures take the plain copy; a turn below a thousandth of a degree
        // counts as none.
        if (std::fabs(angle) < 1e-3 && !flipX) {
            SDL_RenderCopyF(renderer_, texture, &from, &target);
        } else {
            SDL_RenderCopyExF(renderer_, texture, &from, &target, angle, nullptr,
                              flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
    }

    void fillRect(engine::Rect rect, const engine::Transform& world, engine::Color4 color) override {
        if (color.a == 0) return;
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        const engine::Vec2 corners[4] = {{rect.minX(), rect.minY()},
                                         {rect.maxX(), rect.minY()},
                                         {rect.maxX(), rect.maxY()},
                                         {rect.minX(), rect.maxY()}};
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i) {
            const engine::Vec2 p = world.apply(corners[i]);
            vertices[i].position = SDL_FPoint{p.x, static_cast<float>(height_) - p.y};
            vertices[i].color = SDL_Color{color.r, color.g, color.b, color.a};
            vertices[i].tex_coord = SDL_FPoint{0, 0};
        }
        // With b and c near zero the rectangle stays parallel to the axes and one SDL fill covers
        // it; a turned or skewed one goes on to the triangles below.
        if (std::fabs(world.b) < 1e-4f && std::fabs(world.c) < 1e-4f) {
            // Corners 0 and 2 are opposite, and the y flip puts corner 0 at the bottom, hence the
            // minimum and absolute values. For a 30 x 40 rectangle at (10, 20), height_ 100 and no
            // transform, they land at (10, 80) and (40, 40), giving a box at (10, 40) of 30 x 40.
            const float x0 = std::min(vertices[0].position.x, vertices[2].position.x);
            const float y0 = std::min(vertices[0].position.y, vertices[2].position.y);
            const SDL_FRect box{x0, y0, std::fabs(vertices[2].position.x - vertices[0].position.x),
                                std::fabs(vertices[2].position.y - vertices[0].position.y)};
            SDL_RenderFillRectF(renderer_, &box);
            return;
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        static constexpr int quad[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, vertices, 4, quad, 6);
    }

    void pushClip(engine::Rect worldRect) override {
        SDL_Rect clip{
            static_cast<int>(std::lround(worldRect.minX())), height_ - static_cast<int>(std::lround(worldRect.maxY())),
            static_cast<int>(std::lround(worldRect.size.width)), static_cast<int>(std::lround(worldRect.size.height))};
        // The top entry already holds the intersection of everything below it, so intersecting
        // with it alone keeps nested clips inside all their parents.
        if (!clips_.empty()) SDL_IntersectRect(&clip, &clips_.back(), &clip);
        clips_.push_back(clip);
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
    void popClip() override {
        if (!clips_.empty()) clips_.pop_back();
        // Restores the enclosing clip, or turns clipping off once the stack is empty.
        SDL_RenderSetClipRect(renderer_, clips_.empty() ? nullptr : &clips_.back());
    }

private:
    struct Upload {
        std::uint64_t revision = 0;
        SDL_Texture* colour = nullptr;
        SDL_Texture* grey = nullptr;
    };

    // The picture as a texture, uploaded once per revision.
    SDL_Texture* upload(const engine::Image& image, bool grey) {
        Upload& upload = uploads_[&image];
        // A changed revision makes both textures stale, so both go, and each is rebuilt only when
        // next asked for.
        if (upload.revision != image.revision) {
            for (SDL_Texture* texture : {upload.colour, upload.grey})
                if (texture) SDL_DestroyTexture(texture);
            upload = Upload{image.revision};
        }
        // A reference into the cache entry, so the assignment below stores the new texture. If
        // creation fails it stays null and the next draw tries again.
        SDL_Texture*& slot = grey ? upload.grey : upload.colour;
        if (slot) return slot;
        // Works on a copy, so the greying never touches the image's own pixels.
        std::vector<std::uint8_t> pixels = image.pixels;
        if (grey) {
            for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
                // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (255 *
                // 299 + 500) / 1000 = 76. Alpha is left as it is.
                const auto l = static_cast<std::uint8_t>(
                    (pixels[i] * 299u + pixels[i + 1] * 587u + pixels[i + 2] * 114u + 500u) / 1000u);
                pixels[i] = pixels[i + 1] = pixels[i + 2] = l;
            }
        }
        slot =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (slot) {
            SDL_UpdateTexture(slot, nullptr, pixels.data(), image.width * 4);
            SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_BLEND);
        }
        return slot;
    }

    int height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<const engine::Image*, Upload> uploads_;
    std::vector<SDL_Rect> clips_;
};

}  // namespace gamebench
