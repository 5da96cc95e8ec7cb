// EventDispatcher.cpp: touch and key delivery by scene-graph priority.
#include "engine/runtime/EventDispatcher.h"

#include <algorithm>

#include "engine/runtime/Director.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Collects, in drawing order, the shown nodes of a running subtree.
void collect(Node* node, std::vector<Node*>& out) {
    // A hidden or stopped node ends the walk for its whole subtree, so nothing below it is listed
    // and callers need no ancestor check of their own.
    if (!node->isVisible() || !node->isRunning()) return;
    const auto& children = node->children();
    std::size_t i = 0;
    // Relies on children being sorted by z order, since the first non-negative one ends this loop.
    // Children at -1, 0 and 2 give the order: child -1, the node itself, child 0, child 2.
    for (; i < children.size() && children[i]->localZOrder() < 0; ++i) collect(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i], out);
}

std::vector<Node*> shownNodes() {
    std::vector<Node*> nodes;
    if (Scene* scene = Runtime::current().director().runningScene()) collect(scene, nodes);
    return nodes;
}

}  // namespace

void EventDispatcher::postTouch(TouchPhase phase, int id, Vec2 location) {
    queue_.push_back({false, phase, id, location, 0});
}

void EventDispatcher::postKeyReleased(int key) { queue_.push_back({true, TouchPhase::Began, 0, {}, key}); }

void EventDispatcher::deliverQueued() {
    std::vector<Queued> batch;
    // Taking the queue whole means an event posted by a listener during delivery lands in the
    // emptied queue and waits for the next call, instead of growing the vector being looped over.
    batch.swap(queue_);
    for (const Queued& q : batch) {
        if (q.isKey)
            dispatchKeyReleased(q.key);
        else
            dispatchTouch(q.phase, q.id, q.location);
    }
}

std::vector<Node*> EventDispatcher::touchOrder() const {
    std::vector<Node*> nodes = shownNodes();
    std::erase_if(nodes, [](Node* n) { return n->touchListeners().empty(); });
    // Drawing order has the topmost node last, so reversing it asks the topmost first.
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int id, Vec2 location) {
    if (phase == TouchPhase::Began) {
        // A new touch with the id of one still down replaces it (the old one is cancelled).
        if (active_.count(id)) dispatchTouch(TouchPhase::Cancelled, id, location);
        Active& active = active_[id];
        active.touch = std::make_unique<Touch>(id, location);
        std::vector<Node*> order = touchOrder();
        // Strong references hold the listed nodes while callbacks run, because a callback may take
        // nodes out of the scene.
        std::vector<Strong<Node>> keep(order.begin(), order.end());
        for (Node* node : order) {
            // Checked again here because a listener asked earlier may have stopped or hidden this
            // node since the order was taken.
            if (!node->isRunning() || !node->isShown()) continue;
            // A copy, so a callback that adds or removes listeners on the node does not disturb
            // this loop.
            auto listeners = node->touchListeners();
            bool swallowed = false;
            for (const auto& listener : listeners) {
                if (!listener->enabled || !listener->began) continue;
                if (listener->began(*active.touch)) {
                    active.claims.push_back({node, listener});
                    if (listener->swallows) {
                        swallowed = true;
                        break;
                    }
                }
            }
            if (swallowed) break;
        }
        // A touch that nobody claimed is forgotten, and its later events return early at the
        // lookup below.
        if (active.claims.empty()) active_.erase(id);
        return;
    }

    auto it = active_.find(id);
    if (it == active_.end()) return;
    Active active = std::move(it->second);
    // An ended or cancelled touch leaves the map before its listeners run, so the id is already
    // free for a new touch.
    if (phase != TouchPhase::Moved) active_.erase(it);
    active.touch->moveTo(location);
    for (const Claim& claim : active.claims) {
        Node* node = claim.node.get();
        // A node that left the running scene since it claimed the touch hears no more of it.
        if (!node || !node->isRunning()) continue;
        Strong<Node> keep(node);
        const auto& l = claim.listener;
        if (phase == TouchPhase::Moved && l->moved) l->moved(*active.touch);
        if (phase == TouchPhase::Ended && l->ended) l->ended(*active.touch);
        if (phase == TouchPhase::Cancelled && l->cancelled) l->cancelled(*active.touch);
        // Claiming stopped at the first listener that swallowed, so this cuts the list short only
        // when the flag was turned on after the claim.
        if (l->swallows) break;
    }
    // A move keeps the touch going, so its state, claims included, returns to the map for the next
    // event.
    if (phase == TouchPhase::Moved) {
        auto again = active_.find(id);
        if (again != active_.end()) {
            again->second = std::move(active);
        } else {
            active_[id] = std::move(active);
        }
    }
}

void EventDispatcher::dispatchKeyReleased(int key) {
    std::vector<Node*> nodes = shownNodes();
    std::erase_if(nodes, [](Node* n) { return n->keyListeners().empty(); });
    std::reverse(nodes.begin(), nodes.end());
    std::vector<Strong<Node>> keep(nodes.begin(), nodes.end());
    for (Node* node : nodes) {
        // Only running is checked again: a node hidden by an earlier listener still hears this
        // key, unlike with touches.
        if (!node->isRunning()) continue;
        auto listeners = node->keyListeners();
        for (const auto& listener : listeners) {
            if (listener->released) listener->released(key);
        }
    }
}

}  // namespace engine
