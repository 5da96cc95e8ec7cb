// Touch delivery by priority with swallowing and claims, menus, keys, and the main queue.
#include <gtest/gtest.h>

#include <thread>

#include "engine/HeadlessFixture.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/MainQueue.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Menu.h"

namespace engine {
namespace {

// A full-screen panel with a listener that records what it sees.
struct Panel {
    // The scene tree holds the node; this pointer is of no use once the node has been removed and
    // freed.
    Node* node = nullptr;
    std::shared_ptr<TouchListener> listener = std::make_shared<TouchListener>();
    std::vector<std::string> seen;
    // Read at each began, so a test can change it after the panel is built.
    bool claims = true;

    // The callbacks capture this, so a panel must stay where it was built and outlive the touches
    // delivered to it. The node covers the whole 720 x 1280 frame, so z, visibility and claims
    // decide who gets a touch, not the point touched.
    Panel(Node* parent, int z, bool swallows) {
        node = ColorLayer::create({0, 0, 0, 255}, {720, 1280});
        parent->addChild(node, z);
        listener->swallows = swallows;
        listener->began = [this](Touch&) {
            seen.push_back("began");
            return claims;
        };
        listener->moved = [this](Touch&) { seen.push_back("moved"); };
        listener->ended = [this](Touch&) { seen.push_back("ended"); };
        listener->cancelled = [this](Touch&) { seen.push_back("cancelled"); };
        node->addTouchListener(listener);
    }
};

class Input : public testing::HeadlessTest {};

// One frame delivers all three queued phases in order. The lower panel would claim too, so its
// empty record shows that it was not even asked.
TEST_F(Input, TheTopmostSwallowingListenerTakesTheTouchAlone) {
    Panel below(scene, 6, true), above(scene, 7, true);
    driver.touchBegan({100, 100});
    driver.touchMoved({120, 100});
    driver.touchEnded({120, 100});
    driver.frames(1);
    EXPECT_EQ(above.seen, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_TRUE(below.seen.empty());
}

// The upper panel is added first here, the reverse of the test above. A tap is a began and an
// ended with no move between, hence two entries.
TEST_F(Input, DrawingOrderNotAdditionOrderDecides) {
    Panel top(scene, 7, true), bottom(scene, 6, true);
    driver.tap({10, 10});
    EXPECT_EQ(top.seen.size(), 2u);
    EXPECT_TRUE(bottom.seen.empty());
}

// Claiming and swallowing are separate: both panels claim the same touch, and each then gets its
// moves and its end.
TEST_F(Input, ANonSwallowingClaimLetsTheTouchGoOnDown) {
    Panel below(scene, 6, true), above(scene, 7, false);
    driver.touchBegan({100, 100});
    driver.touchMoved({300, 100});
    driver.touchEnded({300, 100});
    driver.frames(1);
    EXPECT_EQ(above.seen, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(below.seen, (std::vector<std::string>{"began", "moved", "ended"}));
}

// Swallowing takes effect only with a claim. The upper panel swallows but answers false, so the
// touch goes on to the lower one, and the upper one never hears of its end.
TEST_F(Input, AListenerThatDoesNotClaimGetsNothingMore) {
    Panel below(scene, 6, true), above(scene, 7, true);
    above.claims = false;
    driver.touchBegan({1, 1});
    driver.touchEnded({1, 1});
    driver.frames(1);
    EXPECT_EQ(above.seen, (std::vector<std::string>{"began"}));
    EXPECT_EQ(below.seen, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Input, HiddenAndRemovedNodesAreNotAsked) {
    Panel below(scene, 6, true), hidden(scene, 7, true), removed(scene, 8, true);
    // The inner panel is itself visible and would be topmost at z 9; only its hidden parent keeps
    // it from being asked.
    Node* wrapper = Node::create();
    scene->addChild(wrapper, 9);
    Panel insideHidden(wrapper, 0, true);
    wrapper->setVisible(false);
    hidden.node->setVisible(false);
    removed.node->removeFromParent();
    driver.tap({1, 1});
    EXPECT_TRUE(hidden.seen.empty());
    EXPECT_TRUE(removed.seen.empty());
    EXPECT_TRUE(insideHidden.seen.empty());
    EXPECT_EQ(below.seen.size(), 2u);
}

// The frame after the began lets the upper panel claim the touch before it is removed. The touch
// is not handed on afterwards: the lower panel saw no began, so it must not get an ended.
TEST_F(Input, AClaimingNodeRemovedMidTouchGetsNoMoreEvents) {
    Panel below(scene, 6, true), above(scene, 7, true);
    driver.touchBegan({1, 1});
    driver.frames(1);
    above.node->removeFromParent();
    driver.touchEnded({1, 1});
    driver.frames(2);
    EXPECT_EQ(above.seen, (std::vector<std::string>{"began"}));
    EXPECT_TRUE(below.seen.empty());
}

class Menus : public testing::HeadlessTest {
protected:
    // Two 100 x 40 items side by side, their centres at (300, 500) and (420, 500).
    void SetUp() override {
        menu = Menu::create();
        for (const char* name : {"left", "right"}) {
            // The name is captured by value because the loop variable is gone by the time the
            // callback runs; the literal it points to lasts.
            MenuItem* item = MenuItem::create("", "", [this, name](MenuItem*) { activated.push_back(name); });
            item->setContentSize({100, 40});
            item->setName(name);
            menu->addChild(item);
        }
        // Alignment comes after the items have their sizes and are in the menu. Two widths of 100
        // and a gap of 20 make 220, so the centres lie at -60 and 60 from the menu's origin.
        menu->alignItemsHorizontally(20);
        menu->setPosition(360, 500);
        // At z 6 the menu leaves room for tests to put a panel below it at 5 or above it at 7.
        scene->addChild(menu, 6);
    }
    Menu* menu = nullptr;
    std::vector<std::string> activated;
};

TEST_F(Menus, ItemsAlignAroundTheMenuOrigin) {
    EXPECT_EQ(menu->childByName("left")->position(), (Vec2{-60, 0}));
    EXPECT_EQ(menu->childByName("right")->position(), (Vec2{60, 0}));
}

// The left item spans x 250 to 350 and y 480 to 520. Sliding to (420, 500) ends on the right item
// and activates neither. Going up to y 700 leaves the item, but returning to 505 before the
// release makes it count again.
TEST_F(Menus, ATouchActivatesOnlyTheItemItBeganAndEndedOn) {
    driver.tap({300, 500});
    EXPECT_EQ(activated, (std::vector<std::string>{"left"}));

    driver.touchBegan({300, 500});
    driver.touchMoved({420, 500});
    driver.touchEnded({420, 500});
    driver.frames(1);
    EXPECT_EQ(activated.size(), 1u) << "began on left, ended on right: nothing";

    driver.touchBegan({300, 500});
    driver.touchMoved({300, 700});
    driver.touchMoved({300, 505});
    driver.touchEnded({300, 505});
    driver.frames(1);
    EXPECT_EQ(activated, (std::vector<std::string>{"left", "left"})) << "out and back in still counts";
}

// A frame follows each step because the selection changes only once the touch is delivered.
// Leaving the item clears the selection while the touch is still held, and a cancelled touch
// activates nothing.
TEST_F(Menus, SelectionFollowsTheFinger) {
    auto* left = static_cast<MenuItem*>(menu->childByName("left"));
    driver.touchBegan({300, 500});
    driver.frames(1);
    EXPECT_TRUE(left->isSelected());
    driver.touchMoved({300, 800});
    driver.frames(1);
    EXPECT_FALSE(left->isSelected());
    driver.touchCancelled({300, 800});
    driver.frames(1);
    EXPECT_TRUE(activated.empty());
}

// The menu claims only touches that land on an item. The point (50, 50) is outside both, so the
// panel below gets that tap's began and ended.
TEST_F(Menus, AMenuAboveAPanelWinsAndThePanelGetsTheRest) {
    Panel panel(scene, 5, true);
    driver.tap({300, 500});
    EXPECT_EQ(activated.size(), 1u);
    EXPECT_TRUE(panel.seen.empty()) << "the menu swallows touches on its items";
    driver.tap({50, 50});
    EXPECT_EQ(panel.seen.size(), 2u) << "touches beside the items fall through";
}

TEST_F(Menus, APanelAboveTheMenuBlocksIt) {
    Panel panel(scene, 7, true);
    driver.tap({300, 500});
    EXPECT_TRUE(activated.empty());
}

// Each item is switched off in a different way and then tapped at its own centre.
TEST_F(Menus, DisabledOrHiddenItemsDoNotReact) {
    static_cast<MenuItem*>(menu->childByName("left"))->setEnabled(false);
    menu->childByName("right")->setVisible(false);
    driver.tap({300, 500});
    driver.tap({420, 500});
    EXPECT_TRUE(activated.empty());
}

// The callback belongs to an item inside the menu being removed, so freeing the menu at once would
// destroy the running function. The weak pointer is taken before the tap and shows when the menu
// is really gone; the plain pointer must not be followed after that.
TEST_F(Menus, ACallbackMayRemoveTheMenu) {
    static_cast<MenuItem*>(menu->childByName("left"))->setCallback([this](MenuItem*) { menu->removeFromParent(); });
    Weak<Menu> weak = menu;
    driver.tap({300, 500});
    EXPECT_FALSE(scene->hasChild(menu));
    driver.frames(1);
    EXPECT_EQ(weak.get(), nullptr) << "freed after the frame, not during its own callback";
}

// Both keys wait for the frame and then arrive in the order they were released, each with its code
// unchanged.
TEST_F(Input, KeysReachEveryShownListener) {
    std::vector<int> keys;
    Node* node = Node::create();
    scene->addChild(node);
    auto listener = std::make_shared<KeyListener>();
    listener->released = [&](int key) { keys.push_back(key); };
    node->addKeyListener(listener);
    driver.keyReleased(keys::back);
    driver.keyReleased(40);
    EXPECT_TRUE(keys.empty()) << "delivered with the next frame";
    driver.frames(1);
    EXPECT_EQ(keys, (std::vector<int>{keys::back, 40}));
}

class MainQueueThreads : public testing::HeadlessTest {};

TEST_F(MainQueueThreads, AFunctionQueuedFromAnotherThreadRunsOnTheNextFrame) {
    std::thread::id ranOn;
    bool ran = false;
    std::thread poster([&] {
        runtime.mainQueue().post([&] {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
    });
    // Joining first makes sure the post has happened and that reading the flag does not race. The
    // flag is still false, so posting alone runs nothing; the thread that runs the frame does.
    poster.join();
    EXPECT_FALSE(ran);
    driver.frames(1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Work posted by a running function is left for the next frame, so a function that keeps posting
// itself cannot hold one frame forever.
TEST_F(Input, FunctionsPostedWhileRunningWaitForTheFollowingFrame) {
    std::vector<int> order;
    runtime.mainQueue().post([&] {
        order.push_back(1);
        runtime.mainQueue().post([&] { order.push_back(2); });
    });
    driver.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1}));
    driver.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace engine
