// The scroll view's dragging, edges, inertia, touch claiming and clipping, and the clipping node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/HeadlessFixture.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/ClippingRectNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ScrollView.h"
#include "support/RecordingCanvas.h"

namespace engine {
namespace {

// Tests the scroll view by sending touches and stepping frames by hand, then reading its offset
// and state, and tests clipping by recording the canvas calls of a drawn scene. A touch acts when
// it is dispatched, while glides, bounces and animated offsets advance with the frames, so a frame
// of stillness before the release decides whether any speed is left. drag leaves the finger down
// and returns its place, where the caller can end the touch. Loops that drag share the fixture's
// view and set its offset back first.
constexpr Vec2 viewCentre{300, 350};

// A 400×300 view at (100, 200) over 1000×900 of content, scrolled to the middle: the offset
// can go from (-600, -600) to (0, 0).
class ScrollViewDrag : public testing::HeadlessTest {
protected:
    ScrollViewDrag() {
        content = Node::create();
        content->setContentSize({1000, 900});
        view = ScrollView::create({400, 300}, content);
        // The view covers x 100 to 500 and y 200 to 500 in the world, which puts its middle at
        // viewCentre, (300, 350).
        view->setPosition(100, 200);
        scene->addChild(view);
        // The lowest offset is the view's size less the content's: 400 - 1000 = -600 and 300 - 900
        // = -600. Starting at -300 leaves 300 px of room each way.
        view->setContentOffset(middle);
    }

    void touch(TouchPhase phase, Vec2 point, int id = 1) { runtime.events().dispatchTouch(phase, id, point); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) runtime.director().frame(1.0 / 60);
    }
    // Puts a finger down at `from` and moves it by `by` in four steps, one frame apart.
    Vec2 drag(Vec2 from, Vec2 by) {
        touch(TouchPhase::Began, from);
        Vec2 at = from;
        for (int i = 0; i < 4; ++i) {
            // Quarter steps with a frame after each give the release a speed of a quarter of the
            // way per frame; {-80, 0} lets go at 20 px a frame.
            at = at + by * 0.25f;
            touch(TouchPhase::Moved, at);
            frames(1);
        }
        // The touch is not ended here, so a caller can hold still, let go or take the view away
        // with the finger down.
        return at;
    }
    // Frames until the content comes to rest, at most `limit`.
    int framesToRest(int limit) {
        int count = 0;
        while (view->isMoving() && count < limit) {
            frames(1);
            ++count;
        }
        return count;
    }
    void expectOffset(Vec2 expected) {
        EXPECT_NEAR(view->contentOffset().x, expected.x, 1e-3);
        EXPECT_NEAR(view->contentOffset().y, expected.y, 1e-3);
    }

    static constexpr Vec2 middle{-300, -300};
    Node* content = nullptr;
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewDrag, ContentFollowsTheFingerAlongTheAllowedAxesOnly) {
    struct Case {
        ScrollDirection direction;
        Vec2 moved;
    };
    // Neither component is zero, so movement along an axis that should be ignored would show.
    const Vec2 finger{60, -44};
    for (const Case& c : {Case{ScrollDirection::Horizontal, {60, 0}}, Case{ScrollDirection::Vertical, {0, -44}},
                          Case{ScrollDirection::Both, {60, -44}}}) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        view->setDirection(c.direction);
        view->setContentOffset(middle);
        Vec2 at = drag(viewCentre, finger);
        // The content has moved by the finger's full path; nothing is held back for the tap slop.
        expectOffset(middle + c.moved);
        // Held still for a frame, the release keeps no inertia.
        frames(1);
        touch(TouchPhase::Ended, at);
        EXPECT_FALSE(view->isMoving());
        frames(30);
        expectOffset(middle + c.moved);
    }
}

