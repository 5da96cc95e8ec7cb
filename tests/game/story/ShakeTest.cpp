// The shake action and its noise: offsets stay within the magnitude, calm down over the
// second half, leave the node's own transform alone and are gone when the action ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/HeadlessFixture.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Sprite.h"
#include "game/story/Shake.h"

namespace {

// Checks the noise and the shake's offset formula as plain functions first, then the action
// running on a sprite. The direct tests sample a range of inputs and compare them with a bound, so
// no exact noise value is fixed. The node tests step a headless driver frame by frame and read the
// shake back from the sprite's display offset, apart from its position.
TEST(SimplexNoise, StaysWithinOneVariesAndIsSmooth) {
    float lowest = 1, highest = -1;
    float largestStep = 0;
    for (int i = 0; i < 4000; ++i) {
        const float x = -1000.0f + static_cast<float>(i) * 0.37f;
        const float y = 1000.0f - static_cast<float>(i) * 0.23f;
        const float value = simplexNoise(x, y);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        largestStep = std::max(largestStep, std::fabs(simplexNoise(x + 0.001f, y) - value));
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_GT(highest - lowest, 1.0f) << "the field has hills and valleys";
    EXPECT_LT(largestStep, 0.05f) << "a tiny move changes it a little";
    EXPECT_FLOAT_EQ(simplexNoise(12.5f, -3.25f), simplexNoise(12.5f, -3.25f));
}

TEST(ShakeOffset, IsFullUntilHalfWayAndFadesToNothingAtTheEnd) {
    const float magnitude = 50;
    float early = 0;
    for (int i = 0; i <= 100; ++i) {
        const float t = static_cast<float>(i) / 100;
        const engine::Vec2 o = Shake::offsetAt(-417.3f, t, 1.0f, magnitude);
        // Full magnitude up to t = 0.5, then a straight line down to zero: 50 at 0.5, 25 at 0.75,
        // 0 at 1.
        const float allowed = magnitude * std::min(1.0f, 2.0f - 2.0f * t);
        EXPECT_LE(std::fabs(o.x), allowed + 1e-4f) << "t " << t;
        EXPECT_LE(std::fabs(o.y), allowed + 1e-4f) << "t " << t;
        if (t <= 0.5f) early = std::max(early, std::max(std::fabs(o.x), std::fabs(o.y)));
    }
    EXPECT_GT(early, 1.0f) << "it does shake";
    EXPECT_EQ(Shake::offsetAt(-417.3f, 1.0f, 1.0f, magnitude), (engine::Vec2{}));
}

class ShakeOnNode : public engine::testing::HeadlessTest {};

TEST_F(ShakeOnNode, OffsetsStayWithinTheMagnitudeAndAreGoneAfterTheAction) {
    engine::Sprite* pest = engine::Sprite::create();
    pest->setPosition(300, 400);
    // An offset set before the shake shows that the shake adds to it and takes away its own part
    // alone.
    pest->setDisplayOffset({3, -2});
    scene->addChild(pest);
    const float magnitude = 20;
    pest->runAction(Shake::create(4.0f, 1.0f, magnitude));

    bool moved = false;
    // Stops one frame short of the 4 s end, after 239 frames, so the shake is still running at
    // each check; the two frames after the loop carry it past the end.
    for (int frame = 0; frame < 4 * 60 - 1; ++frame) {
        driver.frames(1);
        const engine::Vec2 shake = pest->displayOffset() - engine::Vec2{3, -2};
        EXPECT_LE(std::fabs(shake.x), magnitude);
        EXPECT_LE(std::fabs(shake.y), magnitude);
        moved = moved || std::fabs(shake.x) > 0.5f || std::fabs(shake.y) > 0.5f;
        ASSERT_EQ(pest->position(), (engine::Vec2{300, 400})) << "its own place stays";
    }
    EXPECT_TRUE(moved);
    driver.frames(2);
    EXPECT_EQ(pest->actionCount(), 0u);
    EXPECT_EQ(pest->displayOffset(), (engine::Vec2{3, -2}));
}

TEST_F(ShakeOnNode, AStoppedRepeatingShakeLeavesNoOffset) {
    engine::Sprite* pest = engine::Sprite::create();
    scene->addChild(pest);
    pest->runAction(engine::actions::repeatForever(Shake::create(4.0f, 1.0f, 50.0f)));
    // 5.2 s is 1.2 s into the second 4 s round, so the stop comes in mid-shake and not at a
    // natural end.
    driver.seconds(5.2);
    EXPECT_NE(pest->displayOffset(), (engine::Vec2{})) << "shaking again in its second round";
    pest->stopAllActions();
    EXPECT_EQ(pest->displayOffset(), (engine::Vec2{}));
}

}  // namespace
