// Drawing a 720 x 1280 frame of 500 sprites offscreen over a full-screen backdrop, as a
// fraction of the 16.7 ms frame budget. The sprites are sized as a game frame's are: most
// small (particles, icons), some tile-sized, a few large, all at the device scale of that
// screen (1.125), a quarter larger still. In the game-like frame (target: under 25 %) a few
// are turned, tinted, faded or grey; the second frame turns every sprite, the worst case,
// with no target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace {

constexpr double frameBudgetNs = 1e9 / 60.0;

// A picture with an opaque middle and a soft transparent border, as tiles and icons have.
std::shared_ptr<engine::Texture> makePicture(int size, int seed) {
    engine::Image image;
    image.width = image.height = size;
    image.pixels.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = image.at(x, y);
            int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            p[0] = static_cast<std::uint8_t>((x * 7 + seed * 40) & 0xFF);
            p[1] = static_cast<std::uint8_t>((y * 5 + seed * 90) & 0xFF);
            p[2] = static_cast<std::uint8_t>((x + y + seed * 20) & 0xFF);
            p[3] = static_cast<std::uint8_t>(edge >= 4 ? 255 : edge * 60);
        }
    }
    return engine::Texture::fromImage("bench-" + std::to_string(seed), std::move(image));
}

// 500 sprites of 12 pictures, one in `turnedEvery` turned.
void drawFrames(benchmark::State& state, int turnedEvery) {
    engine::RuntimeOptions options;
    options.frameSize = {720, 1280};
    options.seed = 1;
    engine::Runtime runtime(options);
    engine::Scene* scene = engine::Scene::create();
    runtime.director().runScene(scene);
    scene->addChild(engine::ColorLayer::create(engine::Color4{240, 230, 210, 255}));

    constexpr float deviceScale = 1.125f;
    // Six small pictures, four tile-sized, two large.
    const int sizes[12] = {24, 32, 24, 32, 24, 32, 64, 64, 64, 64, 128, 128};
    std::vector<std::shared_ptr<engine::Texture>> pictures(12);
    for (int i = 0; i < 12; ++i) pictures[static_cast<std::size_t>(i)] = makePicture(sizes[i], i);
    int turned = 0;
    for (int i = 0; i < 500; ++i) {
        engine::Sprite* sprite = engine::Sprite::create();
        // Six in ten small, three tile-sized, one large.
        int kind = i % 10;
        std::size_t picture = kind < 6   ? static_cast<std::size_t>(i % 6)
                              : kind < 9 ? 6 + static_cast<std::size_t>(i % 4)
                                         : 10 + static_cast<std::size_t>(i % 2);
        sprite->setTexture(pictures[picture]);
        sprite->setPosition(static_cast<float>(40 + (i * 53) % 660), static_cast<float>(40 + (i * 97) % 1200));
        sprite->setScale(i % 4 == 0 ? 1.25f * deviceScale : deviceScale);
        if (i % turnedEvery == 0) {
            sprite->setRotation(static_cast<float>(5 + (i * 13) % 350));
            ++turned;
        }
        if (i % 7 == 0) sprite->setColor(engine::Color3{255, 200, 120});
        if (i % 11 == 0) sprite->setOpacity(160);
        if (i % 17 == 0) sprite->setProgram(engine::DrawProgram::GreyScale);
        scene->addChild(sprite, i % 5);
    }

    engine::SoftwareRenderer renderer(720, 1280);
    auto drawFrame = [&] {
        renderer.beginFrame(engine::Color4{0, 0, 0, 255});
        runtime.director().drawScene(renderer);
        renderer.endFrame();
    };
    drawFrame();  // uploads and prepared pictures

    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        drawFrame();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["sprites"] = 500;
    state.counters["turned"] = turned;
    state.counters["budget_%"] = 100.0 * total / static_cast<double>(state.iterations()) / frameBudgetNs;
}

void BM_FrameOf500Sprites(benchmark::State& state) { drawFrames(state, 25); }
BENCHMARK(BM_FrameOf500Sprites)->Unit(benchmark::kMicrosecond);

void BM_FrameOf500TurnedSprites(benchmark::State& state) { drawFrames(state, 1); }
BENCHMARK(BM_FrameOf500TurnedSprites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