TEST_F(ScrollViewDrag, TheDelegateHearsScrollsAndADragOnlyBeyondTheTapSlop) {
    struct Recorder : ScrollViewDelegate {
        std::vector<std::string> seen;
        void scrollViewScrolled(ScrollView*) override { seen.push_back("scrolled"); }
        void scrollViewDragBegan(ScrollView*) override { seen.push_back("began"); }
        void scrollViewDragEnded(ScrollView*) override { seen.push_back("ended"); }
    } recorder;
    view->setDelegate(&recorder);
    touch(TouchPhase::Began, viewCentre);
    // 5 px stay within the slop and 25 px go beyond it.
    touch(TouchPhase::Moved, viewCentre + Vec2{5, 0});
    EXPECT_FALSE(view->isDragging());
    touch(TouchPhase::Moved, viewCentre + Vec2{25, 0});
    EXPECT_TRUE(view->isDragging());
    frames(1);
    touch(TouchPhase::Ended, viewCentre + Vec2{25, 0});
    // The content already scrolls before the drag is announced. No frame runs after the release,
    // so a glide cannot add another entry.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"scrolled", "began", "scrolled", "ended"}));
    EXPECT_FALSE(view->isDragging());
    // The recorder dies with this test body, before the fixture and its view, so the view must let
    // go of the pointer here.
    view->setDelegate(nullptr);
}

TEST_F(ScrollViewDrag, ClaimsAndSwallowsOnlyTouchesThatBeginInsideTheView) {
    // At z -1 the layer lies behind the view and covers its whole area, so it hears a touch only
    // if the view has not swallowed it.
    Node* below = ColorLayer::create({0, 0, 0, 255}, {720, 1280});
    scene->addChild(below, -1);
    int belowBegan = 0;
    auto listener = std::make_shared<TouchListener>();
    listener->swallows = true;
    listener->began = [&](Touch&) { return ++belowBegan, true; };
    below->addTouchListener(listener);

    struct Case {
        Vec2 point;
        bool touchEnabled;
        bool viewTakesIt;
    };
    // The first two points lie 1 px inside opposite corners, the next two 1 px outside the left
    // and upper edges. The last is in the middle with touches switched off.
    for (const Case& c : {Case{{101, 201}, true, true}, Case{{499, 499}, true, true}, Case{{99, 350}, true, false},
                          Case{{300, 501}, true, false}, Case{viewCentre, false, false}}) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.point.x, c.point.y}));
        view->setTouchEnabled(c.touchEnabled);
        belowBegan = 0;
        touch(TouchPhase::Began, c.point);
        EXPECT_EQ(view->isTracking(), c.viewTakesIt);
        EXPECT_EQ(belowBegan, c.viewTakesIt ? 0 : 1);
        // Ends the touch so that the next case begins with no finger down.
        touch(TouchPhase::Ended, c.point);
    }
}

TEST_F(ScrollViewDrag, WithoutBouncingTheContentStopsAtTheEdges) {
    view->setBounces(false);
    view->setDirection(ScrollDirection::Horizontal);
    struct Case {
        Vec2 finger;
        float released;  // where the drag leaves the content
        float rest;      // where it ends after the glide
    };
    // The first drag runs into the edge; the second lets go fast, short of it.
    for (const Case& c : {Case{{500, 0}, 0, 0}, Case{{-240, 0}, -540, -600}}) {
        SCOPED_TRACE(c.finger.x);
        view->setContentOffset(middle);
        Vec2 at = drag(viewCentre, c.finger);
        // The first drag would reach -300 + 500 = 200 and is held at 0. The second lets go at -540
        // with 60 px a frame, which is all the room left before -600.
        expectOffset({c.released, middle.y});
        touch(TouchPhase::Ended, at);
        for (int i = 0; i < 120; ++i) {
            frames(1);
            // Looking at every frame catches a brief overshoot as well as a wrong resting place.
            ASSERT_GE(view->contentOffset().x, -600);
            ASSERT_LE(view->contentOffset().x, 0);
        }
        EXPECT_FALSE(view->isMoving());
        expectOffset({c.rest, middle.y});
    }
}

TEST_F(ScrollViewDrag, BeyondTheEdgesTheDragIsResistedAndTheContentBouncesBack) {
    struct Case {
        ScrollDirection direction;
        Vec2 finger;
        Vec2 rest;
    };
    for (const Case& c : {Case{ScrollDirection::Horizontal, {500, 0}, {0, -300}},
                          Case{ScrollDirection::Horizontal, {-1000, 0}, {-600, -300}},
                          Case{ScrollDirection::Vertical, {0, 800}, {-300, 0}},
                          Case{ScrollDirection::Vertical, {0, -700}, {-300, -600}}}) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{c.finger.x, c.finger.y}));
        view->setDirection(c.direction);
        view->setContentOffset(middle);
        Vec2 at = drag(viewCentre, c.finger);
        // Past the edge the content lags the finger, but it does go past.
        Vec2 past = view->contentOffset() - c.rest;
        // Where the content would be without resistance: {500, 0} takes it to 200, which is 200 px
        // past the edge at 0. The other axis cancels out, because the resting place keeps -300
        // there.
        Vec2 fingerPast = middle + c.finger - c.rest;
        EXPECT_GT(past.length(), 0);
        EXPECT_LT(past.length(), fingerPast.length());

        touch(TouchPhase::Ended, at);
        EXPECT_LE(framesToRest(120), 120) << "still moving two seconds after release";
        EXPECT_FALSE(view->isMoving());
        expectOffset(c.rest);
    }
}

