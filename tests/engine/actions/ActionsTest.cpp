// Actions: end states and timing at frame granularity (60 frames a second), composites,
// eases, and the order in which actions that end in the same frame complete.
#include <gtest/gtest.h>

#include <functional>

#include "engine/HeadlessFixture.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// Each test runs actions on a node in the fixture's running scene, steps the headless driver by
// whole frames and then reads the node back. Time moves only in those steps, at 60 frames a
// second, so a duration in seconds becomes an exact frame on which an action must end. The
// table-driven test covers end states family by family, and the later ones cover what composites
// and the scene do between frames. The ease curves at the end are plain functions, tested without
// a runtime.
class Actions : public testing::HeadlessTest {
protected:
    // The scene holds the node after this returns. A node that nothing holds would be freed by the
    // autorelease pool at the end of a frame.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

// One row of the table: prepare sets the start state before the action is run, and check reads the
// state after its last frame. The frame count is the duration times 60, rounded up: 0.15 s is 9
// frames, while 0.12 s is 7.2 and so takes 8.
struct Family {
    const char* name;
    std::function<TimedAction*()> make;
    int frames;  // whole frames until done
    std::function<void(Node*)> prepare;
    std::function<void(Node*)> check;
};

TEST_F(Actions, EachFamilyEndsAtItsStateOnItsLastFrame) {
    const std::vector<Family> families = {
        {"moveTo",
         [] {
             return actions::moveTo(0.5f, {100, 50});
         },
         30, [](Node* n) { n->setPosition(10, 10); },
         [](Node* n) {
             EXPECT_EQ(n->position(), (Vec2{100, 50}));
         }},
        {"moveBy",
         [] {
             return actions::moveBy(0.2f, {0, 15});
         },
         12, [](Node* n) { n->setPosition(10, 10); },
         [](Node* n) {
             // The offset adds to the start set by prepare: 10 + 0 and 10 + 15.
             EXPECT_EQ(n->position(), (Vec2{10, 25}));
         }},
        {"scaleTo", [] { return actions::scaleTo(0.15f, 1.3f); }, 9, [](Node*) {},
         [](Node* n) { EXPECT_FLOAT_EQ(n->scale(), 1.3f); }},
        {"scaleBy", [] { return actions::scaleBy(0.15f, 0.85f); }, 9, [](Node* n) { n->setScale(2); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->scale(), 1.7f); }},
        {"rotateTo five turns", [] { return actions::rotateTo(0.75f, 1800); }, 45, [](Node*) {},
         [](Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 1800); }},
        {"rotateTo after turns", [] { return actions::rotateTo(0.12f, -30); }, 8, [](Node* n) { n->setRotation(1800); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->rotation(), -30); }},
        {"rotateBy", [] { return actions::rotateBy(0.5f, 90); }, 30, [](Node* n) { n->setRotation(10); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 100); }},
        {"jumpBy lands",
         [] {
             // With a zero offset the node must land exactly where it took off, with nothing of
             // the arc left in its position.
             return actions::jumpBy(1.0f, {0, 0}, 25, 1);
         },
         60, [](Node* n) { n->setPosition(5, 5); },
         [](Node* n) {
             EXPECT_EQ(n->position(), (Vec2{5, 5}));
         }},
        {"tintTo",
         [] {
             return actions::tintTo(0.5f, {150, 150, 150});
         },
         30, [](Node*) {},
         [](Node* n) {
             EXPECT_EQ(n->color(), (Color3{150, 150, 150}));
         }},
        {"fadeOut", [] { return actions::fadeOut(0.15f); }, 9, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->opacity(), 0); }},
        {"fadeTo", [] { return actions::fadeTo(0.1f, 75); }, 6, [](Node*) {},
         [](Node* n) { EXPECT_EQ(n->opacity(), 75); }},
        {"delay", [] { return actions::delay(1.05f); }, 63, [](Node*) {}, [](Node*) {}},
        {"sequence sums",
         [] {
             // The durations add up to 0.4 s, which is 24 frames, and the two offsets cancel out.
             return actions::sequence({actions::moveBy(0.2f, {0, 15}), actions::moveBy(0.2f, {0, -15})});
         },
         24, [](Node* n) { n->setPosition(0, 0); },
         [](Node* n) {
             EXPECT_EQ(n->position(), (Vec2{0, 0}));
         }},
        {"spawn takes the longest",
         [] {
             // The rotation is over on frame 8 and the scaling on frame 12. The spawn must last
             // for the longer one, and the rotation must still read 0 at that point.
             return actions::spawn({actions::scaleTo(0.2f, 2), actions::rotateTo(0.12f, 0)});
         },
         12, [](Node* n) { n->setRotation(30); },
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->scale(), 2);
             EXPECT_FLOAT_EQ(n->rotation(), 0);
         }},
        {"repeat",
         [] {
             // Three rounds of 6 frames make 18. The position is compared with a tolerance because
             // it is summed from float steps.
             return actions::repeat(actions::moveBy(0.1f, {10, 0}), 3);
         },
         18, [](Node* n) { n->setPosition(0, 0); }, [](Node* n) { EXPECT_NEAR(n->positionX(), 30, 1e-3); }},
        {"eased move",
         [] {
             // This curve overshoots, reaching about 1.088 at half time, so the check shows that
             // the move still settles exactly on its target.
             return actions::easeBackOut(actions::moveTo(1.0f, {100, 0}));
         },
         60, [](Node* n) { n->setPosition(0, 0); },
         [](Node* n) {
             EXPECT_EQ(n->position(), (Vec2{100, 0}));
         }},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        // A fresh node for each family keeps the action counts below to the one action under test.
        Node* node = addNode();
        f.prepare(node);
        node->runAction(f.make());
        // Stopping one frame short and then stepping once more pins the end from both sides: an
        // action that finishes early fails the first count, and one that finishes late fails the
        // second.
        driver.frames(f.frames - 1);
        EXPECT_EQ(node->actionCount(), 1u) << "still running one frame before its end";
        driver.frames(1);
        EXPECT_EQ(node->actionCount(), 0u) << "done on its last frame";
        f.check(node);
    }
}

