// Reference counting, the autorelease pool, the create convention and weak handles (to objects
// and to interfaces).
#include <gtest/gtest.h>

#include "engine/HeadlessFixture.h"
#include "engine/core/Object.h"
#include "engine/core/Weak.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// These tests follow objects from creation to deletion, through manual counts, pool drains and the
// frames of a headless runtime. The counter is shared by the tests that use Counted, so each of
// them sets it to 0 first.
int destroyed = 0;

struct Counted : Object {
    ~Counted() override { ++destroyed; }
    // createObject passes its arguments on to init, so a test chooses here whether creation
    // succeeds.
    bool init(bool ok) { return ok; }
};

TEST(Object, CreateAutoreleasesAndAFailedInitialiserGivesNull) {
    destroyed = 0;
    Counted* made = createObject<Counted>(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->referenceCount(), 1);
    EXPECT_EQ(createObject<Counted>(false), nullptr);
    EXPECT_EQ(destroyed, 1) << "the failed object is deleted at once";

    // The count goes to 2, the drain takes it back to 1, and the release below deletes the object.
    made->retain();
    AutoreleasePool::shared().drain();
    EXPECT_EQ(destroyed, 1) << "a retained object survives the drain";
    made->release();
    EXPECT_EQ(destroyed, 2);
}

TEST(Object, DrainReleasesObjectsAutoreleasedWhileDraining) {
    destroyed = 0;
    // Destroying a Chain puts a new object into the pool in the middle of the drain. The drain has
    // to go on until the pool is empty, which gives two deletions: the Chain and the object it
    // made.
    struct Chain : Counted {
        ~Chain() override { createObject<Counted>(true); }
    };
    createObject<Chain>(true);
    AutoreleasePool::shared().drain();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(AutoreleasePool::shared().size(), 0u);
}

class WeakHandles : public testing::HeadlessTest {};

TEST_F(WeakHandles, ReadNullOnceTheNodeIsGone) {
    Node* child = Node::create();
    scene->addChild(child);
    Weak<Node> weak = child;
    Strong<Node> strong;
    EXPECT_EQ(weak.get(), child);

    child->removeFromParent();
    EXPECT_EQ(weak.get(), child) << "removed nodes live until the end of the frame";
    driver.frames(1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(weak);

    Node* kept = Node::create();
    strong = kept;
    Weak<Node> weakKept = kept;
    driver.frames(1);
    EXPECT_EQ(weakKept.get(), kept) << "a strong handle keeps the node";
    // The node was never in a tree, so this was its last reference and it is deleted at once,
    // without waiting for a frame.
    strong = Strong<Node>();
    EXPECT_EQ(weakKept.get(), nullptr);
}

struct Listener {
    virtual ~Listener() = default;
};
struct NodeListener : Node, Listener {};

TEST_F(WeakHandles, AnInterfaceReadsNullOnceTheEngineObjectBehindItIsGone) {
    // Nothing but the autorelease pool holds this node, so the first frame deletes it.
    auto* node = createObject<NodeListener>();
    InterfaceRef<Listener> toNode;
    toNode.reset(node);
    EXPECT_EQ(toNode.get(), node);
    driver.frames(1);
    EXPECT_EQ(toNode.get(), nullptr) << "the node was drained";

    // A Listener that is no engine object has no count to follow, so whoever sets such a reference
    // must reset it before the object dies.
    Listener plain;
    InterfaceRef<Listener> toPlain;
    toPlain.reset(&plain);
    driver.frames(1);
    EXPECT_EQ(toPlain.get(), &plain) << "a plain object is not tracked";
    toPlain.reset(nullptr);
    EXPECT_EQ(toPlain.get(), nullptr);
}

}  // namespace
}  // namespace engine
