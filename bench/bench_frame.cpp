// One headless frame of a tree of 500 nodes with 200 running actions, as a fraction of the
// 16.7 ms frame budget (target: under 1 %).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/actions/Actions.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// In nanoseconds, about 16,666,667, to match the unit in which the frames are summed below.
constexpr double frameBudgetNs = 1e9 / 60.0;

// Builds the scene once, then times single driver frames, so only the running of frames is
// measured and not the construction. The frames are also summed by hand, because the budget
// counter needs the mean within the function.
void BM_FrameOf500NodesWith200Actions(benchmark::State& state) {
    engine::RuntimeOptions options;
    options.seed = 1;
    engine::Runtime runtime(options);
    engine::HeadlessDriver driver(runtime);
    engine::Scene* scene = engine::Scene::create();
    runtime.director().runScene(scene);

    // 50 groups of 10 nodes, two levels deep, as panels with tiles and their decorations are.
    int actionsRun = 0;
    // Each group is one node plus nine tiles, so 50 * 10 = 500; the scene itself makes the 501
    // reported below.
    for (int g = 0; g < 50; ++g) {
        engine::Node* group = engine::Node::create();
        scene->addChild(group, g % 7);
        for (int i = 0; i < 9; ++i) {
            engine::Sprite* tile = engine::Sprite::create();
            tile->setContentSize({100, 100});
            tile->setPosition(static_cast<float>(i * 80), static_cast<float>(g * 25));
            group->addChild(tile, i % 3);
            // The first four tiles of each group get an action: 50 * 4 = 200, which is exactly the
            // cap.
            if (actionsRun < 200 && i < 4) {
                using namespace engine::actions;
                auto* wiggle = sequence({spawn({scaleTo(0.2f, 1.1f), rotateTo(0.12f, -30)}), rotateTo(0.12f, 30),
                                         rotateTo(0.12f, -30), spawn({rotateTo(0.12f, 0), scaleTo(0.2f, 1.0f)}),
                                         moveBy(0.2f, {0, 15}), delay(0.05f)});
                // The sequence brings rotation back to 0 and scale to 1, so these start each
                // repetition from the same values.
                tile->runAction(repeatForever(wiggle));
                ++actionsRun;
            }
        }
    }
    // Two untimed frames keep the work of the first frames out of the mean.
    driver.frames(2);

    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        driver.frames(1);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    // A literal, to be changed together with the loop bounds above.
    state.counters["nodes"] = 501;
    state.counters["actions"] = static_cast<double>(runtime.scheduler().totalActions());
    // Mean frame time as a percentage of the budget: a mean of 166,667 ns gives 1.
    state.counters["budget_%"] = 100.0 * total / static_cast<double>(state.iterations()) / frameBudgetNs;
}
BENCHMARK(BM_FrameOf500NodesWith200Actions)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
