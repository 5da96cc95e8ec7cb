// The node tree: drawing order, lookup, removal and clean-up, spaces, cascading opacity.
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "engine/actions/Actions.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

namespace engine {
namespace {

// Exercises the node tree in a headless scene: nodes are created, attached to a parent or to the
// fixture's scene, stepped with driver.frames and then queried. Actions, callbacks and enter or
// exit depend on a node being below the running scene, so those tests attach their parent to it,
// while ordering, lookup and opacity are checked on loose trees. A step counts as 1/60 s. Where a
// node is taken out and used across later frames, a Strong handle owns it meanwhile.
class NodeTree : public testing::HeadlessTest {};

std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* child : parent->children()) out.push_back(child->name());
    return out;
}

TEST_F(NodeTree, ChildrenAreOrderedByZThenArrival) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 2, "b");
    parent->addChild(Node::create(), 0, "first zero");
    parent->addChild(Node::create(), -1, "back");
    parent->addChild(Node::create(), 0, "second zero");
    EXPECT_EQ(names(parent), (std::vector<std::string>{"back", "first zero", "second zero", "b"}));

    // Raising z from 0 to 3 sorts again at once: the node passes "b" at 2, and "second zero" moves
    // up.
    parent->childByName("first zero")->setLocalZOrder(3);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"back", "second zero", "b", "first zero"}));
}

TEST_F(NodeTree, LooksUpDirectChildrenOnly) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child, 0, 7);
    child->addChild(grandchild, 0, "deep");
    EXPECT_EQ(parent->childByTag(7), child);
    EXPECT_EQ(parent->childByName("deep"), nullptr);
    EXPECT_TRUE(parent->hasChild(child));
    EXPECT_FALSE(parent->hasChild(grandchild));
    EXPECT_EQ(child->parent(), parent);
}

TEST_F(NodeTree, RemovalWithCleanUpStopsActionsAndCallbacksOfTheWholeSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    // Repeating forever, the action never ends by itself, so the later count of 0 can come only
    // from the clean-up.
    child->runAction(
        actions::repeatForever(actions::sequence({actions::call([&] { ++ticks; }), actions::delay(0.1f)})));
    child->schedule([&](float) { ++ticks; }, 0.05f, "tick");
    driver.frames(12);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(child->actionCount(), 1u);

    parent->removeFromParent(true);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->actionCount(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    int before = ticks;
    Strong<Node> keep(parent);
    scene->addChild(parent);
    driver.frames(30);
    EXPECT_EQ(ticks, before) << "nothing of the cleaned subtree runs again";
}

TEST_F(NodeTree, RemovalWithoutCleanUpPausesAndReAddingResumes) {
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(actions::moveBy(1.0f, {60, 0}));
    driver.frames(30);
    // Taken before the removal, since the scene lets go of the node there and it must last 30
    // frames outside.
    Strong<Node> keep(node);
    // An action that ran on would reach 60 during the absence, and one that was dropped would
    // still stand at 30 at the end.
    node->removeFromParent(false);
    driver.frames(30);
    EXPECT_NEAR(node->positionX(), 30, 0.01) << "paused while out of the scene";
    scene->addChild(node);
    driver.frames(30);
    EXPECT_NEAR(node->positionX(), 60, 0.01);
}

TEST_F(NodeTree, EnterAndExitReachTheWholeSubtree) {
    // Neither override calls Node's own version, yet the child must report itself as running
    // below, so that state may not depend on these hooks.
    struct Probe : Node {
        int entered = 0, exited = 0;
        void onEnter() override { ++entered; }
        void onExit() override { ++exited; }
    };
    auto* parent = createObject<Probe>();
    auto* child = createObject<Probe>();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->entered, 1);
    parent->removeAllChildren();
    EXPECT_EQ(child->exited, 1);
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(NodeTree, ConvertsBetweenNodeAndWorldSpace) {
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 5);
    parent->addChild(child);
    scene->addChild(parent);

    // The anchor sits at (5, 5) in the parent, so the world point is 100 + 2 * 5 = 110 and 200 + 2
    // * 5 = 210.
    Vec2 world = child->worldAnchorPosition();
    EXPECT_NEAR(world.x, 110, 1e-3);
    EXPECT_NEAR(world.y, 210, 1e-3);
    // Node space counts from the child's corner, not from its anchor: half of 10 by 20 gives (5,
    // 10).
    Vec2 local = child->convertToNodeSpace({110, 210});
    EXPECT_NEAR(local.x, 5, 1e-3);
    EXPECT_NEAR(local.y, 10, 1e-3);
    // The box is in the parent's space, before the parent's scale: 5 - 5 = 0 and 5 - 10 = -5.
    EXPECT_EQ(child->boundingBox(), (Rect{0, -5, 10, 20}));
}

TEST_F(NodeTree, OpacityCascadesAndVisibilityIsInherited) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(127);
    child->setOpacity(128);
    // 127 * 128 / 255 is about 63.75, and the fraction is cut off rather than rounded.
    EXPECT_EQ(child->displayedOpacity(), 63);
    parent->setVisible(false);
    EXPECT_TRUE(child->isVisible());
    EXPECT_FALSE(child->isShown());
}

TEST_F(NodeTree, ClassNamesAreTheNodesOwnWithoutNamespace) {
    EXPECT_EQ(Node::create()->className(), "Node");
    EXPECT_EQ(Sprite::create()->className(), "Sprite");
    EXPECT_EQ(scene->className(), "Scene");
}

TEST_F(NodeTree, AFrameAroundACentredPictureTakesItsSizeAndTurnsAboutItsMiddle) {
    testing::TemporaryFolder folder{"centred-picture"};
    const std::string path = folder.at("tile.png");
    ASSERT_TRUE(savePng(testing::filledImage(30, 20, {255, 0, 0, 255}), path));
    Node* frame = Node::create();
    frame->setPosition(100, 100);
    scene->addChild(frame);

    Sprite* picture = addCentredPicture(*frame, path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->parent(), frame);
    EXPECT_EQ(frame->contentSize(), (Size{30, 20}));
    EXPECT_EQ(picture->position(), (Vec2{15, 10}));
    // The frame's anchor is its middle, so the box starts at 100 - 15 = 85 and 100 - 10 = 90. The
    // half turn below goes about that same point and leaves the picture's middle in place.
    EXPECT_EQ(frame->boundingBox(), (Rect{85, 90, 30, 20})) << "placed by its centre";
    frame->setRotation(180);
    const Vec2 middle = picture->worldAnchorPosition();
    EXPECT_NEAR(middle.x, 100, 1e-3) << "the picture's middle stays where the frame is";
    EXPECT_NEAR(middle.y, 100, 1e-3);

    Node* empty = Node::create();
    ASSERT_NE(addCentredPicture(*empty, folder.at("none.png")), nullptr) << "a missing picture is an empty sprite";
    EXPECT_EQ(empty->contentSize(), (Size{0, 0}));
}

}  // namespace
}  // namespace engine
