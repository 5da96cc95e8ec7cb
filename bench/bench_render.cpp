// Drawing a 720 x 1280 frame offscreen, as a fraction of the 16.7 ms frame budget, each frame
// drawn by our renderer and, side by side in the same run, by SDL2's own software renderer
// (PeerCanvas: SDL_CreateSoftwareRenderer on a surface of the same size); the figure beside
// each is our time over SDL's (target: at most 1). The scenes: 500 sprites over a full-screen
// backdrop, sized as a game frame's are (most small: particles, icons; some tile-sized; a few
// large; all at the device scale of that screen, 1.125, a quarter larger still), a few of them
// turned, tinted, faded or grey (target: under 25 %); the same 500 all turned, the worst case;
// and a full frame of the puzzle (16 tiles, the hint wiggling).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GameBench.h"
#include "PeerCanvas.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "game/menus/GTHome.h"
#include "game/puzzle/GlyphtalePanel.h"

namespace {

using gamebench::frameBudgetNs;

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

// The director's scene drawn by our renderer and by SDL's, one after the other each
// iteration (after `beforeFrame`), both timed; the figures are budget_% (ours), sdl_budget_%
// and their ratio.
template <class BeforeFrame>
void drawSideBySide(benchmark::State& state, engine::Director& director, BeforeFrame beforeFrame) {
    engine::SoftwareRenderer ours(720, 1280);
    gamebench::PeerCanvas sdl(720, 1280);
    if (!ours.valid() || !sdl.valid()) {
        state.SkipWithError("no renderer");
        return;
    }
    auto drawOurs = [&] {
        ours.beginFrame(engine::Color4{0, 0, 0, 255});
        director.drawScene(ours);
        ours.endFrame();
    };
    auto drawSdl = [&] {
        sdl.beginFrame(engine::Color4{0, 0, 0, 255});
        director.drawScene(sdl);
        sdl.endFrame();
    };
    // Uploads and prepared pictures, for both.
    drawOurs();
    drawSdl();
    gamebench::FrameTimes oursTimes, sdlTimes;
    for (auto _ : state) {
        beforeFrame();
        auto start = gamebench::Clock::now();
        drawOurs();
        const double took = gamebench::nanosecondsSince(start);
        start = gamebench::Clock::now();
        drawSdl();
        sdlTimes.add(gamebench::nanosecondsSince(start));
        oursTimes.add(took);
        state.SetIterationTime(took / 1e9);
    }
    oursTimes.report(state);
    sdlTimes.report(state, "sdl_");
    state.counters["ratio_to_sdl"] = oursTimes.mean() / sdlTimes.mean();
}

// 500 sprites of 12 pictures, one in `turnedEvery` turned.
void drawSprites(benchmark::State& state, int turnedEvery) {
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
    drawSideBySide(state, runtime.director(), [] {});
    state.counters["sprites"] = 500;
    state.counters["turned"] = turned;
}

void BM_FrameOf500Sprites(benchmark::State& state) { drawSprites(state, 25); }
BENCHMARK(BM_FrameOf500Sprites)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FrameOf500TurnedSprites(benchmark::State& state) { drawSprites(state, 1); }
BENCHMARK(BM_FrameOf500TurnedSprites)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The puzzle of level 11 (the hint wiggling over its tiles), a frame of logic before each
// drawing.
void BM_PuzzleFrame(benchmark::State& state) {
    gamebench::TemporaryDirectory data("render");
    gamebench::Game game(data.path(), gamebench::playedUpTo(10), {}, gamebench::Drawn::yes);
    game.launch();
    GlyphtalePanel* panel = nullptr;
    if (game.runUntil([] { return GTHome::sharedManager() != nullptr; })) {
        game.driver.tap(*GTHome::sharedManager()->playButton.get());
        game.driver.frames(2);
        panel = GlyphtalePanel::sharedManager();
    }
    if (!panel) {
        state.SkipWithError("no puzzle panel");
        return;
    }
    panel->showHint();
    drawSideBySide(state, game.runtime().director(), [&] {
        game.driver.frames(1);
        game.log.clear();
    });
}
BENCHMARK(BM_PuzzleFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
