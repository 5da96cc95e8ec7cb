// Timers and per-frame updates: intervals, counts, delays, unscheduling from inside.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Checks timers and per-frame updates through one node in a running scene. SetUp gives each test a
// fresh node that is already in the scene. A test registers its callbacks first, then steps the
// driver by whole frames and compares the counters the callbacks changed. Sixty frames make one
// second, so an interval in seconds times sixty gives the frame on which a timer is due.
class Timers : public testing::HeadlessTest {
protected:
    Node* node = nullptr;
    void SetUp() override {
        node = Node::create();
        scene->addChild(node);
    }
};

TEST_F(Timers, FireOncePerIntervalReached) {
    std::vector<unsigned long> at;
    // The callback runs before its own frame is counted as drawn, so the + 1 gives the number of
    // the current frame.
    node->schedule([&](float) { at.push_back(runtime.director().framesDrawn() + 1); }, 0.07f, "tick");
    driver.frames(60);
    // 0.07 s is 4.2 frames: the first tick on frame 5, fourteen in one second.
    ASSERT_EQ(at.size(), 14u);
    EXPECT_EQ(at.front(), 5u);
}

TEST_F(Timers, CountDelayAndZeroInterval) {
    int limited = 0, delayed = 0, everyFrame = 0;
    unsigned long firstDelayed = 0;
    node->schedule([&](float) { ++limited; }, 0.1f, 3, 0, "limited");
    // A count of 0 sets no limit, whereas the count of 3 above ends its timer after the third
    // call.
    node->schedule(
        [&](float) {
            if (++delayed == 1) firstDelayed = runtime.director().framesDrawn() + 1;
        },
        0.5f, 0, 0.5f, "delayed");
    node->schedule([&](float) { ++everyFrame; }, 0, "frame");
    driver.frames(60);
    EXPECT_EQ(limited, 3);
    EXPECT_FALSE(node->isScheduled("limited"));
    EXPECT_EQ(firstDelayed, 30u) << "the first call after the delay";
    EXPECT_EQ(delayed, 2) << "then every interval: at 0.5 s and 1.0 s";
    EXPECT_EQ(everyFrame, 60);
}

TEST_F(Timers, OnceRunsOnceAfterItsDelay) {
    int runs = 0;
    node->scheduleOnce([&](float) { ++runs; }, 2.0f, "once");
    // 2.0 s is 120 frames, so frame 119 is the last one without a call.
    driver.frames(119);
    EXPECT_EQ(runs, 0);
    driver.frames(1);
    EXPECT_EQ(runs, 1);
    driver.frames(200);
    EXPECT_EQ(runs, 1);
}

TEST_F(Timers, UnschedulingFromInsideACallbackIsSafe) {
    int self = 0, other = 0;
    node->schedule(
        [&](float) {
            ++self;
            node->unschedule("self");
            node->unschedule("other");
        },
        0, "self");
    // Registered second, so its turn in a frame comes after the callback that unschedules it.
    node->schedule([&](float) { ++other; }, 0, "other");
    driver.frames(5);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0) << "unscheduled earlier in the same frame";
}

TEST_F(Timers, SchedulingTheSameKeyReplacesTheTimer) {
    int first = 0, second = 0;
    node->schedule([&](float) { ++first; }, 0, "k");
    node->schedule([&](float) { ++second; }, 0, "k");
    driver.frames(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
}

TEST_F(Timers, PerFrameUpdatesGetTheFrameTime) {
    struct Updating : Node {
        double total = 0;
        void update(float dt) override { total += dt; }
    };
    auto* updating = createObject<Updating>();
    scene->addChild(updating);
    updating->scheduleUpdate();
    driver.frames(60);
    // Sixty steps of about 1/60 s each, with room for float rounding in the sum.
    EXPECT_NEAR(updating->total, 1.0, 1e-4);
    updating->unscheduleUpdate();
    driver.frames(10);
    EXPECT_NEAR(updating->total, 1.0, 1e-4);
}

TEST_F(Timers, ACallbackMayRemoveItsOwnNode) {
    int runs = 0;
    node->schedule(
        [&](float) {
            ++runs;
            // Leaving the scene ends the timer too: four more frames pass and the count stays at
            // 1.
            node->removeFromParent();
        },
        0, "suicide");
    driver.frames(5);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace engine