TEST_F(Actions, HalfwayStatesInterpolate) {
    Node* node = addNode();
    node->runAction(actions::moveTo(1.0f, {60, 0}));
    node->runAction(actions::fadeTo(1.0f, 55));
    // Both actions run side by side on one node and are half done after 30 of 60 frames: x is 60 /
    // 2 = 30, and opacity is 255 - (255 - 55) / 2 = 155.
    driver.frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
    EXPECT_EQ(node->opacity(), 155);
}

TEST_F(Actions, ARepeatStepsCycleByCycle) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(
        actions::repeat(actions::sequence({actions::moveBy(0.1f, {10, 0}), actions::call([&] { ++calls; })}), 3));
    // One cycle lasts 6 frames, since the call takes no time and falls on the frame where the move
    // ends.
    driver.frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->positionX(), 10, 1e-3);
    // Frame 9 is halfway through the second cycle: 10 from the first plus 5. A repeat that treated
    // its cycles as one stretch would miss the call at frame 6.
    driver.frames(3);
    EXPECT_NEAR(node->positionX(), 15, 1e-3);
    driver.frames(9);
    EXPECT_EQ(calls, 3);
    // The third call came at frame 18, and further frames must not start a fourth cycle.
    driver.frames(30);
    EXPECT_EQ(calls, 3);
}

TEST_F(Actions, RepeatForeverKeepsItsPeriod) {
    Node* node = addNode();
    std::vector<unsigned long> frames;
    node->runAction(actions::repeatForever(actions::sequence(
        {actions::call([&] { frames.push_back(runtime.director().framesDrawn()); }), actions::delay(0.1f)})));
    driver.frames(60);
    // At 0 s, 0.1 s, … 1.0 s: eleven calls, six frames apart after the first.
    ASSERT_EQ(frames.size(), 11u);
    // The loop starts at 2 because the first gap is one frame shorter: the call at 0 s runs within
    // the first frame and the one at 0.1 s within the sixth. From there a steady gap of 6 shows
    // that no time is lost or gained between cycles.
    for (std::size_t i = 2; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 6u);
}

TEST_F(Actions, InstantActionsHappenWhenReached) {
    auto* sprite = Sprite::create();
    scene->addChild(sprite);
    int called = 0;
    sprite->runAction(actions::sequence({actions::delay(0.5f), actions::hide(), actions::flipX(true),
                                         actions::call([&] { ++called; }), actions::delay(0.5f), actions::show()}));
    // Frame 29 is just before 0.5 s, so nothing after the delay may have happened yet. On frame 30
    // the hide, the flip and the call all take effect together, because instant actions use up no
    // time.
    driver.frames(29);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(called, 0);
    driver.frames(1);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(called, 1);
    driver.frames(30);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_EQ(called, 1);
}

