// Frame animations: frames shown in order at their times, loops, and what is left alone.
#include <gtest/gtest.h>

#include "FxFixture.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace {

// Plays frame animations on a sprite and checks which picture is up after a given number of
// frames. The fixture writes a sheet and its property list into the asset folder and loads them
// into the shared frame cache, from which animations and sprites then look their frames up by
// name. The index calculation is also tested on its own, with frames made in memory. These names
// are both the keys in the property list and the order of play.
const std::vector<std::string> blastFrames = {"s0001.png", "s0002.png", "s0003.png",
                                              "s0004.png", "s0005.png", "s0006.png"};

class FrameAnimation : public testing::AssetFolderTest {
protected:
    // A sheet of six 4×4 frames side by side, as the explosion uses.
    void SetUp() override {
        writePicture("fx/WordBlast.png", 24, 4);
        ValueMap frames;
        for (std::size_t i = 0; i < blastFrames.size(); ++i) {
            // Frames lie 4 pixels apart: for i = 2 the rectangle is {{8,0},{4,4}}, and the sixth
            // ends at the sheet's width of 24.
            frames[blastFrames[i]] = ValueMap{
                {"frame", "{{" + std::to_string(4 * i) + ",0},{4,4}}"}, {"offset", "{0,0}"}, {"sourceSize", "{4,4}"}};
        }
        writePlist("fx/WordBlast.plist",
                   ValueMap{{"frames", frames}, {"metadata", ValueMap{{"textureFileName", "WordBlast.png"}}}});
        ASSERT_TRUE(SpriteFrameCache::shared().addFramesFromFile("fx/WordBlast.plist"));
    }
};

TEST_F(FrameAnimation, ShowsTheFramesInOrderAtTheirTimesAndEndsOnTheLast) {
    Animation* blast = Animation::createWithFrameNames(blastFrames, 0.125f);
    ASSERT_EQ(blast->frames().size(), 6u);
    EXPECT_DOUBLE_EQ(blast->duration(), 0.75);
    Sprite* sprite = Sprite::createWithFrameName("s0001.png");
    scene->addChild(sprite, 100);
    sprite->runAction(actions::animate(blast));

    // Frames of 1/60 s: frame 15 is exactly 0.25 s, where the third picture starts.
    const std::vector<std::pair<int, std::string>> shownAfter = {
        {1, "s0001.png"},  {7, "s0001.png"},  {8, "s0002.png"},  {14, "s0002.png"}, {15, "s0003.png"},
        {22, "s0003.png"}, {23, "s0004.png"}, {29, "s0004.png"}, {30, "s0005.png"}, {37, "s0005.png"},
        {38, "s0006.png"}, {44, "s0006.png"}, {45, "s0006.png"}, {90, "s0006.png"},
    };
    int frames = 0;
    for (const auto& [until, name] : shownAfter) {
        // The table holds totals since the start, so only the difference is stepped: from 8 to 14
        // is 6 frames.
        driver.frames(until - frames);
        frames = until;
        ASSERT_TRUE(sprite->frame());
        EXPECT_EQ(sprite->frame()->name, name) << "after " << until << " frames";
    }
    EXPECT_EQ(sprite->actionCount(), 0u) << "done after 0.75 s";
}

TEST(FrameIndex, WrapsThroughTheLoopsAndHoldsTheLastFrameAtTheEnd) {
    auto frame = [](std::string name) {
        auto f = std::make_shared<SpriteFrame>();
        f->name = std::move(name);
        return f;
    };
    // Declared before the Strong handles so that it is destroyed after them.
    Runtime runtime(testing::headlessOptions());
    Strong<Animation> three(Animation::create({frame("a"), frame("b"), frame("c")}, 0.1f, 2));
    EXPECT_NEAR(three->duration(), 0.6, 1e-6);
    // The first number is the part of the whole run that has passed, loops included. Three frames
    // twice make six slots: 0.67 * 6 = 4.02 is slot 4, which is frame 1 of the second loop. At 1.0
    // the slot would be 6 and wrap to frame 0, but the last frame is held.
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0}, {0.16f, 0}, {1 / 6.0f, 1}, {0.34f, 2}, {0.49f, 2},
        {0.5f, 0}, {0.67f, 1}, {0.84f, 2},    {0.99f, 2}, {1.0f, 2},
    };
    for (const auto& [t, index] : cases) EXPECT_EQ(three->frameIndexAt(t), index) << "t = " << t;

    // 0.7f is a hair below 0.7: the eighth of ten frames still starts there.
    std::vector<std::shared_ptr<SpriteFrame>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(frame(std::to_string(i)));
    Strong<Animation> tenFrames(Animation::create(ten, 0.1f));
    EXPECT_EQ(tenFrames->frameIndexAt(0.7f), 7);
    // Keeps the rounding allowance small: 6.9 slots must still give frame 6.
    EXPECT_EQ(tenFrames->frameIndexAt(0.69f), 6);

    Strong<Animation> none(Animation::create({}, 0.1f));
    EXPECT_EQ(none->frameIndexAt(0.5f), -1);
    EXPECT_DOUBLE_EQ(none->duration(), 0.0);
}

TEST_F(FrameAnimation, UnknownFramesAreLeftOutAndOtherNodeKindsAreLeftAlone) {
    Animation* partial = Animation::createWithFrameNames({"s0001.png", "s0009.png", "s0002.png"}, 0.1f);
    EXPECT_TRUE(logs.contains("Sprite frame not found: s0009.png"));
    ASSERT_EQ(partial->frames().size(), 2u);
    EXPECT_EQ(partial->frames()[1]->name, "s0002.png");
    EXPECT_EQ(actions::animate(nullptr), nullptr);

    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(actions::animate(partial));
    // The two frames that were found last 0.2 s together, which is 12 frames.
    driver.frames(12);
    EXPECT_EQ(plain->actionCount(), 0u) << "runs its time out on a node that shows no frames";
}

}  // namespace
}  // namespace engine
