// The director's viewport and frame loop, and the headless driver's search and dump.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/HeadlessFixture.h"
#include "engine/actions/Actions.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Image.h"
#include "support/Files.h"

namespace engine {
namespace {

// The scale is the larger ratio, so the design area covers the frame and overflows on the other
// axis. Here 1080/480 is 2.25 and 1920/320 is 6, so the width is cropped: 1080/6 leaves 180 of 480
// design points visible, and (480 - 180)/2 puts the left edge at x 150.
TEST(Viewport, NoBorderFillsTheFrameAndCrops) {
    RuntimeOptions options;
    options.frameSize = {1080, 1920};
    options.insetTop = 90;
    Runtime runtime(options);
    Director& director = runtime.director();
    director.setDesignResolution({480, 320});
    EXPECT_FLOAT_EQ(director.contentScale(), 6.0f) << "the larger of 1080/480 and 1920/320";
    EXPECT_NEAR(director.visibleSize().width, 180, 1e-3);
    EXPECT_NEAR(director.visibleOrigin().x, 150, 1e-3);

    // With the design equal to the frame, one point is one pixel, so the inset can be read
    // straight off: 1920 - 90 = 1830. World y runs up, so a top inset shortens the safe area and
    // leaves its origin at 0.
    director.setDesignResolution(director.frameSize());
    EXPECT_FLOAT_EQ(director.contentScale(), 1.0f);
    EXPECT_EQ(director.visibleSize(), (Size{1080, 1920}));
    EXPECT_EQ(director.safeArea(), (Rect{0, 0, 1080, 1830}));
}

class Loop : public testing::HeadlessTest {};

// The 30 frames asked for while stopped must not be saved up. After the restart another 30 frames
// are half a second of a one-second move by 60, hence 30; had the stopped time counted, the node
// would have reached 60.
TEST_F(Loop, AStoppedLoopRunsNothingUntilRestarted) {
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(actions::moveBy(1, {60, 0}));
    runtime.director().stopFrameLoop();
    driver.frames(30);
    EXPECT_FLOAT_EQ(node->positionX(), 0);
    runtime.director().startFrameLoop();
    driver.frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
}

// Ending before the first frame means that even the first of the five requested frames is not
// drawn.
TEST_F(Loop, EndStopsTheDriver) {
    runtime.director().end();
    driver.frames(5);
    EXPECT_EQ(runtime.director().framesDrawn(), 0u);
}

// At 60 frames a second, 2.5 s is 150 frames. The clock advances by the frames run rather than by
// real time, so the result is the same on a slow machine.
TEST_F(Loop, SecondsRoundToWholeFramesAndMoveTheClock) {
    driver.seconds(2.5);
    EXPECT_EQ(runtime.director().framesDrawn(), 150u);
    EXPECT_NEAR(runtime.clock().now(), 2.5, 1e-6);
    EXPECT_EQ(runtime.clock().unixTime(), 1'700'000'002);
}

class Driver : public testing::HeadlessTest {};

// Quotes let a value hold a space. A key without "=", an unknown key, a tag that is no number and
// an empty selector are each refused, and the error text may be left out by the caller.
TEST(Selectors, ParseAndRefuse) {
    auto s = NodeSelector::parse("class=Letter tag=3 text=\"Already Found\" index=2");
    ASSERT_TRUE(s);
    EXPECT_EQ(*s->className, "Letter");
    EXPECT_EQ(*s->tag, 3);
    EXPECT_EQ(*s->text, "Already Found");
    EXPECT_EQ(s->index, 2);
    std::string error;
    EXPECT_FALSE(NodeSelector::parse("class", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(NodeSelector::parse("colour=red"));
    EXPECT_FALSE(NodeSelector::parse("tag=x"));
    EXPECT_FALSE(NodeSelector::parse(""));
}

// The front node is added first but has the higher z, so the order found comes from z and not from
// addition. The index counts from 0 and passes over hidden nodes, which is why index 2 finds
// nothing although three nodes bear the name. The scene itself can be found too.
TEST_F(Driver, FindsShownNodesInDrawingOrder) {
    Node* back = Node::create();
    Node* front = Node::create();
    Node* hidden = Node::create();
    scene->addChild(front, 2, "item");
    scene->addChild(back, 1, "item");
    scene->addChild(hidden, 3, "item");
    hidden->setVisible(false);
    EXPECT_EQ(driver.find("name=item"), back);
    EXPECT_EQ(driver.find("name=item index=1"), front);
    EXPECT_EQ(driver.find("name=item index=2"), nullptr);
    EXPECT_EQ(driver.find("class=Scene"), scene);
}

// The holder's offset has to be included: the box starts at (100, 100) and half of 50 x 30 is
// added, giving (125, 115). A tap computed in the target's own space would land at (25, 15).
TEST_F(Driver, TapHitsTheCentreOfANodesWorldBox) {
    Node* holder = Node::create();
    holder->setPosition(100, 100);
    scene->addChild(holder);
    auto* target = ColorLayer::create({255, 0, 0, 255}, {50, 30});
    holder->addChild(target);
    Vec2 got;
    auto listener = std::make_shared<TouchListener>();
    listener->began = [&](Touch& t) {
        got = t.location();
        return true;
    };
    target->addTouchListener(listener);
    driver.tap(*target);
    EXPECT_EQ(got, (Vec2{125, 115}));
}

// Where a person would tap: the centre of what is drawn, not of the bounds, cut to the clipping
// above; nothing drawn, nothing seen or a centre off the frame gives no aim point.
TEST_F(Driver, AimsAtTheCentreOfWhatANodeDraws) {
    // A button whose picture is centred on its origin, as the game's scrollable buttons are.
    Node* button = Node::create();
    button->setContentSize({100, 60});
    button->setPosition(200, 300);
    auto* picture = ColorLayer::create({255, 0, 0, 255}, {100, 60});
    // Shifted by half its size, the picture covers x 150 to 250 and y 270 to 330 in the world, so
    // its centre falls on the button's own position.
    picture->setPosition(-50, -30);
    button->addChild(picture);
    scene->addChild(button, 0, "button");
    EXPECT_EQ(driver.aimPoint(*button), (Vec2{200, 300})) << "the bounds' centre would be (250, 330)";

    // Half of it hidden by a clipping rectangle above it: the visible half.
    auto* window = ClippingRectNode::create({0, 0, 1000, 300});
    // The layer spans y 270 to 330 and the clip ends at 300, leaving 270 to 300 with its centre at
    // 285. The width is not cut, so x stays at 200.
    Node* clipped = Node::create();
    auto* below = ColorLayer::create({0, 255, 0, 255}, {100, 60});
    below->setPosition(150, 270);
    clipped->addChild(below);
    window->addChild(clipped);
    scene->addChild(window, 0, "button");
    EXPECT_EQ(driver.aimPoint(*clipped), (Vec2{200, 285}));

    // A content size alone gives nothing to aim at; only what is drawn counts.
    Node* nothing = Node::create();
    nothing->setContentSize({100, 100});
    scene->addChild(nothing, 0, "button");
    EXPECT_FALSE(driver.aimPoint(*nothing)) << "draws nothing";
    auto* clear = ColorLayer::create({0, 0, 255, 0}, {100, 100});
    scene->addChild(clear, 0, "button");
    EXPECT_FALSE(driver.aimPoint(*clear)) << "fully transparent";
    auto* above = ColorLayer::create({0, 0, 255, 255}, {100, 100});
    // The layer spans y 1240 to 1340, so its centre at 1290 is past the top of the 1280-high
    // frame.
    above->setPosition(300, 1280 - 40);
    scene->addChild(above, 0, "button");
    EXPECT_FALSE(driver.aimPoint(*above)) << "its centre lies above the frame, though a strip of it shows";

    // The index counts only the matches a person could tap.
    EXPECT_EQ(driver.findAimPoint("name=button"), (Vec2{200, 300}));
    EXPECT_EQ(driver.findAimPoint("name=button index=1"), (Vec2{200, 285}));
    EXPECT_FALSE(driver.findAimPoint("name=button index=2"));
    // Hiding the first match moves the later ones up, so the clipping node becomes index 0.
    button->setVisible(false);
    EXPECT_EQ(driver.findAimPoint("name=button"), (Vec2{200, 285}));
}

TEST_F(Driver, DumpsEveryNodeWithItsKeys) {
    auto* sprite = Sprite::create("Images/none.png");
    sprite->setPosition(10, 20);
    sprite->setTag(4);
    sprite->setName("tile");
    scene->addChild(sprite, 3);
    // No frame runs before the dump, so the action is still in progress and is counted as 1.
    sprite->runAction(actions::moveBy(1, {1, 1}));
    nlohmann::json root = driver.dump();
    EXPECT_EQ(root["class"], "Scene");
    ASSERT_EQ(root["children"].size(), 1u);
    const nlohmann::json& s = root["children"][0];
    for (const char* key : {"class", "name", "tag", "z", "position", "world", "anchor", "size", "scale", "rotation",
                            "visible", "shown", "opacity", "color", "image", "actions", "children"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["class"], "Sprite");
    EXPECT_EQ(s["z"], 3);
    EXPECT_EQ(s["tag"], 4);
    EXPECT_EQ(s["image"], "Images/none.png");
    EXPECT_EQ(s["actions"], 1);
    EXPECT_EQ(s["position"], nlohmann::json({10.0, 20.0}));
    EXPECT_FALSE(root.contains("image")) << "only nodes with a picture have one";

    // Nothing changes between the two dumps, so the file, once parsed, must equal the tree held in
    // memory.
    std::string path = ::testing::TempDir() + "dump.json";
    ASSERT_TRUE(driver.writeDump(path));
    std::ifstream in(path);
    EXPECT_EQ(nlohmann::json::parse(in), root);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The layer covers x 10 to 110 and y 0 to 50. Image rows count from the top, so row 1260 is about
// world y 20, inside it, while x 5 is just left of it. The layer is opaque, so its colour must
// come back exactly, without any black mixed in.
TEST_F(Driver, ScreenshotsAreThePixelsOfTheCurrentFrame) {
    auto* layer = ColorLayer::create({200, 10, 20, 255}, {100, 50});
    layer->setPosition(10, 0);
    scene->addChild(layer);
    std::string path = ::testing::TempDir() + "driver-shot.png";
    ASSERT_TRUE(driver.screenshot(path));
    auto image = decodePng(testing::readBytes(path));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 1280);
    const std::uint8_t* inside = image->at(50, 1280 - 20);  // rows from the top, world y up
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2]}), (std::vector<int>{200, 10, 20}));
    const std::uint8_t* outside = image->at(5, 1280 - 20);
    EXPECT_EQ(outside[0], 0) << "the frame is drawn on black";
    // A file that cannot be written is reported as false.
    EXPECT_FALSE(driver.screenshot("/nonexistent-folder/x/shot.png"));
}

}  // namespace
}  // namespace engine