TEST_F(ScrollViewDrag, AReleaseWhileMovingGlidesOnSlowerEachFrameAndComesToRest) {
    view->setDirection(ScrollDirection::Horizontal);
    // Starting at 0 gives the glide almost the full 600 px, so the far edge does not cut into the
    // slowing steps measured below.
    view->setContentOffset({0, middle.y});
    Vec2 at = drag(viewCentre, {-80, 0});  // 20 px a frame
    touch(TouchPhase::Ended, at);
    std::vector<float> steps;
    // The cap of 600 frames, 10 s, ends the loop even if the content never rests.
    for (int i = 0; i < 600 && view->isMoving(); ++i) {
        float before = view->contentOffset().x;
        frames(1);
        // The offset falls as the content glides left, so subtracting this way round makes each
        // step positive.
        steps.push_back(before - view->contentOffset().x);
    }
    ASSERT_FALSE(view->isMoving());
    ASSERT_GT(steps.size(), 10u);
    EXPECT_NEAR(steps.front(), 20, 1);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GT(steps[i], 0) << "frame " << i;
        EXPECT_LT(steps[i], steps[i - 1]) << "frame " << i;
    }
    EXPECT_LT(view->contentOffset().x, -80 - 100);
    EXPECT_GT(view->contentOffset().x, -600) << "the glide stays short of the far edge";
}

TEST_F(ScrollViewDrag, ANonSwallowingChildAboveTheViewGetsTheTouchAndTheViewScrollsToo) {
    view->setContentOffset({0, 0});
    Node* button = ColorLayer::create({255, 0, 0, 255}, {100, 100});
    button->setPosition(50, 50);  // world (150, 250) to (250, 350)
    content->addChild(button);
    std::vector<std::string> seen;
    // Unlike the layer in the swallowing test, this listener does not ask to swallow, so the touch
    // goes on to the view.
    auto listener = std::make_shared<TouchListener>();
    listener->began = [&](Touch& t) {
        seen.push_back("began");
        // The button travels with the content, so the hit is tested in its own space, where its
        // rectangle stays the same at any offset.
        Vec2 local = button->convertToNodeSpace(t.location());
        return Rect{0, 0, 100, 100}.contains(local);
    };
    listener->moved = [&](Touch&) { seen.push_back("moved"); };
    listener->ended = [&](Touch&) { seen.push_back("ended"); };
    button->addTouchListener(listener);

    Vec2 at = drag({200, 300}, {-100, -40});
    // A still frame before the release takes away the speed, so the offset stays at exactly the
    // dragged distance.
    frames(1);
    touch(TouchPhase::Ended, at);
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "moved", "moved", "moved", "moved", "ended"}));
    expectOffset({-100, -40});
}

TEST_F(ScrollViewDrag, AViewTakenOutMidDragTakesNewTouchesWhenBack) {
    // The returned place is dropped and the touch is never ended: the view is removed while it
    // still tracks finger 1.
    drag(viewCentre, {40, 0});
    Strong<ScrollView> keep(view);
    view->removeFromParent(true);
    EXPECT_FALSE(view->isTracking());
    scene->addChild(view);
    // The first finger is still down; a second one is taken.
    touch(TouchPhase::Began, viewCentre, 2);
    EXPECT_TRUE(view->isTracking());
    Vec2 before = view->contentOffset();
    touch(TouchPhase::Moved, viewCentre + Vec2{30, 20}, 2);
    // The offset follows within the touch event itself, with no frame in between.
    expectOffset(before + Vec2{30, 20});
    touch(TouchPhase::Ended, viewCentre + Vec2{30, 20}, 2);
}