TEST_F(Actions, RemoveSelfEndsTheSequenceAndTheNode) {
    Node* node = addNode();
    // The weak handle reads null once the node is deleted, which the raw pointer cannot show.
    Weak<Node> weak = node;
    int after = 0;
    node->runAction(actions::sequence({actions::delay(0.1f), actions::removeSelf(), actions::call([&] { ++after; })}));
    // The delay ends on frame 6 and the removal happens in that frame. The call behind it takes no
    // time either, so a sequence that went on would already have counted it.
    driver.frames(6);
    EXPECT_FALSE(scene->hasChild(node));
    driver.frames(2);
    EXPECT_EQ(after, 0) << "a removed node's sequence does not go on";
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(Actions, ActionsEndingInTheSameFrameCompleteInTheOrderTheyWereRun) {
    Node* a = addNode();
    Node* b = addNode();
    std::vector<std::string> order;
    // b's action is run first although a was added to the scene first, so the expected order can
    // only come from the runAction calls, not from the tree. The second action on a shows that the
    // rule holds within one node too.
    b->runAction(actions::sequence({actions::delay(0.5f), actions::call([&] { order.push_back("b"); })}));
    a->runAction(actions::sequence({actions::delay(0.5f), actions::call([&] { order.push_back("a"); })}));
    a->runAction(actions::sequence({actions::delay(0.5f), actions::call([&] { order.push_back("a2"); })}));
    driver.frames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "a2"}));
}

TEST_F(Actions, AnActionRunFromInsideTheActionPhaseStartsNextFrame) {
    Node* node = addNode();
    node->runAction(actions::call([&] { node->runAction(actions::moveBy(0.5f, {30, 0})); }));
    // The call runs in this frame and adds the move. Had the move also advanced in this frame, x
    // would already be 1, as it covers 30 units in 30 frames.
    driver.frames(1);
    EXPECT_FLOAT_EQ(node->positionX(), 0);
    driver.frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
}

TEST_F(Actions, NodesOutsideTheRunningSceneDoNotAdvance) {
    Node* node = Node::create();
    Strong<Node> keep(node);  // not in the tree: the pool would free it after a frame
    node->runAction(actions::moveBy(0.5f, {30, 0}));
    // Had the move advanced outside the scene, x would be 10 by now.
    driver.frames(10);
    EXPECT_FLOAT_EQ(node->positionX(), 0);
    scene->addChild(node);
    driver.frames(30);
    EXPECT_NEAR(node->positionX(), 30, 1e-3);
}

TEST_F(Actions, ReverseUndoesByActions) {
    Node* node = addNode();
    node->setScale(0.8f);
    TimedAction* press = actions::scaleBy(0.15f, 0.85f);
    // The reverse is an action of its own that divides the factor out again: 0.8 goes to 0.68 in
    // the first 9 frames and back to 0.8 in the next 9.
    node->runAction(actions::sequence({press, actions::reverse(press)}));
    driver.frames(9);
    EXPECT_FLOAT_EQ(node->scale(), 0.8f * 0.85f);
    driver.frames(9);
    EXPECT_FLOAT_EQ(node->scale(), 0.8f);
    // A move to an absolute position has no reverse and gives null, so a caller has to check
    // before putting the result into a sequence.
    EXPECT_EQ(actions::reverse(actions::moveTo(1, {})), nullptr);
}

TEST_F(Actions, CustomActionsGetStartUpdateAndStop) {
    Node* node = addNode();
    std::vector<float> progress;
    bool started = false, stopped = false;
    node->runAction(actions::custom(
        0.05f, [&](Node*) { started = true; }, [&](Node*, float t) { progress.push_back(t); },
        [&](Node*) { stopped = true; }));
    // 0.05 s is 3 frames, with one update in each: 1/3, 2/3 and 1. There is no extra update at 0
    // for the start.
    driver.frames(3);
    EXPECT_TRUE(started);
    EXPECT_TRUE(stopped);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_NEAR(progress[0], 1.0f / 3, 1e-4);
    EXPECT_FLOAT_EQ(progress[2], 1.0f);
}

TEST(Eases, KnownPoints) {
    struct Point {
        const char* name;
        float (*curve)(float);
        float at, expected;
    };
    // The expected values follow from the formulas: quinticOut at 0.5 is 1 - 0.5^5 = 0.96875, and
    // quarticOut is 1 - 0.5^4 = 0.9375. The back curves leave the range 0 to 1, and the two mirror
    // each other: 1 + 0.0876975 is backOut's value.
    const Point points[] = {
        {"backIn", actions::backIn, 0.5f, -0.0876975f},     {"backOut", actions::backOut, 0.5f, 1.0876975f},
        {"sineOut", actions::sineOut, 0.5f, 0.7071068f},    {"quinticOut", actions::quinticOut, 0.5f, 0.96875f},
        {"quarticOut", actions::quarticOut, 0.5f, 0.9375f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        // Every curve must start at 0 and end at 1, or an eased action would jump at its start or
        // miss its target.
        EXPECT_NEAR(p.curve(0), 0, 1e-6);
        EXPECT_NEAR(p.curve(1), 1, 1e-6);
        EXPECT_NEAR(p.curve(p.at), p.expected, 1e-5);
    }
}

}  // namespace
}  // namespace engine
