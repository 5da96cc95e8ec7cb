// EventDispatcher: delivers touches and key releases to the listeners that nodes carry.
//
// Touches: a listener is asked at its node's scene-graph priority — the node drawn on top
// first. Only listeners of nodes that are in the running scene and shown (the node and
// every ancestor visible) are asked. A listener that returns true from `began` claims the
// touch and receives its moved, ended and cancelled events; a claiming listener that
// swallows keeps the touch from every listener below it. Keys go to every listener.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Weak.h"

namespace engine {

class Node;

class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), start_(location), previous_(location), location_(location) {}
    int id() const { return id_; }
    // World coordinates: origin bottom-left, y up, pixels.
    Vec2 location() const { return location_; }
    Vec2 previousLocation() const { return previous_; }
    Vec2 startLocation() const { return start_; }
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_, previous_, location_;
};

struct TouchListener {
    bool swallows = false;
    bool enabled = true;
    std::function<bool(Touch&)> began;
    std::function<void(Touch&)> moved;
    std::function<void(Touch&)> ended;
    std::function<void(Touch&)> cancelled;
};

// Key codes of the keys the game reads.
namespace keys {
inline constexpr int back = 6;
}

struct KeyListener {
    std::function<void(int)> released;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    // Events are queued and delivered at the start of the next frame.
    void postTouch(TouchPhase phase, int id, Vec2 location);
    void postKeyReleased(int key);
    void deliverQueued();

    // Immediate delivery (the queue calls these).
    void dispatchTouch(TouchPhase phase, int id, Vec2 location);
    void dispatchKeyReleased(int key);

    // Nodes with touch listeners in the order they are asked (top first).
    std::vector<Node*> touchOrder() const;

private:
    struct Claim {
        Weak<Node> node;
        std::shared_ptr<TouchListener> listener;
    };
    struct Active {
        std::unique_ptr<Touch> touch;
        std::vector<Claim> claims;
    };
    struct Queued {
        bool isKey;
        TouchPhase phase;
        int id;
        Vec2 location;
        int key;
    };

    std::map<int, Active> active_;
    std::vector<Queued> queue_;
};

}  // namespace engine