TEST_F(ScrollViewDrag, AnAnimatedOffsetGlidesToItsTargetWithinTheBounds) {
    struct Case {
        Vec2 asked;
        Vec2 reached;
    };
    for (const Case& c : {Case{{-500, -100}, {-500, -100}}, Case{{-5000, 50}, {-600, 0}}}) {
        SCOPED_TRACE(c.asked.x);
        view->setContentOffset(middle);
        view->setContentOffset(c.asked, true);
        // Asking for an animated move changes nothing until a frame runs. The second target,
        // (-5000, 50), is then limited to (-600, 0).
        expectOffset(middle);
        frames(1);
        Vec2 along = view->contentOffset() - middle, whole = c.reached - middle;
        EXPECT_GT(along.length(), 0);
        EXPECT_LT(along.length(), whole.length());
        // With the one before, these make ten frames, or about 0.167 s, just past the end of the
        // movement.
        frames(9);  // 0.15 s in all
        expectOffset(c.reached);
        EXPECT_FALSE(view->isMoving());
    }
}

using testing::RecordingCanvas;
using Calls = std::vector<std::string>;

TEST_F(ScrollViewDrag, ClipsItsChildrenToItsWorldRectangleWhenAsked) {
    // At an offset of -300 this layer lies at world x -200 to -150, outside the clip, and its fill
    // is recorded all the same.
    content->addChild(ColorLayer::create({0, 0, 255, 255}, {50, 50}));
    RecordingCanvas clipped;
    runtime.director().drawScene(clipped);
    EXPECT_EQ(clipped.calls, (Calls{"clip 100 200 400 300", "fill", "pop"}));

    Node* holder = Node::create();
    holder->setPosition(10, 20);
    holder->setScale(2);
    scene->addChild(holder);
    // Owns the view between leaving the scene and joining the holder.
    Strong<ScrollView> keep(view);
    view->removeFromParent(false);
    holder->addChild(view);
    RecordingCanvas scaled;
    runtime.director().drawScene(scaled);
    // The clip is in world units: 10 + 2 * 100 = 210, 20 + 2 * 200 = 420, and 400 by 300 doubled.
    EXPECT_EQ(scaled.calls, (Calls{"clip 210 420 800 600", "fill", "pop"}));

    view->setClipsToBounds(false);
    RecordingCanvas open;
    runtime.director().drawScene(open);
    EXPECT_EQ(open.calls, (Calls{"fill"}));
}

// A fixture without a scroll view, whose own clip would otherwise appear among the recorded calls.
class ClippingRect : public testing::HeadlessTest {};

TEST_F(ClippingRect, ClipsToTheWorldBoxOfItsRectangleAroundTheChildrenOnly) {
    struct Case {
        float rotation;
        bool clipping;
        Calls calls;
    };
    for (const Case& c :
         {Case{0, true, {"fill", "clip 108 400 384 144", "fill", "pop"}},
          Case{90, true, {"fill", "clip 300 208 144 384", "fill", "pop"}}, Case{0, false, {"fill", "fill"}}}) {
        SCOPED_TRACE(c.rotation);
        scene->removeAllChildren();
        // A sibling drawn before it stays outside the clip.
        scene->addChild(ColorLayer::create({0, 0, 0, 255}, {10, 10}));
        ClippingRectNode* window = ClippingRectNode::create({-384, 0, 768, 576});
        // No content size is set, so the anchor shifts nothing: the clip starts at 300 - 384 * 0.5
        // = 108.
        window->setAnchorPoint({0.5f, 0.5f});
        window->setPosition(300, 400);
        window->setScale(0.5f, 0.25f);
        // Unturned, the scaled window is 768 * 0.5 = 384 by 576 * 0.25 = 144. Turned by 90
        // degrees, its height runs along x from 300 to 444 and its width along y from 400 - 192 =
        // 208 to 592.
        window->setRotation(c.rotation);
        window->setClipping(c.clipping);
        window->addChild(ColorLayer::create({255, 255, 255, 255}, {1000, 1000}));
        scene->addChild(window);
        RecordingCanvas canvas;
        runtime.director().drawScene(canvas);
        EXPECT_EQ(canvas.calls, c.calls);
    }
}

TEST_F(ClippingRect, AHiddenNodeNeitherClipsNorDraws) {
    ClippingRectNode* window = ClippingRectNode::create({0, 0, 10, 10});
    window->addChild(ColorLayer::create({255, 255, 255, 255}, {20, 20}));
    window->setVisible(false);
    scene->addChild(window);
    RecordingCanvas canvas;
    runtime.director().drawScene(canvas);
    // Not even an empty pair of clip and pop may be recorded.
    EXPECT_TRUE(canvas.calls.empty());
}

}  // namespace
}  // namespace engine
