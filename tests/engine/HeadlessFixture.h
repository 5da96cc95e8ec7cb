// HeadlessFixture: a headless engine runtime with a running scene and a driver, the base of
// the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/runtime/Director.h"
#include "engine/runtime/HeadlessDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"

namespace engine::testing {

inline RuntimeOptions headlessOptions() {
    RuntimeOptions options;
    options.frameSize = {720, 1280};
    options.seed = 7;
    options.epochStart = 1'700'000'000;
    return options;
}

class HeadlessTest : public ::testing::Test {
protected:
    explicit HeadlessTest(const RuntimeOptions& options = headlessOptions()) : runtime(options), driver(runtime) {
        scene = Scene::create();
        runtime.director().runScene(scene);
    }

    Runtime runtime;
    HeadlessDriver driver;
    Scene* scene = nullptr;
};

}  // namespace engine::testing
